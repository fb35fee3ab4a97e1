// The program's default error display: an error that escapes a command, menu entry, shortcut or timer is
// shown through the notices (the message dialog) in red with its message, and the window goes on.
// Window thread only.
#pragma once

#include <exception>
#include <utility>

namespace tecoro {

// Shows the error in red with its message ("Erro inesperado." for one that is not a std::exception). An
// error raised while such a notice is still open (a timer failing again behind it) is not stacked on top:
// the operator is already looking at the first one.
void MostrarErro(std::exception_ptr erro) noexcept;

// Wraps a command so that its errors stop at MostrarErro before they reach the toolkit's own frames: widget
// code is not built to be unwound, and an error crossing it leaves a button or menu half-way through a click.
template <typename F> auto Protegido(F acao)
{
    return [acao = std::move(acao)]() mutable {
        try {
            acao();
        }
        catch (...) {
            MostrarErro(std::current_exception());
        }
    };
}

template <typename T> auto Protegido(T* objeto, void (T::*metodo)())
{
    return Protegido([objeto, metodo] { (objeto->*metodo)(); });
}

template <typename T> auto Protegido(T* objeto, bool (T::*metodo)())
{
    return Protegido([objeto, metodo] { (objeto->*metodo)(); });
}

} // namespace tecoro
