/*
 * Loads a system library by its soname on first request and looks up functions in it by name.
 */
#include "platform/TkoBiblioteca.h"

#include <dlfcn.h>
#include <mutex>

namespace tecoro::plataforma {

namespace {

const char* Soname(TkoBibliotecaSistema biblioteca)
{
    switch (biblioteca) {
    case TkoBibliotecaSistema::Curl:
        return "libcurl.so.4";
    case TkoBibliotecaSistema::Cups:
        return "libcups.so.2";
    case TkoBibliotecaSistema::Bluetooth:
        return "libbluetooth.so.3";
    case TkoBibliotecaSistema::Ssl:
        return "libssl.so.3";
    case TkoBibliotecaSistema::Cripto:
        return "libcrypto.so.3";
    case TkoBibliotecaSistema::PostgreSQL:
        return "libpq.so.5";
    }
    return "";
}

} // namespace

void* FuncaoDaBiblioteca(TkoBibliotecaSistema biblioteca, const char* nome)
{
    // One slot per library, indexed by the enum value; Soname has six cases to match the six
    // slots.
    static std::once_flag carregadas[6];
    static void* alcas[6] = {};
    const auto i = static_cast<std::size_t>(biblioteca);
    // call_once makes concurrent first callers wait for a single dlopen; a failed load stays
    // cached as null, so later lookups return null without trying again.
    std::call_once(carregadas[i], [&] { alcas[i] = ::dlopen(Soname(biblioteca), RTLD_NOW | RTLD_LOCAL); });
    return alcas[i] != nullptr ? ::dlsym(alcas[i], nome) : nullptr;
}

} // namespace tecoro::plataforma
