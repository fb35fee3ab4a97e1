// The files a file port may write. A print never destroys a file: it creates a new one, or appends to one that
// Tecoro itself created as print output and that nothing else changed since. Tecoro's own print files are
// listed, with their size and time of change after its last write, in "impressoes-em-arquivo.txt" of the
// program folder. Used from the window's thread only.
#pragma once

#include <cstdio>
#include <string>

namespace tecoro {

// The list of print files Tecoro made: PastaDoPrograma() + "impressoes-em-arquivo.txt".
std::string ListaDeArquivosDeImpressao();

// Opens the path for a print, for appending: a missing file is created (never one that appeared meanwhile); a
// print file of Tecoro's that is as its last write left it is appended to; a device node is written as it is.
// Throws EDeviceException, touching nothing, for a folder, any path in the program folder, or an existing file
// of other content; with the system's message when the path cannot be opened. The caller closes the file.
std::FILE* AbrirArquivoDeImpressao(const std::string& caminho);

// Records the file, as it now is, as Tecoro's print output; call after each write is closed. A list that
// cannot be written is ignored: this process still appends to the file, a later one refuses it.
void RegistrarArquivoDeImpressao(const std::string& caminho);

} // namespace tecoro
