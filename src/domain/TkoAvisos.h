// Seam through which code without windows tells the operator something or asks a question.
// The application installs the message dialog; tests install a recorder that answers.
#pragma once

#include <string>

namespace tecoro {

class TkoAvisos
{
public:
    virtual ~TkoAvisos() = default;
    // texto: the message; opcoes: captions separated by ";"; parametros: the dialog's parameter text
    // (for example "cor=VERMELHO"). Returns the chosen option's number, from 1. Window thread only.
    virtual int Mostrar(const std::string& texto, const std::string& opcoes, const std::string& parametros) = 0;
};

// Installs the notice handler (nullptr restores the default, which writes to standard error and answers 1).
// The caller keeps it alive while installed.
void DefinirAvisos(TkoAvisos* avisos);
TkoAvisos& Avisos();
// Shortcut: Avisos().Mostrar(texto, opcoes, parametros).
int Avisar(const std::string& texto, const std::string& opcoes = "&OK", const std::string& parametros = "");

} // namespace tecoro
