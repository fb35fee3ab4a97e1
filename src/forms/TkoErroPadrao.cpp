/*
 * Shows an escaped error's message in a red notice, or writes it to standard error when a notice
 * is already open or the notice itself throws.
 */
#include "forms/TkoErroPadrao.h"

#include "domain/TkoAvisos.h"

#include <iostream>
#include <string>

namespace tecoro {

void MostrarErro(std::exception_ptr erro) noexcept
{
    // Re-entry guard: it is set while a notice is open, so an error raised meanwhile goes only to
    // standard error.
    static bool mostrando = false;
    std::string texto = "Erro inesperado.";
    try {
        std::rethrow_exception(erro);
    }
    catch (const std::exception& e) {
        texto = e.what();
    }
    catch (...) {
    }
    if (mostrando) {
        std::cerr << "[erro] " << texto << '\n';
        return;
    }
    mostrando = true;
    try {
        Avisar(texto, "&OK", "cor=VERMELHO");
    }
    catch (...) {
        std::cerr << "[erro] " << texto << '\n';
    }
    mostrando = false;
}

} // namespace tecoro
