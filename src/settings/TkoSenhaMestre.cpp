#include "settings/TkoSenhaMestre.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoClients.h"
#include "domain/TkoUtil.h"
#include "forms/TFrmInspector.h"
#include "storage/TkoArquivos.h"
#include "storage/TkoSQLite.h"

namespace tecoro {

namespace {

constexpr const char* kSal = "Vobe7HuniKarLeptoMwaZidRosquaNel4BexuTrimGalfo9PyneDuckaWolsEmbr";
constexpr int kTentativas = 3;

void Senha(TFrmInspector& f, const char* nome, const char* titulo)
{
    TCampo* c = f.Campos.Add();
    c->Nome = nome;
    c->SetTipo("C");
    c->Tamanho = 40;
    c->Titulo = titulo;
    c->SetSenha(true);
}

} // namespace

std::string TkoValidarSenha::Validar(const std::string& senha)
{
    return HashMD5(std::string(kSal) + senha);
}

TkoTrocarSenha::TkoTrocarSenha(QWidget* pai) : FDialogo(std::make_unique<TFrmInspector>(pai))
{
    TFrmInspector& f = *FDialogo;
    f.SetTitulo("Trocar senha mestre");
    f.AdicionarBanda("bAnte", "Senha Anterior");
    Senha(f, "anterior", "Senha Anterior");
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
    const std::string anterior = respostas.FieldByName("anterior").AsString();
    const std::string nova = respostas.FieldByName("nova").AsString();
    const std::string confirma = respostas.FieldByName("confirma").AsString();

    auto operador = TkoClients::CriaCliOperador();
    TkoSQLite banco;
    banco.CarregarOperador(*operador);
    const std::string guardada = operador->RecordCount() > 0 ? operador->FieldByName("senha").AsString() : "";
    if (TkoValidarSenha::Validar(anterior) != guardada && !Aparar(guardada).empty()) {
        Avisar("Senha não confere", "&OK", "cor=VERMELHO");
        return false;
    }
    if (nova != confirma) {
        Avisar("Nova senha não confere.", "&OK", "cor=VERMELHO");
        return false;
    }
    operador->First();
    operador->Edit(); // appends when the table is empty
    operador->FieldByName("operador").SetAsString("000");
    operador->FieldByName("senha").SetAsString(TkoValidarSenha::Validar(nova));
    operador->Post();
    banco.GravarOperador(*operador);
    Avisar("Nova senha gravada com sucesso.", "&OK");
    return true;
}

} // namespace tecoro
