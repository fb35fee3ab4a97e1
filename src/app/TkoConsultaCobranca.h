// The charge monitor: a background thread that keeps the pending charges in step with the PSPs (or, in
// demonstration mode, with the demonstration service), records what became of them in the store and counts
// the outcomes for the window. It shares nothing with the window but the database file, the counter, the
// queue of outcomes and the pause flags. Its log is "LogTecoroThread.txt" in the program folder.
#pragma once

#include "app/TkoCriacaoCobranca.h"
#include "app/TkoReservaCobranca.h"
#include "app/TkoServicoCobranca.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTransacao.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tecoro {

// Pauses of the monitor in milliseconds; the defaults are the production values.
struct TkoTemposMonitor
{
    int EntreCobrancas = 625; // slept four times after each check: about 2.5 s between two charges
    int AposErro = 1000;
    int SemPendentes = 1000;
    int EmEspera = 500;
    int EntreLinhas = 10;
    // A create that was not confirmed and that the PSP does not know is marked failed only once this many
    // seconds have passed since it was made: its request may still be on its way to the PSP.
    int CarenciaNaoConfirmada = 120;
};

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
    // Starts the thread at once. In PSP mode every pending charge is checked through a service from fabrica.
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
    // to wait at its next check and answers true.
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

    static std::string ArquivoLog();

private:
    void Executar();
    void Esperar();
    void CarregarPendentes();
    void VerificarPSP(TkoTransacao& t, TkoMeioPgto* meio);
    void VerificarDemo(TkoTransacao& t, TkoMeioPgto* meio);
    void VerificarNaoConfirmada(TkoTransacao& t, TkoMeioPgto* meio);
    void Gravar(TkoTransacao& t);
    void Log(const std::string& texto) const;
    // Sleeps ms milliseconds; wakes early on termination and when *tambem (if given) turns true.
    void Dormir(int ms, const std::atomic<bool>* tambem);
    bool Parar() const { return FTerminar.load() || FEntrarNaEspera.load(); }

    const bool FDemo;
    TkoFabricaServico FFabrica;
    const TkoTemposMonitor FTempos;
    TkoFabricaCanal FFabricaCanal;
    std::string FNomeEmpresa, FCidadeEmpresa; // receiver of the BR Code of an adopted charge
    TkoTransacoes FTransacoes;
    TkoMeios FMeios;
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
