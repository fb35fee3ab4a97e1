/*
 * Keeps the process-wide notice handler in an atomic pointer that starts at a console handler, so
 * notices work before any dialog is installed; every call goes to whichever handler is current.
 */
#include "domain/TkoAvisos.h"

#include <atomic>
#include <iostream>

namespace tecoro {

namespace {

class TkoAvisosConsole final : public TkoAvisos
{
public:
    int Mostrar(const std::string& texto, const std::string& opcoes, const std::string& parametros) override
    {
        std::cerr << "[aviso] " << texto << " (" << opcoes << (parametros.empty() ? "" : "; " + parametros) << ")\n";
        return 1;
    }
};

TkoAvisosConsole gConsole;
std::atomic<TkoAvisos*> gAvisos{&gConsole};

} // namespace

void DefinirAvisos(TkoAvisos* avisos)
{
    // Null falls back to the console handler, so Avisos() never dereferences a null pointer.
    gAvisos.store(avisos != nullptr ? avisos : &gConsole);
}

TkoAvisos& Avisos()
{
    return *gAvisos.load();
}

int Avisar(const std::string& texto, const std::string& opcoes, const std::string& parametros)
{
    return Avisos().Mostrar(texto, opcoes, parametros);
}

} // namespace tecoro
