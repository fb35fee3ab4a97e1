/*
 * Runs the reconciliation list in one of three outputs. ExecutarListaConferencia picks the
 * subclass by tipo, copies the filter into it and calls Imprimir. Each Imprimir first calls
 * SelecionarEPreparar, which fills FLinhas from the store using the filter, and then hands FLinhas
 * to the roll text, the A4 report or the CSV text. Cabecalho opens its own store connection to
 * read the shop's contact line.
 */
#include "printing/ui/TkoRelLista.h"

#include "domain/TkoExcecao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "printing/ui/TkoCargaDocumentos.h"
#include "storage/TkoSQLite.h"

#include <QFile>
#include <QFileDialog>

#include <memory>

namespace tecoro {

void TkoRelListaClass::SelecionarEPreparar()
{
    TkoSQLite banco;
    FLinhas = CarregarLinhasLista(banco, MontarFiltroLista(DataIni, DataFin, CodMeio, CodStatus), DataIni);
}

TkoCabecalhoLista TkoRelListaClass::Cabecalho() const
{
    TkoSQLite banco;
    return {DataIni, DataFin, CarregarLoja(banco).Contato};
}

TkoRelListaBobina::TkoRelListaBobina() : FConfig(LerConfigBobina(false)) {}

void TkoRelListaBobina::Imprimir()
{
    SelecionarEPreparar();
    ImprimirNaBobina(FConfig, TextoListaBobina(FLinhas, Agora(), Cabecalho()));
}

void TkoRelListaA4::Imprimir()
{
    SelecionarEPreparar();
    // The source keeps a reference to FLinhas, and the report keeps a pointer to the source, so
    // both must stay alive until Visualizar returns; as locals of this call, they do.
    const TkoFonteLista fonte(FLinhas);
    RelatorioListaA4(fonte, Logo, Cabecalho()).Visualizar();
}

void TkoRelListaCSV::Imprimir()
{
    SelecionarEPreparar();
    // The chosen name is used for this call only: Arquivo itself is left as it was set.
    QString arquivo = Arquivo;
    if (arquivo.isEmpty()) {
        arquivo = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Salvar lista"),
                                               QStringLiteral("lista-conferencia.csv"),
                                               QStringLiteral("Planilha CSV (*.csv)"));
        // A cancelled dialog gives an empty name, so nothing is written and nothing is thrown.
        if (arquivo.isEmpty()) {
            return;
        }
    }
    const std::string texto = TextoListaCSV(FLinhas);
    QFile f(arquivo);
    // Three things count as failure here: a failed open, a short write and a failed flush. Each
    // one throws ETecoro with Qt's error text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(texto.data(), static_cast<qint64>(texto.size())) != static_cast<qint64>(texto.size()) || !f.flush()) {
        throw ETecoro("Não foi possível gravar o arquivo " + arquivo.toStdString() + ": " +
                      f.errorString().toStdString());
    }
}

void ExecutarListaConferencia(const std::string& tipo, TDataHora dataIni, TDataHora dataFin, const std::string& codMeio,
                              int codStatus, const QImage& logo)
{
    std::unique_ptr<TkoRelListaClass> lista;
    if (IgualSemCaixa(tipo, "bobina")) {
        lista = std::make_unique<TkoRelListaBobina>();
    }
    else if (IgualSemCaixa(tipo, "csv")) {
        lista = std::make_unique<TkoRelListaCSV>();
    }
    else {
        // Only the A4 output takes the logo. It is set before the move, while the concrete type is
        // still at hand.
        auto a4 = std::make_unique<TkoRelListaA4>();
        a4->Logo = logo;
        lista = std::move(a4);
    }
    lista->DataIni = dataIni;
    lista->DataFin = dataFin;
    lista->CodMeio = codMeio;
    lista->CodStatus = codStatus;
    lista->Imprimir();
}

} // namespace tecoro
