// The master password: its hash, the question that guards the settings, and the dialog that changes it
// (three attempts each). Window thread only.
#pragma once

#include <memory>
#include <string>

class QWidget;

namespace tecoro {

class TFrmInspector;

// Asks for the master password before a protected command.
class TkoValidarSenha
{
public:
    // Builds the dialog ("senha"), reused for every attempt.
    explicit TkoValidarSenha(QWidget* pai = nullptr);
    ~TkoValidarSenha();
    TkoValidarSenha(const TkoValidarSenha&) = delete;
    TkoValidarSenha& operator=(const TkoValidarSenha&) = delete;

    // The stored form of a new or changed password: PBKDF2-HMAC-SHA256 with a fresh random salt
    // ("pbkdf2-sha256$..."), so two calls give different texts.
    static std::string Validar(const std::string& senha);
    // The older stored form: MD5 of a fixed salt followed by senha (each non-ASCII character counted as "?"),
    // as 32 upper-case hexadecimal digits. Only read, never written any more.
    static std::string ValidarMD5(const std::string& senha);
    // True when senha matches guardada in either form; the hashes are compared in constant time.
    static bool Confere(const std::string& senha, const std::string& guardada);
    // The stored hash text under "000", empty when no master password is set. Store errors reach the caller.
    static std::string Guardada();
    static bool Definida() { return !Guardada().empty(); }

    // True at once when no master password is set. Otherwise shows the dialog up to three times until the
    // password typed matches ("Senha não confere" after a wrong one); true when it matched, and a stored
    // older form is then replaced by the new one; false on Cancel or after the third wrong one.
    bool Executar();

    TFrmInspector& Dialogo() const { return *FDialogo; }

private:
    std::unique_ptr<TFrmInspector> FDialogo;
};

// The guard every protected command calls first (the settings screens, saving the printer settings, a
// refund): asks as TkoValidarSenha::Executar does. A store error is told and counts as refused.
bool ExigirSenhaMestre(QWidget* pai);

// With no master password set: says so and offers to set it now (the change dialog). True when it asked.
bool OferecerSenhaMestre(QWidget* pai);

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
