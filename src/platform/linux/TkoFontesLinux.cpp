#include "platform/TkoFontes.h"

#include <fontconfig/fontconfig.h>
#include <mutex>
#include <system_error>
#include <thread>

namespace tecoro::plataforma {

namespace {

std::mutex& MutexFontes()
{
    static std::mutex m;
    return m;
}

std::thread& LeituraFontes()
{
    static std::thread t;
    return t;
}

} // namespace

TkoPreparoFontes::TkoPreparoFontes()
{
    std::lock_guard l(MutexFontes());
    if (!LeituraFontes().joinable()) {
        // The library keeps the configuration it builds here as the process's current one, the same one the
        // toolkit asks for later.
        try {
            LeituraFontes() = std::thread([] { FcInit(); });
        }
        catch (const std::system_error&) {
            // No thread to spare: the toolkit reads the configuration itself at the first text, as it would.
        }
    }
}

TkoPreparoFontes::~TkoPreparoFontes()
{
    AguardarFontes();
}

void AguardarFontes()
{
    std::lock_guard l(MutexFontes());
    if (LeituraFontes().joinable()) {
        LeituraFontes().join();
    }
}

} // namespace tecoro::plataforma
