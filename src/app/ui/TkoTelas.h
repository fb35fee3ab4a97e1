// The screens the main window opens, gathered in one place.
#pragma once

#include "app/ui/TFrmPIX.h"

namespace tecoro {

TkoTelasPrincipal TelasDoPrograma();

} // namespace tecoro
