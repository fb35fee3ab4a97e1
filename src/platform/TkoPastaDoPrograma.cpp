/*
 * Takes TECORO_HOME, or else the executable's folder, then appends one separator unless it is
 * already there; an empty result becomes just the separator.
 */
#include "platform/TkoPlataforma.h"

#include <cstdlib>
#include <filesystem>

namespace tecoro {

std::string PastaDoPrograma()
{
    std::string pasta;
    if (const char* home = std::getenv("TECORO_HOME"); home != nullptr && *home != '\0') {
        pasta = home;
    }
    else {
        pasta = std::filesystem::path(plataforma::CaminhoDoExecutavel()).parent_path().string();
    }
    const char sep = static_cast<char>(std::filesystem::path::preferred_separator);
    if (pasta.empty() || pasta.back() != sep) {
        pasta += sep;
    }
    return pasta;
}

} // namespace tecoro
