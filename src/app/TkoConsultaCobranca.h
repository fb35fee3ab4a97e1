// The charge monitor: a background thread that keeps the pending charges in step with the PSPs (or, in
// demonstration mode, with the demonstration service), records what became of them in the store and counts
// the outcomes for the window. It shares nothing with the window but the database file, the counter, the
// queue of outcomes, the pause flags and the charge on screen. Its log is "LogTecoroThread.txt" in the program
// folder.
//
// Each pass loads the pending charges, checks the charge of the priority lane (the one on screen, or the newest)
// about every 1.5 s, takes one step of the round of the older charges (one listing per method where the PSP lists,
// one listing of the demonstration service for all of them in demonstration mode, else one charge; the round
// resumes where it stopped) and one charge of the slow lane (past expiry) when due.
// It keeps one warm service per payment method, made again when the method changes.
#pragma once

#include "app/TkoAgendaMonitor.h"
#include "app/TkoCriacaoCobranca.h"
#include "app/TkoOrcamentoPSP.h"
#include "app/TkoReservaCobranca.h"
#include "app/TkoServicoCobranca.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTransacao.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tecoro {

// One outcome the monitor recorded: what the window announces (chime or tone, and a notice).
struct TkoConclusao
{
    std::string PK;
    int Status = 0; // kStatusRecebido or kStatusExpirado
    TkoMoeda Valor;
    std::string Comentario;
};

class TkoConsultaCobranca
{
public:
    // Starts the thread at once. In PSP mode the pending charges are checked through services from fabrica, one per
    // payment method (made with an empty txid), kept across passes.
    // Charges not yet confirmed are looked up through a channel from canal (empty: the PSP's, or the
    // demonstration service's in demonstration mode).
    TkoConsultaCobranca(bool demo, TkoFabricaServico fabrica, TkoTemposMonitor tempos = {}, TkoFabricaCanal canal = {});
    // The same with the system's charge service (TkoPixDinCriarCobranca).
    explicit TkoConsultaCobranca(bool demo);
    // Asks the thread to end and joins it. Every wait of the thread, and every request it makes, gives way to
    // the request within about a second, so this never leaves a half-written row or a running thread behind.
    ~TkoConsultaCobranca();
    TkoConsultaCobranca(const TkoConsultaCobranca&) = delete;
    TkoConsultaCobranca& operator=(const TkoConsultaCobranca&) = delete;

    // Window's side of the pause: false (and nothing changes) when the thread already waits, else asks it
    // to wait and answers true. A request under way gives way within about 50 ms; its charge is checked again
    // after the pause.
    bool EntrarNaEspera();
    // False (and nothing changes) when the thread is not waiting, else asks it to go on and answers true.
    bool SairdaDaEspera();
    bool EmEspera() const { return FEmEspera.load(); }

    // Outcomes recorded since the window last took them.
    int Qtde() const { return FQtde.load(); }
    // Takes the count and zeroes it in one step; an outcome counted meanwhile stays for the next take.
    int ZerarQuantidade() { return FQtde.exchange(0); }
    // Gives a taken count back (the window could not use it).
    void DevolverQuantidade(int n) { FQtde.fetch_add(n); }

    // The outcomes recorded since the last call, oldest first. Any thread; only the newest
    // kMaximoConclusoes are kept for a window that does not take them.
    std::vector<TkoConclusao> TomarConclusoes();
    static constexpr std::size_t kMaximoConclusoes = 100;

    // Asks the thread to end; does not wait.
    void Terminar();

    // The pending charge whose QR the window shows (its pk; empty: none). Any thread.
    void DefinirNaTela(const std::string& pk) { FAgenda.DefinirNaTela(pk); }

    static std::string ArquivoLog();

private:
    using TRelogioReal = std::chrono::steady_clock;

    void Executar();
    // One pass over the loaded charges; answers the milliseconds to sleep before the next one.
    int Passar();
    void Esperar();
    void CarregarPendentes();
    // Checks one charge by itself (a consult, a demonstration look-up or a not-confirmed create's look-up).
    void Verificar(TkoTransacao& t);
    // One step of the round: the listing of t's method, or t alone.
    void PassoDaRodada(TkoTransacao& t);
    void VerificarPSP(TkoTransacao& t, TkoMeioPgto* meio);
    void AplicarStatus(TkoTransacao& t, TkoMeioPgto* meio, TkoServicoCobranca& servico, TPIXStatusCobranca status);
    // Keeps what the last consult said of t's payments (amounts, returns of every nature).
    void RegistrarPagamentos(const TkoTransacao& t, const TkoServicoCobranca& servico);
    // One listing of the method's charges; false when the PSP does not list (then nothing was checked).
    bool ListarMeio(TkoMeioPgto* meio);
    void VerificarDemo(TkoTransacao& t, TkoMeioPgto* meio);
    // One listing of the demonstration charges; false when the service does not list (then nothing was checked).
    bool ListarDemo();
    // Records what the service said of a demonstration charge: paid, or unpaid past its expiry.
    void AplicarDemo(TkoTransacao& t, bool pagou);
    // A contingency charge: looked for by its reference in the bank's listing of received payments.
    void VerificarContingencia(TkoTransacao& t, TkoMeioPgto* meio);
    void VerificarNaoConfirmada(TkoTransacao& t, TkoMeioPgto* meio);
    // This counter's failed creates on a txid of ours, once each (a few tries when the PSP does not answer),
    // some time after they failed and while they could still be payable: a create the PSP did after all is
    // cancelled there, so no charge the operator does not see stays payable.
    void ConferirFalhas();
    // The warm service of the method: kept across passes, made again when the method changed.
    TkoServicoCobranca& ServicoDe(TkoMeioPgto* meio);
    // The PSP (its code) the charge's checks go to; empty in demonstration mode.
    std::string PSPDe(const TkoTransacao& t);
    void Gravar(TkoTransacao& t);
    void Log(const std::string& texto) const;
    // Sleeps ms milliseconds; wakes early on termination and when *tambem (if given) turns true.
    void Dormir(int ms, const std::atomic<bool>* tambem);
    bool Parar() const { return FTerminar.load() || FEntrarNaEspera.load(); }

    struct TServicoQuente
    {
        std::unique_ptr<TkoMeioPgto> Meio; // the method as the service was made for it
        std::unique_ptr<TkoServicoCobranca> Servico;
    };

    const bool FDemo;
    TkoFabricaServico FFabrica;
    const TkoTemposMonitor FTempos;
    TkoFabricaCanal FFabricaCanal;
    std::string FNomeEmpresa, FCidadeEmpresa; // receiver of the BR Code of an adopted charge
    TkoTransacoes FTransacoes;
    TkoMeios FMeios;
    TkoAgendaMonitor FAgenda;
    // Requests a minute per PSP; the charge on screen keeps what its lane needs.
    std::string FPSPNaTela; // the PSP of this pass's priority charge, whose reserve the other checks leave alone
    TkoOrcamentoPSP FOrcamento{TkoOrcamentoPSP::LerPorMinuto(), 60000 / std::max(1, FTempos.Prioritaria)};
    std::map<std::string, TServicoQuente> FServicos; // by method code
    std::string FUltimaPrioritaria;                  // pk of the charge last checked in the priority lane
    std::map<std::string, int> FFalhasConferidas;    // failed creates looked up again: pk -> tries (done: -1)
    TRelogioReal::time_point FProximaPrioritaria{}, FProximoPasso{}, FProximasDevolucoes{};
    std::atomic<bool> FEmEspera = false;
    std::atomic<bool> FEntrarNaEspera = false;
    std::atomic<bool> FSairDaEspera = false;
    std::atomic<bool> FTerminar = false;
    std::atomic<int> FQtde = 0;
    std::mutex FMutexConclusoes; // guards FConclusoes only
    std::deque<TkoConclusao> FConclusoes;
    std::mutex FMutex;
    std::condition_variable FAcordar;
    TkoReservaCobranca FReserva; // the charges this monitor checks while other counters share the database
    std::thread FThread;
};

} // namespace tecoro
