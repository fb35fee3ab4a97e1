/*
 * Builds the main window's questions as Inspector forms. NovoCampo adds a plain field. Each
 * one-shot question creates its form on the stack, runs it modally and reads the answer back by
 * the field name it gave. TkoPerguntaFiltroLista keeps its form for the life of the object, so the
 * next Executar shows the values entered before. A cancelled dialog gives nullopt or false and
 * leaves the caller's values untouched.
 */
#include "app/ui/TkoPerguntas.h"

#include "domain/TkoTransacao.h"
#include "forms/TFrmInspector.h"

#include <QDialog>

#include <chrono>

namespace tecoro {

TCampo* NovoCampo(TFrmInspector& f, const std::string& nome, const std::string& tipo, int tamanho,
                  const std::string& titulo)
{
    // The field comes from the form's Campos collection; the pointer returned lets callers add
    // lookup lists, hints and values after these common settings.
    TCampo* c = f.Campos.Add();
    c->Nome = nome;
    c->SetTipo(tipo);
    c->Tamanho = tamanho;
    c->Titulo = titulo;
    c->Caixa = TCaixa::ecNormal;
    return c;
}

std::optional<std::string> PerguntarMeioDePagamento(QWidget* pai, const TkoOpcoes& meios, const std::string& atual)
{
    TFrmInspector f(pai);
    f.SetTitulo(QStringLiteral("Selecione o meio de Pagamento"));
    TCampo* c = NovoCampo(f, "codmeio", "C", 36, "Meio de Pagamento");
    c->Obrigatorio = true;
    c->IntTipo = TIntTipo::IntLookUpList;
    for (const auto& [cod, descricao] : meios) {
        c->IntListAdd(cod, descricao);
    }
    // Preselects atual, the method in use now.
    c->SetValor(atual);
    if (f.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return f.DataSet()->FieldByName("codmeio").AsString();
}

std::optional<int> PerguntarTamanhoTexto(QWidget* pai, int atual)
{
    TFrmInspector f(pai);
    f.SetTitulo(QStringLiteral("Tamanho do texto"));
    TCampo* c = NovoCampo(f, "tamanho", "C", 4, "Tamanho do texto");
    c->Hint = "O texto e os desenhos da janela crescem juntos; vale a partir da próxima abertura";
    c->Obrigatorio = true;
    c->IntTipo = TIntTipo::IntLookUpList;
    for (const char* p : {"100", "125", "150", "175", "200"}) {
        c->IntListAdd(p, std::string(p) + "%");
    }
    // A value the list does not offer is shown as 100: atual 130 preselects "100", so the form
    // never opens on a choice it lacks.
    c->SetValor(std::to_string(atual == 125 || atual == 150 || atual == 175 || atual == 200 ? atual : 100));
    if (f.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The lookup codes are the digit strings above, so the chosen code converts back to 100, 125,
    // 150, 175 or 200.
    return std::stoi(f.DataSet()->FieldByName("tamanho").AsString());
}

std::optional<std::string> PerguntarFoneWhatsApp(QWidget* pai)
{
    TFrmInspector f(pai);
    f.SetTitulo(QStringLiteral("Envio Copia e Cola por WhatsApp"));
    TCampo* c = NovoCampo(f, "fone", "C", 20, "Numero WhatsApp");
    c->Hint = "Digite o número do telefone com o DDD";
    c->Obrigatorio = true;
    if (f.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return f.DataSet()->FieldByName("fone").AsString();
}

TkoPerguntaFiltroLista::TkoPerguntaFiltroLista(QWidget* pai, const TkoOpcoes& meios, TDataHora hoje)
    : FInspector(std::make_unique<TFrmInspector>(pai))
{
    TFrmInspector& f = *FInspector;
    f.SetTitulo(QStringLiteral("Relação de Transações - Filtro do Relatório"));
    f.AdicionarBanda("bIntervalo", "Intervalo");
    // A list without a start would run over every charge ever made: the start date is required.
    TCampo* inicio = NovoCampo(f, "dataini", "W", 0, "Data Inicial");
    inicio->SetValor(hoje.Data());
    inicio->Obrigatorio = true;
    // The date plus 86399 seconds is 23:59:59, so the default range takes in all of today.
    NovoCampo(f, "datafin", "W", 0, "Data Final")->SetValor(hoje.Data() + std::chrono::seconds(86399));
    f.AdicionarBanda("bData", "Outros Parametros");
    TCampo* tipo = NovoCampo(f, "tipoImpressao", "C", 6, "Tipo Impressão");
    tipo->IntTipo = TIntTipo::IntLookUpList;
    tipo->IntListAdd("bobina", "Bobina");
    tipo->IntListAdd("a4", "A4");
    tipo->IntListAdd("csv", "Arquivo CSV");
    tipo->SetValor(std::string("a4"));
    TCampo* meio = NovoCampo(f, "codMeio", "C", 36, "Meio de Pagamento");
    meio->IntTipo = TIntTipo::IntLookUpList;
    for (const auto& [cod, descricao] : meios) {
        meio->IntListAdd(cod, descricao);
    }
    TCampo* status = NovoCampo(f, "codStatus", "N", 2, "Status");
    status->IntTipo = TIntTipo::IntLookUpList;
    // Offers every status code from kStatusPendente through kStatusCancelado, captioned by
    // NomeDoStatus; this relies on those codes being consecutive.
    for (int s = kStatusPendente; s <= kStatusCancelado; ++s) {
        status->IntListAdd(std::to_string(s), std::string(NomeDoStatus(s)));
    }
    // Preselects received charges.
    status->SetValor(std::int64_t{kStatusRecebido});
}

TkoPerguntaFiltroLista::~TkoPerguntaFiltroLista() = default;

bool TkoPerguntaFiltroLista::Executar(TkoFiltroLista& filtro)
{
    if (FInspector->exec() != QDialog::Accepted) {
        return false;
    }
    TkoTabela& d = *FInspector->DataSet();
    filtro.DataIni = d.FieldByName("dataini").AsDataHora();
    filtro.DataFin = d.FieldByName("datafin").AsDataHora();
    filtro.Tipo = d.FieldByName("tipoImpressao").AsString();
    filtro.CodMeio = d.FieldByName("codMeio").AsString();
    // A status left blank comes back as 0.
    filtro.CodStatus =
        d.FieldByName("codStatus").IsNull() ? 0 : static_cast<int>(d.FieldByName("codStatus").AsInteger());
    return true;
}

} // namespace tecoro
