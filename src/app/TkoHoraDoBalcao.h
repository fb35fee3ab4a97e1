// A PSP's date-time read on the counter's clock.
#pragma once

#include "domain/TDataHora.h"

namespace tecoro {

// valor with its zone taken off and the counter's local zone put on; offset counts the minutes from the
// PSP's local time to UTC, -1 when the PSP gave no zone (valor is then taken as local). Zero stays zero.
TDataHora HoraDoBalcao(TDataHora valor, int offset);

} // namespace tecoro
