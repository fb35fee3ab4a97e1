/*
 * Search popup that builds a select from SQL plus OR-ed match clauses, binds the trimmed search
 * text as parameters and fills a grid. Pesquisar keeps every result column and row in FColunas and
 * FLinhas, while the grid model shows only the CamposGrid subset. Escolher records the current
 * row, and Valor then reads any column of that row by name, ignoring case. exec sizes the widgets
 * and may run a first search; the event filter maps F4, Enter and Space.
 */
#include "forms/TFrmPopUpBasico.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoUtil.h"
#include "forms/TkoGrade.h"
#include "forms/TkoSelect.h"
#include "forms/TkoTituloJanela.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace tecoro {

namespace {

// Splits on ";", trims and drops blank names: "a; ;b" gives a and b.
QStringList Colunas(const QString& lista)
{
    QStringList r;
    for (const QString& c : lista.split(u';', Qt::SkipEmptyParts)) {
        if (!c.trimmed().isEmpty()) {
            r << c.trimmed();
        }
    }
    return r;
}

} // namespace

TFrmPopUpBasico::TFrmPopUpBasico(TkoConexao* conexao, const QString& titulo, QWidget* parent)
    : TkoJanelaPicker("Busca Especial - " + titulo, parent), FConexao(conexao)
{
    setObjectName("FrmPopUpBasico");
    setWindowTitle(TituloJanela("Pesquisa - " + titulo));
    auto* rotulo = new QLabel("Pesquisa: ", this);
    rotulo->setGeometry(8, kAlturaFaixa + 8, 70, 22);
    FPesquisa = new QLineEdit(this);
    FPesquisa->setObjectName("EdPesquisa");
    FPesquisa->installEventFilter(this);
    FGrade = new QTableView(this);
    FGrade->setObjectName("Grade");
    FGrade->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrade->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrade->installEventFilter(this);
    FModelo = new QStandardItemModel(this);
    FGrade->setModel(FModelo);
    connect(FGrade, &QTableView::doubleClicked, this, [this] { Escolher(); });
}

QString TFrmPopUpBasico::MontarSQL() const
{
    // Starting with "1=2" makes the OR list false by itself, so with no match columns nothing
    // matches. With CamposIgual "cod" and CamposLike "nome" the result reads "where ( 1=2  or cod
    // = :t or nome like :meio )".
    QString s = SQL + "\nwhere ( 1=2 ";
    for (const QString& c : Colunas(CamposFullText)) {
        s += " or " + c + " like :meio";
    }
    for (const QString& c : Colunas(CamposIgual)) {
        s += " or " + c + " = :t";
    }
    for (const QString& c : Colunas(CamposInicio)) {
        s += " or " + c + " like :inicio";
    }
    for (const QString& c : Colunas(CamposLike)) {
        s += " or " + c + " like :meio";
    }
    s += " )";
    // FiltroInicial replaces SQLWhere when it is set.
    s += "\n" + (!FiltroInicial.isEmpty() ? FiltroInicial : SQLWhere);
    if (!Grupo.isEmpty()) {
        s += "\n" + Grupo;
    }
    if (!Ordem.isEmpty()) {
        s += "\n" + Ordem;
    }
    return s;
}

bool TFrmPopUpBasico::Pesquisar()
{
    const QString t = FPesquisa->text().trimmed();
    const QString sql = MontarSQL();
    TParametrosSql parametros;
    // A parameter is bound only when its name appears in the select; for "ab", :t is "ab" and
    // :inicio is "ab%", while :meio puts "%" on both sides.
    if (sql.contains(":t")) {
        parametros.emplace_back("t", t.toStdString());
    }
    if (sql.contains(":inicio")) {
        parametros.emplace_back("inicio", t.toStdString() + "%");
    }
    if (sql.contains(":meio")) {
        parametros.emplace_back("meio", Juntar({"%", t.toStdString(), "%"}));
    }
    // Old results are cleared before any failure, so a failed search leaves the grid empty.
    FModelo->clear();
    FColunas.clear();
    FLinhas.clear();
    if (FConexao == nullptr) {
        Avisar("Conexão com o banco de dados não definida para a pesquisa", "&OK", "cor=VERMELHO");
        return false;
    }
    TResultadoSelect r;
    try {
        r = ExecutarSelect(*FConexao, sql.toStdString(), parametros);
    }
    catch (const std::exception& e) {
        Avisar(e.what(), "&OK", "cor=VERMELHO");
        return false;
    }
    for (const std::string& c : r.Colunas) {
        FColunas << QString::fromStdString(c);
    }
    for (const auto& linha : r.Linhas) {
        QStringList l;
        for (const std::string& v : linha) {
            l << QString::fromStdString(v);
        }
        FLinhas << l;
    }
    // Which result columns the grid shows, with their captions.
    QList<QPair<QString, int>> mostradas;
    for (const QString& e : CamposGrid.split(u';', Qt::SkipEmptyParts)) {
        // Each entry is "caption,column", and the text after the first comma names the result
        // column; entries whose column gives a negative index are dropped.
        const int i = static_cast<int>(r.Coluna(e.section(u',', 1).trimmed().toStdString()));
        if (i >= 0) {
            mostradas << qMakePair(e.section(u',', 0, 0), i);
        }
    }
    if (mostradas.isEmpty()) {
        for (int i = 0; i < FColunas.size(); ++i) {
            mostradas << qMakePair(FColunas[i], i);
        }
    }
    FModelo->setColumnCount(static_cast<int>(mostradas.size()));
    for (int c = 0; c < mostradas.size(); ++c) {
        FModelo->setHeaderData(c, Qt::Horizontal, mostradas[c].first);
    }
    for (const QStringList& l : FLinhas) {
        QList<QStandardItem*> itens;
        for (const auto& m : mostradas) {
            // A row shorter than the column index gives an empty cell.
            itens << new QStandardItem(l.value(m.second));
        }
        FModelo->appendRow(itens);
    }
    // Focus moves to the grid only when there are rows; otherwise it stays in the search box.
    if (!FLinhas.isEmpty()) {
        AjustarColunas(FGrade);
        FGrade->setFocus();
    }
    return true;
}

QString TFrmPopUpBasico::Valor(const QString& coluna) const
{
    if (FEscolhida < 0 || FEscolhida >= FLinhas.size()) {
        return {};
    }
    for (int i = 0; i < FColunas.size(); ++i) {
        if (FColunas[i].compare(coluna, Qt::CaseInsensitive) == 0) {
            return FLinhas[FEscolhida].value(i);
        }
    }
    return {};
}

void TFrmPopUpBasico::Escolher()
{
    if (FLinhas.isEmpty()) {
        return;
    }
    // With no current row the index is -1 and is raised to 0, choosing the first row.
    FEscolhida = std::max(FGrade->currentIndex().row(), 0);
    accept();
}

int TFrmPopUpBasico::exec()
{
    // Width is at least 300 and height fixed at 400; the widgets are placed after sizing because
    // their geometry uses width().
    setFixedSize(std::max(Largura, 300), 400);
    FPesquisa->setGeometry(80, kAlturaFaixa + 8, width() - 88, 22);
    FGrade->setGeometry(8, kAlturaFaixa + 36, width() - 16, height() - kAlturaFaixa - 44);
    FPesquisa->setFocus();
    // Initial text runs a search with that text; otherwise an initial filter runs a search with
    // empty text.
    if (!ValorInicial.trimmed().isEmpty()) {
        FPesquisa->setText(ValorInicial);
        Pesquisar();
    }
    else if (!FiltroInicial.isEmpty()) {
        Pesquisar();
    }
    return TkoJanelaPicker::exec();
}

bool TFrmPopUpBasico::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress) {
        return TkoJanelaPicker::eventFilter(objeto, evento);
    }
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    // F4 in the box or the grid empties the text, the grid and the kept rows.
    if (tecla == Qt::Key_F4) {
        FPesquisa->clear();
        FModelo->clear();
        FLinhas.clear();
        FPesquisa->setFocus();
        return true;
    }
    if (objeto == FPesquisa && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
        Pesquisar();
        return true;
    }
    if (objeto == FGrade && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Space)) {
        Escolher();
        return true;
    }
    return TkoJanelaPicker::eventFilter(objeto, evento);
}

} // namespace tecoro
