// The master password: its hash, and the dialog that changes it (three attempts). Window thread only.
#pragma once

#include <memory>
#include <string>

class QWidget;

namespace tecoro {

class TFrmInspector;

class TkoValidarSenha
{
public:
    TkoValidarSenha() = delete;
    // MD5 of the fixed salt followed by senha (each non-ASCII character counted as "?"), as 32 upper-case
    // hexadecimal digits: the form kept in the operator table under "000".
    static std::string Validar(const std::string& senha);
};

class TkoTrocarSenha
{
public:
    // Builds the dialog ("anterior", "nova", "confirma"), reused for every attempt.
    explicit TkoTrocarSenha(QWidget* pai = nullptr);
    ~TkoTrocarSenha();
    TkoTrocarSenha(const TkoTrocarSenha&) = delete;
    TkoTrocarSenha& operator=(const TkoTrocarSenha&) = delete;

    // Shows the dialog up to three times until a change succeeds; Cancel ends at once. Each failure (wrong
    // previous password, mismatching confirmation) is told. True when the new password was stored. Store
    // errors reach the caller.
    bool Executar();

    TFrmInspector& Dialogo() const { return *FDialogo; }

private:
    bool Trocar();
    std::unique_ptr<TFrmInspector> FDialogo;
};

} // namespace tecoro
