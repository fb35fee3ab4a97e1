// What the charge monitor checks next, and what it remembers between passes: the charge in the priority lane, the
// place where the round of the older charges stopped, the charges in the slow lane, the PSPs that asked for a pause
// and those that do not list. Pure bookkeeping: no I/O. Used by the monitor thread; DefinirNaTela from any thread.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoTransacao.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tecoro {

// Pauses and lanes of the monitor. Milliseconds of real time for the pacing of the thread; seconds of the clock
// (TkoRelogio) for what is compared with charges' times, so tests can move it.
struct TkoTemposMonitor
{
    int Rodada = 5000; // between two steps of the round of the older charges
    int AposErro = 1000;
    int SemPendentes = 1000;
    int EmEspera = 500;
    int EntreLinhas = 10;
    // A create that was not confirmed and that the PSP does not know is marked failed only once this many
    // seconds have passed since it was made: its request may still be on its way to the PSP.
    int CarenciaNaoConfirmada = 120;
    int Prioritaria = 1500; // between two checks of the charge in the priority lane
    // Seconds after its creation during which the newest charge is in the priority lane when the window names none.
    int JanelaPrioritaria = 180;
    int CarenciaVencida = 300; // seconds past its expiry before a charge moves to the slow lane
    int IntervaloLenta = 300;  // seconds between two checks of a charge in the slow lane
    int EsperaMaxima = 300;    // longest pause a PSP may ask for, in seconds
    int EsperaPadrao = 30;     // pause after a 429 or 503 that names none
    int TentativasSemPix = 5;  // consults of a charge concluded without payments before it is recorded without them
};

class TkoAgendaMonitor
{
public:
    explicit TkoAgendaMonitor(const TkoTemposMonitor& tempos) : FTempos(tempos) {}

    // The pending charge whose QR the window shows (its pk), or empty when it shows none. Any thread.
    void DefinirNaTela(const std::string& pk);

    // The charge of the priority lane: the one on screen if it is pending, else the newest pending charge created
    // in the last JanelaPrioritaria seconds; never one in the slow lane; a contingency charge only when on screen.
    // Null when there is none.
    TkoTransacao* Prioritaria(const TkoTransacoes& pendentes, TDataHora agora) const;
    // The first create not yet confirmed whose look-up is due: each is looked up by its txid about every
    // Prioritaria milliseconds, whatever else is pending (a listing never settles one). Null when none is due.
    TkoTransacao* NaoConfirmadaDevida(const TkoTransacoes& pendentes, TDataHora agora) const;
    void NaoConfirmadaVerificada(const std::string& pk, TDataHora agora);
    // Past its expiry and the grace: checked only every IntervaloLenta seconds until the PSP settles it.
    bool NaLenta(const TkoTransacao& t, TDataHora agora) const;
    // The first charge of the slow lane whose check is due, or null.
    TkoTransacao* LentaDevida(const TkoTransacoes& pendentes, TDataHora agora) const;
    void LentaVerificada(const std::string& pk, TDataHora agora);

    // The next pending charge of the round after the one last taken, in order of creation, leaving out the one
    // in the priority lane (excluida), those in the slow lane, those whose method was already listed in this round
    // and those pred refuses (creates not yet confirmed have their own lane). When the round is over it starts again
    // from the first; novaRodada tells so. Null when no charge qualifies.
    template <typename P>
    TkoTransacao* ProximaDaRodada(const TkoTransacoes& pendentes, const TkoTransacao* excluida, TDataHora agora, P pred,
                                  bool& novaRodada);
    // The round goes on after t the next time (also after a pause and a new load).
    void Avancar(const TkoTransacao& t) { FCursor = {t.DataHora, t.PK}; }
    // Every charge of the method was covered by one listing in this round.
    void MarcarListado(const std::string& codMeio) { FListados.insert(codMeio); }

    // A PSP (its code) asked for a pause of the given seconds (0: the default), bounded by EsperaMaxima.
    void Esperar(const std::string& psp, int segundos, TDataHora agora);
    bool EmEspera(const std::string& psp, TDataHora agora) const;

    // The PSP does not offer the listing: its charges are checked one by one until the program starts again.
    void RecusarListagem(const std::string& psp) { FSemListagem.insert(psp); }
    bool ListagemRecusada(const std::string& psp) const { return FSemListagem.count(psp) > 0; }

    // Counts one more consult of t that found it concluded without a payment list; answers the count.
    int ConcluidaSemPix(const std::string& pk) { return ++FSemPix[pk]; }

    // Forgets what it kept about charges that are no longer pending.
    void Podar(const TkoTransacoes& pendentes);

private:
    static std::vector<TkoTransacao*> EmOrdem(const TkoTransacoes& pendentes);

    const TkoTemposMonitor FTempos;
    mutable std::mutex FMutexTela;
    std::string FNaTela;
    std::pair<TDataHora, std::string> FCursor; // creation and pk of the charge last taken by the round
    std::set<std::string> FListados;           // methods listed in the current round
    std::map<std::string, TDataHora> FProximaLenta;
    std::map<std::string, TDataHora> FProximaNaoConfirmada;
    std::map<std::string, TDataHora> FEsperaAte; // PSP code -> end of its pause
    std::set<std::string> FSemListagem;
    std::map<std::string, int> FSemPix;
};

template <typename P>
TkoTransacao* TkoAgendaMonitor::ProximaDaRodada(const TkoTransacoes& pendentes, const TkoTransacao* excluida,
                                                TDataHora agora, P pred, bool& novaRodada)
{
    novaRodada = FCursor.second.empty();
    const auto ordem = EmOrdem(pendentes);
    auto serve = [&](TkoTransacao* t) {
        const bool aberta = t->Status == kStatusPendente || t->Status == kStatusContingencia;
        return aberta && t != excluida && !NaLenta(*t, agora) && FListados.count(t->CodMeio) == 0 && pred(*t);
    };
    for (TkoTransacao* t : ordem) {
        if (std::make_pair(t->DataHora, t->PK) > FCursor && serve(t)) {
            return t;
        }
    }
    // The round is over: the next one starts from the first charge, and every method may be listed again.
    novaRodada = true;
    FListados.clear();
    FCursor = {};
    for (TkoTransacao* t : ordem) {
        if (serve(t)) {
            return t;
        }
    }
    return nullptr;
}

} // namespace tecoro
