/*
 * Supplies the process-wide clock: a system clock built from local time plus the milliseconds of
 * the epoch count, kept behind an atomic pointer that Relogio reads and DefinirRelogio swaps, with
 * null putting the system clock back.
 */
#include "domain/TkoRelogio.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace tecoro {

namespace {

class TkoRelogioSistema final : public TkoRelogio
{
public:
    TDataHora Agora() const override
    {
        using namespace std::chrono;
        const auto agora = system_clock::now();
        const std::time_t t = system_clock::to_time_t(agora);
        std::tm tm{};
        localtime_r(&t, &tm);
        const auto ms = duration_cast<milliseconds>(agora.time_since_epoch()).count() % 1000;
        return TDataHora::Criar(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                tm.tm_sec > 59 ? 59 : tm.tm_sec, static_cast<int>(ms));
    }
};

const TkoRelogioSistema gSistema;
std::atomic<const TkoRelogio*> gRelogio{&gSistema};

} // namespace

const TkoRelogio& Relogio()
{
    return *gRelogio.load();
}

void DefinirRelogio(const TkoRelogio* relogio)
{
    gRelogio.store(relogio != nullptr ? relogio : &gSistema);
}

TDataHora Agora()
{
    return Relogio().Agora();
}

} // namespace tecoro
