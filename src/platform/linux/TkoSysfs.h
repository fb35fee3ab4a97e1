// Reading the kernel's one-line attribute files (sysfs), shared by the port listing and the USB look-up.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace tecoro::plataforma {

// The file's first line without trailing blanks; empty when the file cannot be read.
inline std::string LerLinhaSysfs(const std::filesystem::path& arquivo)
{
    std::ifstream in(arquivo);
    std::string linha;
    std::getline(in, linha);
    while (!linha.empty() && (linha.back() == '\r' || linha.back() == ' ')) {
        linha.pop_back();
    }
    return linha;
}

} // namespace tecoro::plataforma
