/*
 * Keeps a sliding one-minute log of request times per PSP and answers whether a check of a given
 * cost fits the budget now, and when it will. Every query first drops the timestamps that are a
 * minute old or older, so counts always cover the last minute. Gastar records requests once they
 * are made. The limit is the whole budget for the charge on screen, or when no charge is on
 * screen, and the budget less the reserve otherwise.
 */
#include "app/TkoOrcamentoPSP.h"

#include "storage/TkoConfig.h"
#include "storage/TkoIni.h"

#include <algorithm>
#include <cstdlib>

namespace tecoro {

namespace {

constexpr int kPadrao = 60;
constexpr auto kJanela = std::chrono::minutes(1);

} // namespace

TkoOrcamentoPSP::TkoOrcamentoPSP(int porMinuto, int reservaTela)
    : FPorMinuto(porMinuto < 1 ? kPadrao : porMinuto), FReserva(std::clamp(reservaTela, 0, FPorMinuto / 2))
{
}

int TkoOrcamentoPSP::LerPorMinuto()
{
    const std::string texto = TkoIni(ArquivoConfig()).LerString("PSP", "RequisicoesPorMinuto", "");
    char* fim = nullptr;
    const long n = std::strtol(texto.c_str(), &fim, 10);
    // Empty text, trailing characters, or a value outside 1..100000 all read as the default of 60.
    if (texto.empty() || *fim != '\0' || n < 1 || n > 100000) {
        return kPadrao;
    }
    return static_cast<int>(n);
}

int TkoOrcamentoPSP::Limite(bool naTela, bool comTela) const
{
    return naTela || !comTela ? FPorMinuto : FPorMinuto - FReserva;
}

std::deque<TkoOrcamentoPSP::TRelogio::time_point>& TkoOrcamentoPSP::Recentes(const std::string& psp,
                                                                             TRelogio::time_point agora)
{
    auto& d = FGastos[psp];
    // A timestamp exactly one minute old has already left the window.
    while (!d.empty() && d.front() <= agora - kJanela) {
        d.pop_front();
    }
    return d;
}

bool TkoOrcamentoPSP::Pode(const std::string& psp, bool naTela, bool comTela, TRelogio::time_point agora, int custo)
{
    return static_cast<int>(Recentes(psp, agora).size()) + custo <= Limite(naTela, comTela);
}

void TkoOrcamentoPSP::Gastar(const std::string& psp, int n, TRelogio::time_point agora)
{
    auto& d = Recentes(psp, agora);
    for (int i = 0; i < n; ++i) {
        d.push_back(agora);
    }
}

int TkoOrcamentoPSP::Gastos(const std::string& psp, TRelogio::time_point agora)
{
    return static_cast<int>(Recentes(psp, agora).size());
}

TkoOrcamentoPSP::TRelogio::time_point TkoOrcamentoPSP::Livre(const std::string& psp, bool naTela, bool comTela,
                                                             TRelogio::time_point agora, int custo)
{
    const auto& d = Recentes(psp, agora);
    const int limite = Limite(naTela, comTela);
    const int sobra = static_cast<int>(d.size()) + custo - limite;
    if (sobra <= 0) {
        return agora;
    }
    // The oldest requests leave the window one by one; once sobra of them have left, the check fits.
    if (sobra > static_cast<int>(d.size())) {
        return agora + kJanela; // a check dearer than the whole budget waits a full minute each time
    }
    // Example: with 60 recorded, a limit of 60 and custo 2, sobra is 2. The check fits once d[1],
    // the second oldest, leaves, at d[1] plus one minute.
    return d[static_cast<std::size_t>(sobra - 1)] + kJanela;
}

} // namespace tecoro
