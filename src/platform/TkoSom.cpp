#include "platform/TkoSom.h"

#include <mutex>

namespace tecoro {

namespace {

std::mutex& MutexTocador()
{
    static std::mutex m;
    return m;
}

TkoTocador& Tocador()
{
    static TkoTocador t;
    return t;
}

} // namespace

TkoTocador InstalarTocador(TkoTocador tocador)
{
    std::lock_guard l(MutexTocador());
    std::swap(Tocador(), tocador);
    return tocador;
}

void TocarSom(TkoSom som) noexcept
{
    TkoTocador tocador;
    {
        std::lock_guard l(MutexTocador());
        tocador = Tocador();
    }
    if (!tocador) {
        return;
    }
    try {
        tocador(som);
    }
    catch (...) {
        // A sound is a courtesy: a broken audio device must not stop the notice or the payment it announces.
    }
}

void Bipe() noexcept
{
    TocarSom(TkoSom::Alerta);
}

} // namespace tecoro
