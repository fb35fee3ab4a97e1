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

// Leaves the file readable and writable by its owner alone (credentials, settings and logs live in the
// program folder): with criar, a missing file is created empty with those rights; an existing file loses
// every right of other users. False when the file is missing (without criar) or the system refuses.
bool ProtegerArquivo(const std::string& caminho, bool criar = false);

// Names the file itself rather than its path (device and file number here): the same while the file is written,
// another for a different file put at that path. Empty when the file is missing.
std::string IdentidadeDoArquivo(const std::string& caminho);

} // namespace tecoro
