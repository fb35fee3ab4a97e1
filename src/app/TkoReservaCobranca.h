// Several counters may share one database, each with its own charge monitor. A monitor checks only the pending
// charges it holds a lease on: each pass takes (or renews) the lease on every pending charge it already holds,
// whose lease ran out, or that nobody holds and its own counter made (another counter's once it is older than a
// lease), and leaves the others to the monitor that holds them. A lease lasts [Banco] wReservaSegundos plus
// twice the monitor's last pass, so it outlasts the pass it is taken for. A pass may last longer than the one
// before (a slow PSP), so the charge being worked on is held afresh before its check and kept on a heartbeat of
// its own for as long as the check takes: two counters never ask the PSP about one charge at once. A counter
// that dies stops renewing, and the others take its charges over once its leases run out; a monitor that stops
// gives its leases up.
#pragma once

#include "domain/TkoTransacao.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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

    // Renews the lease on the charge pk now and keeps renewing it (another thread, its own connection) until
    // Soltar. False, and nothing held, when another monitor holds the charge now or it is no longer open.
    bool Segurar(const std::string& pk);
    // Stops renewing the charge held by Segurar; its lease then runs as any other.
    void Soltar();

    // Holds one charge for the life of the object (Segurar), when it could be held.
    class TGuarda
    {
    public:
        TGuarda(TkoReservaCobranca& reserva, const std::string& pk) : FReserva(reserva), FTem(reserva.Segurar(pk)) {}
        ~TGuarda()
        {
            if (FTem) {
                FReserva.Soltar();
            }
        }
        TGuarda(const TGuarda&) = delete;
        TGuarda& operator=(const TGuarda&) = delete;
        explicit operator bool() const { return FTem; }

    private:
        TkoReservaCobranca& FReserva;
        bool FTem;
    };

private:
    bool Renovar(const std::string& pk);
    void Bater();

    std::string FCaixa;
    std::string FDono;
    std::chrono::seconds FPrazo;
    std::optional<std::int64_t> FUltimaAlteracao;
    std::int64_t FUltimasProprias = 0;
    std::optional<std::chrono::steady_clock::time_point> FInicioDaPassagem;
    std::chrono::milliseconds FFolga{0}; // twice the last pass: what every lease lasts beyond FPrazo

    std::mutex FMutex; // guards FSegurada, FFolga (heartbeat's copy) and FFim
    std::condition_variable FAcordar;
    std::string FSegurada; // the charge the heartbeat renews; empty: none
    bool FFim = false;
    std::thread FBatimento; // started at the first Segurar
};

} // namespace tecoro
