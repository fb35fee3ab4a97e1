/*
 * Decides which pending charge the monitor checks next and remembers when each is due again.
 * Prioritaria picks the charge on screen or the newest recent one. NaoConfirmadaDevida and
 * LentaDevida walk the charges in creation order, from EmOrdem, and return the first whose time in
 * their map has come; the matching ...Verificada call sets that time after a check. Esperar and
 * EmEspera keep per-PSP pauses, and Podar drops per-charge entries once a charge leaves the
 * pending list. Only FNaTela is guarded by a mutex.
 */
#include "app/TkoAgendaMonitor.h"

#include <algorithm>
#include <chrono>

namespace tecoro {

namespace {

TDataHora Mais(TDataHora t, int segundos)
{
    return t + std::chrono::seconds(segundos);
}

} // namespace

void TkoAgendaMonitor::DefinirNaTela(const std::string& pk)
{
    std::lock_guard l(FMutexTela);
    FNaTela = pk;
}

TkoTransacao* TkoAgendaMonitor::Prioritaria(const TkoTransacoes& pendentes, TDataHora agora) const
{
    std::string naTela;
    {
        // Copy under the lock so the loop below runs without holding the mutex.
        std::lock_guard l(FMutexTela);
        naTela = FNaTela;
    }
    TkoTransacao* nova = nullptr;
    for (const auto& t : pendentes) {
        // A contingency code on screen is looked for in the listing as often as a charge on screen.
        if (t->Status == kStatusContingencia && !naTela.empty() && t->PK == naTela) {
            return t.get();
        }
        if (t->Status != kStatusPendente || NaLenta(*t, agora)) {
            continue;
        }
        if (!naTela.empty() && t->PK == naTela) {
            return t.get();
        }
        // Ties on DataHora go to the greater PK, so the choice does not depend on the list's
        // order.
        if (!nova || std::make_pair(t->DataHora, t->PK) > std::make_pair(nova->DataHora, nova->PK)) {
            nova = t.get();
        }
    }
    // For example, created 10:00:00 with JanelaPrioritaria 180, it stays prioritary up to 10:03:00
    // inclusive.
    return nova && agora <= Mais(nova->DataHora, FTempos.JanelaPrioritaria) ? nova : nullptr;
}

TkoTransacao* TkoAgendaMonitor::NaoConfirmadaDevida(const TkoTransacoes& pendentes, TDataHora agora) const
{
    for (TkoTransacao* t : EmOrdem(pendentes)) {
        if (t->Status != kStatusNaoConfirmado) {
            continue;
        }
        const auto it = FProximaNaoConfirmada.find(t->PK);
        // A charge with no entry yet is due at once.
        if (it == FProximaNaoConfirmada.end() || agora >= it->second) {
            return t;
        }
    }
    return nullptr;
}

void TkoAgendaMonitor::NaoConfirmadaVerificada(const std::string& pk, TDataHora agora)
{
    // Prioritaria is in milliseconds, unlike the other lane intervals, which are in seconds.
    FProximaNaoConfirmada[pk] = agora + std::chrono::milliseconds(FTempos.Prioritaria);
}

bool TkoAgendaMonitor::NaLenta(const TkoTransacao& t, TDataHora agora) const
{
    // Strict: at exactly expiry plus CarenciaVencida the charge is not yet slow.
    return t.Status == kStatusPendente && agora > Mais(t.DataExpiracao, FTempos.CarenciaVencida);
}

TkoTransacao* TkoAgendaMonitor::LentaDevida(const TkoTransacoes& pendentes, TDataHora agora) const
{
    for (TkoTransacao* t : EmOrdem(pendentes)) {
        if (!NaLenta(*t, agora)) {
            continue;
        }
        const auto it = FProximaLenta.find(t->PK);
        if (it == FProximaLenta.end() || agora >= it->second) {
            return t;
        }
    }
    return nullptr;
}

void TkoAgendaMonitor::LentaVerificada(const std::string& pk, TDataHora agora)
{
    FProximaLenta[pk] = Mais(agora, FTempos.IntervaloLenta);
}

void TkoAgendaMonitor::Esperar(const std::string& psp, int segundos, TDataHora agora)
{
    // For example, 0 or a negative value gives EsperaPadrao (30), and 1000 is cut to EsperaMaxima
    // (300).
    const int s = std::clamp(segundos > 0 ? segundos : FTempos.EsperaPadrao, 1, FTempos.EsperaMaxima);
    // A shorter new pause never shortens one already running.
    FEsperaAte[psp] = std::max(FEsperaAte[psp], Mais(agora, s));
}

bool TkoAgendaMonitor::EmEspera(const std::string& psp, TDataHora agora) const
{
    const auto it = FEsperaAte.find(psp);
    return it != FEsperaAte.end() && agora < it->second;
}

void TkoAgendaMonitor::Podar(const TkoTransacoes& pendentes)
{
    std::set<std::string> pks;
    for (const auto& t : pendentes) {
        pks.insert(t->PK);
    }
    // FEsperaAte and FSemListagem are keyed by PSP and are kept.
    std::erase_if(FProximaLenta, [&](const auto& e) { return pks.count(e.first) == 0; });
    std::erase_if(FSemPix, [&](const auto& e) { return pks.count(e.first) == 0; });
    std::erase_if(FProximaNaoConfirmada, [&](const auto& e) { return pks.count(e.first) == 0; });
}

std::vector<TkoTransacao*> TkoAgendaMonitor::EmOrdem(const TkoTransacoes& pendentes)
{
    std::vector<TkoTransacao*> r;
    for (const auto& t : pendentes) {
        r.push_back(t.get());
    }
    std::sort(r.begin(), r.end(), [](const TkoTransacao* a, const TkoTransacao* b) {
        // Same key as FCursor, so the round's cursor comparison follows this order.
        return std::make_pair(a->DataHora, a->PK) < std::make_pair(b->DataHora, b->PK);
    });
    return r;
}

} // namespace tecoro
