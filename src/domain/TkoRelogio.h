// The one source of "now" for everything that compares with the current time, so tests can move time.
#pragma once

#include "domain/TDataHora.h"

namespace tecoro {

class TkoRelogio
{
public:
    virtual ~TkoRelogio() = default;
    // Current local wall-clock time. Thread-safe.
    virtual TDataHora Agora() const = 0;
};

// The clock in force: the system's, unless a test installed another. Thread-safe to read.
const TkoRelogio& Relogio();
// Installs a clock (nullptr restores the system's). The caller keeps it alive while installed.
void DefinirRelogio(const TkoRelogio* relogio);
// Shortcut for Relogio().Agora().
TDataHora Agora();

} // namespace tecoro
