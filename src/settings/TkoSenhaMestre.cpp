/*
 * Checks and changes the master password kept as the "senha" field of operator row "000" in the
 * store. Executar reads the stored hash through Guardada, shows the reused password dialog and
 * compares each answer with Confere, which accepts either the PBKDF2 form or the older salted MD5
 * form. A match against the older form rewrites the row with a fresh PBKDF2 hash through Guardar.
 * TkoTrocarSenha asks for the previous password only when one is set, then wants the new one typed
 * twice before Guardar stores it. ExigirSenhaMestre and OferecerSenhaMestre turn ETecoro errors
 * into a red message and a false result.
 */
#include "settings/TkoSenhaMestre.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoClients.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoUtil.h"
#include "forms/TFrmInspector.h"
#include "storage/TkoArquivos.h"
#include "storage/TkoHashSenha.h"
#include "storage/TkoSQLite.h"

namespace tecoro {

namespace {

constexpr const char* kSal = "Vobe7HuniKarLeptoMwaZidRosquaNel4BexuTrimGalfo9PyneDuckaWolsEmbr";
// Each dialog gets this many showings: with 3, the third wrong answer ends the loop and Executar
// returns false.
constexpr int kTentativas = 3;

// Adds a 40-character masked text field of type "C" named nome; the answer is read back by that
// same name from the dialog's DataSet.
void Senha(TFrmInspector& f, const char* nome, const char* titulo)
{
    TCampo* c = f.Campos.Add();
    c->Nome = nome;
    c->SetTipo("C");
    c->Tamanho = 40;
    c->Titulo = titulo;
    c->SetSenha(true);
}

// Loads the whole operator table, edits its first row, sets it to operator "000" with the given
// hash, and writes the table back, so any other code in that first row is replaced by "000".
void Guardar(const std::string& hash)
{
    auto operador = TkoClients::CriaCliOperador();
    TkoSQLite banco;
    banco.CarregarOperador(*operador);
    operador->First();
    operador->Edit(); // appends when the table is empty
    operador->FieldByName("operador").SetAsString("000");
    operador->FieldByName("senha").SetAsString(hash);
    operador->Post();
    banco.GravarOperador(*operador);
}

} // namespace

TkoValidarSenha::TkoValidarSenha(QWidget* pai) : FDialogo(std::make_unique<TFrmInspector>(pai))
{
    FDialogo->SetTitulo("Senha mestre");
    Senha(*FDialogo, "senha", "Senha Mestre");
}

TkoValidarSenha::~TkoValidarSenha() = default;

std::string TkoValidarSenha::Validar(const std::string& senha)
{
    return HashSenha(senha);
}

std::string TkoValidarSenha::ValidarMD5(const std::string& senha)
{
    // The fixed kSal text goes before the password, so the same password always gives the same
    // 32-digit text, unlike Validar.
    return HashMD5(std::string(kSal) + senha);
}

bool TkoValidarSenha::Confere(const std::string& senha, const std::string& guardada)
{
    // PBKDF2 texts carry their own salt and go to ConferirHashSenha; any other stored text is
    // taken as the MD5 form and trimmed before the comparison.
    if (EhHashSenha(guardada)) {
        return ConferirHashSenha(senha, guardada);
    }
    return IguaisTempoConstante(ValidarMD5(senha), Aparar(guardada));
}

std::string TkoValidarSenha::Guardada()
{
    auto operador = TkoClients::CriaCliOperador();
    TkoSQLite banco;
    banco.CarregarOperador(*operador);
    // Only the current row after loading is read; an empty table or a value blank after trimming
    // both mean no master password.
    return operador->RecordCount() > 0 ? Aparar(operador->FieldByName("senha").AsString()) : std::string();
}

bool TkoValidarSenha::Executar()
{
    const std::string guardada = Guardada();
    if (guardada.empty()) {
        return true;
    }
    for (int i = 0; i < kTentativas; ++i) {
        if (FDialogo->exec() != QDialog::Accepted) {
            return false;
        }
        const std::string senha = FDialogo->DataSet()->FieldByName("senha").AsString();
        if (Confere(senha, guardada)) {
            // A match against the MD5 form upgrades the store: the typed password is hashed again
            // with Validar and saved, so later checks take the PBKDF2 path.
            if (!EhHashSenha(guardada)) {
                Guardar(Validar(senha));
            }
            return true;
        }
        Avisar("Senha não confere", "&OK", "cor=VERMELHO");
    }
    return false;
}

bool ExigirSenhaMestre(QWidget* pai)
{
    try {
        TkoValidarSenha validar(pai);
        return validar.Executar();
    }
    catch (const ETecoro& e) {
        Avisar(e.what(), "&OK", "cor=VERMELHO");
        return false;
    }
}

bool OferecerSenhaMestre(QWidget* pai)
{
    try {
        if (TkoValidarSenha::Definida()) {
            return false;
        }
        if (Avisar("Nenhuma senha mestre está definida: qualquer pessoa no caixa pode mudar a chave PIX e as "
                   "credenciais. Deseja definir a senha mestre agora?",
                   "&Sim;&Não") == 1) {
            TkoTrocarSenha trocar(pai);
            trocar.Executar();
        }
        return true;
    }
    catch (const ETecoro& e) {
        Avisar(e.what(), "&OK", "cor=VERMELHO");
        return false;
    }
}

TkoTrocarSenha::TkoTrocarSenha(QWidget* pai) : FDialogo(std::make_unique<TFrmInspector>(pai))
{
    TFrmInspector& f = *FDialogo;
    f.SetTitulo("Trocar senha mestre");
    // With none set yet there is no earlier password to ask for.
    bool definida = true;
    try {
        definida = TkoValidarSenha::Definida();
    }
    catch (const std::exception&) {
        // Unreadable now: asking for it is the safe side; the change itself will report the store.
    }
    if (definida) {
        f.AdicionarBanda("bAnte", "Senha Anterior");
        Senha(f, "anterior", "Senha Anterior");
    }
    f.AdicionarBanda("bNova", "Nova Senha");
    Senha(f, "nova", "Nova Senha");
    Senha(f, "confirma", "Confirmação de Senha");
}

TkoTrocarSenha::~TkoTrocarSenha() = default;

bool TkoTrocarSenha::Executar()
{
    for (int i = 0; i < kTentativas; ++i) {
        if (FDialogo->exec() != QDialog::Accepted) {
            return false;
        }
        if (Trocar()) {
            return true;
        }
    }
    return false;
}

bool TkoTrocarSenha::Trocar()
{
    const TkoTabela& respostas = *FDialogo->DataSet();
    const std::string nova = respostas.FieldByName("nova").AsString();
    const std::string confirma = respostas.FieldByName("confirma").AsString();

    const std::string guardada = TkoValidarSenha::Guardada();
    // With a password stored, the previous one must be present and match; a dialog built when none
    // existed has no "anterior" field and is refused.
    if (!guardada.empty() && (respostas.FindField("anterior") == nullptr ||
                              !TkoValidarSenha::Confere(respostas.FieldByName("anterior").AsString(), guardada))) {
        Avisar("Senha não confere", "&OK", "cor=VERMELHO");
        return false;
    }
    if (nova != confirma) {
        Avisar("Nova senha não confere.", "&OK", "cor=VERMELHO");
        return false;
    }
    // The new password is always stored in the PBKDF2 form, whatever form the previous one had.
    Guardar(TkoValidarSenha::Validar(nova));
    Avisar("Nova senha gravada com sucesso.", "&OK");
    return true;
}

} // namespace tecoro
