// Shared libraries loaded at their first use instead of at start: the print-queue client and the HTTP
// client pull in dozens of libraries of their own, and each library loaded lengthens every start and its
// memory, while a session may never print to a queue, reach a Bluetooth printer or talk to a PSP.
// Thread-safe; a library stays loaded for the process.
#pragma once

namespace tecoro::plataforma {

enum class TkoBibliotecaSistema { Curl, Cups, Bluetooth, Ssl, Cripto, PostgreSQL };

// Address of the function nome of the library, loading it on the first call; nullptr when the library or the
// function is missing on this system.
void* FuncaoDaBiblioteca(TkoBibliotecaSistema biblioteca, const char* nome);

// Binds funcao to the library's function of the same declared type; false when it is missing.
template <typename F> bool LigarFuncao(F& funcao, TkoBibliotecaSistema biblioteca, const char* nome)
{
    funcao = reinterpret_cast<F>(FuncaoDaBiblioteca(biblioteca, nome));
    return funcao != nullptr;
}

} // namespace tecoro::plataforma
