// Operating-system seams. One implementation per system, chosen by CMake (linux/ now, win/ later).
#pragma once

#include <string>

namespace tecoro::plataforma {

// Full path of the running executable; empty when the system cannot tell.
std::string CaminhoDoExecutavel();

} // namespace tecoro::plataforma

namespace tecoro {

// The program folder, ending with the path separator: TECORO_HOME when set and not empty,
// else the folder of the running executable. Every file of the system lives here.
std::string PastaDoPrograma();

} // namespace tecoro
