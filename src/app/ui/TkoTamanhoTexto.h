// The size of the program's text and drawing, for eyes that need it larger: "[config] wTamanhoTexto", a
// percentage (100 to 200), applied to the whole program at its start.
#pragma once

namespace tecoro {

// The setting as a factor: 1.0 for 100 (the default, or text that is not a number), at most 2.0.
double FatorTamanhoTexto();
// Sets the toolkit's scale factor from the setting before the application object exists; a scale the
// environment already sets (QT_SCALE_FACTOR) is left as it is.
void AplicarTamanhoTexto();

} // namespace tecoro
