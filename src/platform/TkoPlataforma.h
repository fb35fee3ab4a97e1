// Operating-system seams. One implementation per system, chosen by CMake (linux/ now, win/ later).
#pragma once

#include <string>

namespace tecoro::plataforma {

// Full path of the running executable; empty when the system cannot tell.
std::string CaminhoDoExecutavel();

} // namespace tecoro::plataforma
