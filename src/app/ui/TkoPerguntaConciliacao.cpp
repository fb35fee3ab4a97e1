/*
 * Builds the reconciliation filter once, as an Inspector form this object owns, with two bands:
 * the period, then the other parameters. Executar shows that same form modally and, when it is
 * accepted, copies its four fields into the filter by the names given here.
 */
#include "app/ui/TkoPerguntaConciliacao.h"

#include "forms/TFrmInspector.h"

#include <QDialog>

namespace tecoro {

TkoPerguntaConciliacao::TkoPerguntaConciliacao(QWidget* pai, const TkoOpcoes& meios, TDataHora hoje)
    : FInspector(std::make_unique<TFrmInspector>(pai))
{
    TFrmInspector& f = *FInspector;
    f.SetTitulo(QStringLiteral("Conciliação com o banco"));
    f.AdicionarBanda("bPeriodo", "Período");
    // Both dates start at hoje's date, so an untouched form asks for that one day.
    NovoCampo(f, "dataini", "D", 0, "Data Inicial")->SetValor(hoje.Data());
    NovoCampo(f, "datafin", "D", 0, "Data Final")->SetValor(hoje.Data());
    f.AdicionarBanda("bOutros", "Outros Parametros");
    TCampo* tipo = NovoCampo(f, "tipoImpressao", "C", 6, "Tipo Impressão");
    tipo->IntTipo = TIntTipo::IntLookUpList;
    tipo->IntListAdd("a4", "Tela / A4");
    tipo->IntListAdd("bobina", "Bobina");
    tipo->IntListAdd("csv", "Arquivo CSV");
    // Preselects "a4", the same as TkoFiltroConciliacao's default Tipo, so cancelling or accepting
    // unchanged agree.
    tipo->SetValor(std::string("a4"));
    TCampo* meio = NovoCampo(f, "codMeio", "C", 36, "Meio de Pagamento");
    meio->IntTipo = TIntTipo::IntLookUpList;
    meio->Hint = "Em branco: todos os meios";
    for (const auto& [cod, descricao] : meios) {
        meio->IntListAdd(cod, descricao);
    }
}

TkoPerguntaConciliacao::~TkoPerguntaConciliacao() = default;

bool TkoPerguntaConciliacao::Executar(TkoFiltroConciliacao& filtro)
{
    if (FInspector->exec() != QDialog::Accepted) {
        return false;
    }
    // The field names read here must match the ones the constructor gave, or FieldByName finds
    // nothing to read.
    TkoTabela& d = *FInspector->DataSet();
    filtro.DataIni = d.FieldByName("dataini").AsDataHora();
    filtro.DataFin = d.FieldByName("datafin").AsDataHora();
    filtro.Tipo = d.FieldByName("tipoImpressao").AsString();
    filtro.CodMeio = d.FieldByName("codMeio").AsString();
    return true;
}

} // namespace tecoro
