// The notices of the running program: the message dialog, with the engines' English texts of errors put
// into the operator's words (the original kept in "LogErros.txt"). Window thread only.
#pragma once

namespace tecoro {

// Routes Avisar to the message dialog through the translation of errors; the application calls it once.
void InstalarAvisosDoPrograma();

} // namespace tecoro
