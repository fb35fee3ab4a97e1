// A temporary program folder for a benchmark: TECORO_HOME points to it while the object lives.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tecoro::medida {

class TPastaDeMedida
{
public:
    TPastaDeMedida()
    {
        // mkdtemp overwrites the XXXXXX in modelo's own buffer, so afterwards modelo holds the
        // created folder's path; on failure the process aborts.
        std::string modelo = (std::filesystem::temp_directory_path() / "tecoro-bench-XXXXXX").string();
        if (mkdtemp(modelo.data()) == nullptr) {
            std::abort();
        }
        FCaminho = modelo;
        setenv("TECORO_HOME", FCaminho.c_str(), 1);
    }
    ~TPastaDeMedida()
    {
        // TECORO_HOME is unset outright, not restored, and errors from removing the folder are
        // ignored.
        unsetenv("TECORO_HOME");
        std::error_code ec;
        std::filesystem::remove_all(FCaminho, ec);
    }
    // Copying is deleted, so only one object ever removes the folder.
    TPastaDeMedida(const TPastaDeMedida&) = delete;
    TPastaDeMedida& operator=(const TPastaDeMedida&) = delete;
    std::string Arquivo(const std::string& nome) const { return (FCaminho / nome).string(); }

private:
    std::filesystem::path FCaminho;
};

} // namespace tecoro::medida
