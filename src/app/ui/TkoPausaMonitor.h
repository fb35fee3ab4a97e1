// The window's hold on the charge monitor while it talks to a PSP itself.
#pragma once

#include "app/TkoConsultaCobranca.h"

namespace tecoro {

// Pauses the monitor for the life of the object and always lets it go again.
class TkoPausaMonitor
{
public:
    explicit TkoPausaMonitor(TkoConsultaCobranca* monitor) : FMonitor(monitor) {}
    ~TkoPausaMonitor()
    {
        if (FMonitor != nullptr) {
            FMonitor->SairdaDaEspera();
        }
    }
    TkoPausaMonitor(const TkoPausaMonitor&) = delete;
    TkoPausaMonitor& operator=(const TkoPausaMonitor&) = delete;
    bool Entrar() { return FMonitor == nullptr || FMonitor->EntrarNaEspera(); }

private:
    TkoConsultaCobranca* FMonitor;
};

} // namespace tecoro
