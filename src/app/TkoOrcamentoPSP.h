// The monitor's request budget per PSP: at most so many requests in any minute to one PSP ("[PSP]
// RequisicoesPorMinuto", default 60), spent first on the charge on screen. Banks publish such limits per
// credential and some block the caller's address past them. Pure bookkeeping on a steady clock; one thread.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <string>

namespace tecoro {

class TkoOrcamentoPSP
{
public:
    using TRelogio = std::chrono::steady_clock;

    // porMinuto below 1 reads as the default. reservaTela: requests a minute kept for the charge on screen while
    // one is there (the other checks never touch them); at most half the budget.
    explicit TkoOrcamentoPSP(int porMinuto = 60, int reservaTela = 40);

    // The budget of "config.ini" ([PSP] RequisicoesPorMinuto; missing, unreadable or below 1: 60).
    static int LerPorMinuto();

    int PorMinuto() const { return FPorMinuto; }
    int Reserva() const { return FReserva; }

    // Whether a check that may cost up to custo requests (a consult and a token) may go to psp now. naTela: the
    // charge on screen, which may spend the whole budget; comTela: another check while a charge of this PSP is on
    // screen, which leaves the reserve alone.
    bool Pode(const std::string& psp, bool naTela, bool comTela, TRelogio::time_point agora, int custo = 2);
    // Records n requests made to psp at agora.
    void Gastar(const std::string& psp, int n, TRelogio::time_point agora);
    // Requests made to psp in the minute before agora.
    int Gastos(const std::string& psp, TRelogio::time_point agora);
    // When a check of psp that costs custo requests fits again (agora when it fits now).
    TRelogio::time_point Livre(const std::string& psp, bool naTela, bool comTela, TRelogio::time_point agora,
                               int custo = 2);

private:
    int Limite(bool naTela, bool comTela) const;
    std::deque<TRelogio::time_point>& Recentes(const std::string& psp, TRelogio::time_point agora);

    int FPorMinuto;
    int FReserva;
    std::map<std::string, std::deque<TRelogio::time_point>> FGastos;
};

} // namespace tecoro
