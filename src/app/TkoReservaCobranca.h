// Several counters may share one database, each with its own charge monitor. A monitor checks only the pending
// charges it holds a lease on: each pass takes (or renews) the lease on every pending charge it already holds,
// whose lease ran out, or that nobody holds and its own counter made (another counter's once it is older than a
// lease), and leaves the others to the monitor that holds them. A lease lasts [Banco] wReservaSegundos plus
// twice the monitor's last pass, so it outlasts the pass it is taken for. A counter that dies stops renewing,
// and the others take its charges over once its leases run out; a monitor that stops gives its leases up.
#pragma once

#include "domain/TkoTransacao.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tecoro {

class TkoSQLite;

class TkoReservaCobranca
{
public:
    TkoReservaCobranca();
    // Gives up every lease of this monitor; never throws.
    ~TkoReservaCobranca();
    TkoReservaCobranca(const TkoReservaCobranca&) = delete;
    TkoReservaCobranca& operator=(const TkoReservaCobranca&) = delete;

    // Keeps in lista only the charges this monitor now holds, and answers true when some counter wrote a charge
    // since the previous call (the window then reloads its grid, so a payment another counter recorded shows).
    bool Filtrar(TkoSQLite& banco, TkoTransacoes& lista);
    // This monitor's name in the leases: the counter, the process and a random part.
    const std::string& Dono() const { return FDono; }

private:
    std::string FCaixa;
    std::string FDono;
    std::chrono::seconds FPrazo;
    std::optional<std::int64_t> FUltimaAlteracao;
    std::int64_t FUltimasProprias = 0;
    std::optional<std::chrono::steady_clock::time_point> FInicioDaPassagem;
};

} // namespace tecoro
