/*
 * Choice dialog driven by a list of text lines that it reads and, on OK, replaces. Lines starting
 * with a <key> tag set options; each other non-blank line is a row "code=col1;col2", where <*> in
 * the code marks it and <F> makes it the starting row. Montar builds a model with a mark column
 * plus data columns behind a filter proxy that searches all columns ignoring case, so FDados and
 * the model share row numbers while the grid works in proxy rows mapped back by LinhaAtual. Keys
 * typed on the grid build the read-only search text and refilter, and per-name column widths can
 * be saved to and loaded from a file.
 */
#include "forms/TFrmccchoise.h"

#include "domain/TkoAvisos.h"
#include "forms/TkoTituloJanela.h"
#include "platform/TkoPlataforma.h"
#include "storage/TkoArquivos.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextStream>

namespace tecoro {

namespace {

const QColor kCorMarcada(255, 255, 191);
// The two strings pair by position: a typed character found in the first is replaced by the one at
// the same index in the second, and others pass unchanged.
const QString kMinusculas = QString::fromUtf8("abcdefghijklmnopqrstuvxyzáàäãâéèëêíìïîóòöôõúùüûçw");
const QString kMaiusculas = QString::fromUtf8("ABCDEFGHIJKLMNOPQRSTUVXYZÁÀÄÃÂÉÈËÊÍÌÏÎÓÒÖÔÕÚÙÜÛÇW");

} // namespace

TFrmccchoise::TFrmccchoise(QStringList& parametros, QWidget* parent)
    : TkoJanelaPicker(QString(), parent), FParametros(parametros)
{
    setObjectName("Frmccchoise");
    // Each tag takes the text after the first "=": "<max>=3" sets FMaximo to 3, and a flag is set
    // only by "*".
    const struct
    {
        const char* Chave;
        std::function<void(const QString&)> Aplicar;
    } opcoes[] = {
        {"<titulo>", [this](const QString& v) { FTitulo = v; }},
        {"<colunas>", [this](const QString& v) { FCaptions = v.split(u';'); }},
        {"<multescolha>", [this](const QString& v) { FMulti = v.trimmed() == "*"; }},
        {"<obrigatorio>", [this](const QString& v) { FObrigatorio = v.trimmed() == "*"; }},
        {"<last>", [this](const QString& v) { FUltima = v.trimmed() == "*"; }},
        {"<max>", [this](const QString& v) { FMaximo = v.trimmed().toInt(); }},
        {"<largura>", [this](const QString& v) { FLargura = v.trimmed().toInt(); }},
        {"<left>", [this](const QString& v) { Esquerda = v.trimmed().toInt(); }},
        {"<top>", [this](const QString& v) { Topo = v.trimmed().toInt(); }},
        {"<nome>", [this](const QString& v) { FNome = v.trimmed(); }},
        {"<fontegrid>", [this](const QString& v) { FFonte = v.trimmed().toInt(); }},
    };
    for (const QString& linha : FParametros) {
        bool opcao = false;
        for (const auto& o : opcoes) {
            if (linha.startsWith(o.Chave)) {
                o.Aplicar(linha.section(u'=', 1));
                opcao = true;
                break;
            }
        }
        if (opcao || linha.trimmed().isEmpty()) {
            continue;
        }
        TLinhaDados d;
        // "<*>12=Ana;SP" gives code "12", columns Ana and SP, marked; the tags are removed from
        // the code.
        d.Codigo = linha.section(u'=', 0, 0);
        d.Colunas = linha.section(u'=', 1).split(u';');
        d.Marcada = d.Codigo.contains("<*>");
        if (d.Codigo.contains("<F>")) {
            // The row's future index is kept; with several <F> rows the last one wins.
            FFocada = static_cast<int>(FDados.size());
        }
        d.Codigo.remove("<*>").remove("<F>");
        FDados << d;
    }
    setWindowTitle(TituloJanela(FTitulo));
    FFaixa->setText(" " + FTitulo);
}

void TFrmccchoise::Montar()
{
    // Width defaults to 450 when none is given; height is fixed at 420.
    const int largura = FLargura > 0 ? FLargura : 450;
    setFixedSize(largura, 420);
    auto* rotulo = new QLabel("Pesquisa/Palavra :", this);
    rotulo->setGeometry(8, kAlturaFaixa + 6, 120, 22);
    FPesquisa = new QLineEdit(this);
    FPesquisa->setObjectName("EdPesquisa");
    // The search box cannot take focus or typing; only the grid's key filter fills it.
    FPesquisa->setReadOnly(true);
    FPesquisa->setFocusPolicy(Qt::NoFocus);
    FPesquisa->setGeometry(130, kAlturaFaixa + 6, largura - 138, 22);

    // Columns are the larger of the caption count and the widest row, plus column 0 for the mark.
    int colunas = static_cast<int>(FCaptions.size());
    for (const TLinhaDados& d : FDados) {
        colunas = std::max(colunas, static_cast<int>(d.Colunas.size()));
    }
    FModelo = new QStandardItemModel(0, colunas + 1, this);
    FModelo->setHeaderData(0, Qt::Horizontal, "");
    for (int c = 0; c < colunas; ++c) {
        FModelo->setHeaderData(c + 1, Qt::Horizontal, FCaptions.value(c));
    }
    for (const TLinhaDados& d : FDados) {
        QList<QStandardItem*> itens;
        auto* marca = new QStandardItem;
        // Only multiple choice gets check boxes; single choice shows ">>" through Marcar.
        if (FMulti) {
            marca->setCheckable(true);
        }
        itens << marca;
        for (int c = 0; c < colunas; ++c) {
            itens << new QStandardItem(d.Colunas.value(c));
        }
        for (QStandardItem* i : itens) {
            i->setEditable(false);
        }
        FModelo->appendRow(itens);
    }
    FFiltro = new QSortFilterProxyModel(this);
    FFiltro->setSourceModel(FModelo);
    FFiltro->setFilterKeyColumn(-1);
    FFiltro->setFilterCaseSensitivity(Qt::CaseInsensitive);

    FGrade = new QTableView(this);
    FGrade->setObjectName("Grade");
    FGrade->setModel(FFiltro);
    FGrade->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrade->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrade->setSortingEnabled(false);
    FGrade->setToolTip("\"Barra de Espaço\" ou Duplo Clique   ->   Marca / Desmarca item");
    FGrade->verticalHeader()->hide();
    FGrade->setColumnWidth(0, 30);
    if (FFonte > 0) {
        QFont f = FGrade->font();
        f.setPointSize(FFonte);
        FGrade->setFont(f);
    }
    FGrade->setGeometry(8, kAlturaFaixa + 34, largura - 16, 420 - kAlturaFaixa - 34 - 70);
    FGrade->installEventFilter(this);
    connect(FGrade, &QTableView::doubleClicked, this, [this] {
        if (FMulti) {
            MarcarAtual();
        }
        else {
            Confirmar();
        }
    });
    // Sorting is off in the view, so a header click sorts the proxy itself and bolds only that
    // header.
    connect(FGrade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        FFiltro->sort(coluna);
        for (int c = 0; c < FModelo->columnCount(); ++c) {
            QFont f = FGrade->horizontalHeader()->font();
            f.setBold(c == coluna);
            FModelo->setHeaderData(c, Qt::Horizontal, f, Qt::FontRole);
        }
    });
    // The layout menu appears only with a name, since the layout file is named after it.
    if (!FNome.isEmpty()) {
        FGrade->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(FGrade, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            QMenu menu;
            menu.addAction("Salvar Tela", this, &TFrmccchoise::SalvarTela);
            QAction* restaurar = menu.addAction("Restaurar Padrão", this, &TFrmccchoise::RestaurarPadrao);
            restaurar->setEnabled(QFile::exists(ArquivoDeLayout()));
            menu.exec(FGrade->viewport()->mapToGlobal(p));
        });
    }
    FContador = new QLabel(this);
    FContador->setObjectName("Contador");
    FContador->setGeometry(8, 420 - 66, largura - 16, 20);
    auto* ok = new QPushButton("OK [F9]", this);
    ok->setObjectName("BtOK");
    ok->setGeometry(8, 420 - 42, (largura - 16) * 60 / 100 - 4, 34);
    auto* cancelar = new QPushButton("Cancelar", this);
    cancelar->setObjectName("BtCancelar");
    cancelar->setGeometry(8 + (largura - 16) * 60 / 100, 420 - 42, (largura - 16) * 40 / 100, 34);
    connect(ok, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Initial marks go through Marcar so check state, colours and counter match.
    for (int i = 0; i < FDados.size(); ++i) {
        Marcar(i, FDados[i].Marcada);
    }
    CarregarLayout();
    // Starts on the <F> row, else the last row with <last>, else the first, in column 1 mapped to
    // the proxy.
    const int inicial = FFocada >= 0 ? FFocada : FUltima ? static_cast<int>(FDados.size()) - 1 : 0;
    FGrade->setCurrentIndex(FFiltro->mapFromSource(FModelo->index(inicial, 1)));
    FGrade->setFocus();
}

void TFrmccchoise::Marcar(int linha, bool marcada)
{
    // linha is a source-model row, which is also the FDados index.
    FDados[linha].Marcada = marcada;
    QStandardItem* marca = FModelo->item(linha, 0);
    if (FMulti) {
        marca->setCheckState(marcada ? Qt::Checked : Qt::Unchecked);
    }
    else {
        marca->setText(marcada ? ">>" : "");
    }
    for (int c = 0; c < FModelo->columnCount(); ++c) {
        FModelo->item(linha, c)->setBackground(marcada ? QBrush(kCorMarcada) : QBrush());
    }
    AtualizarContador();
}

int TFrmccchoise::LinhaAtual() const
{
    const QModelIndex i = FGrade->currentIndex();
    return i.isValid() ? FFiltro->mapToSource(i).row() : -1;
}

void TFrmccchoise::MarcarAtual()
{
    const int l = LinhaAtual();
    if (l >= 0) {
        Marcar(l, !FDados[l].Marcada);
    }
}

void TFrmccchoise::AtualizarContador()
{
    int n = 0;
    for (const TLinhaDados& d : FDados) {
        n += d.Marcada ? 1 : 0;
    }
    QString texto = "Registro(s): " + QString::number(n);
    // The maximum is only reported here; marking beyond it is not stopped.
    if (FMaximo > 0 && n >= FMaximo) {
        texto += " (máximo de registros atingido)";
    }
    // The label is null until Montar creates it.
    if (FContador != nullptr) {
        FContador->setText(texto);
    }
}

void TFrmccchoise::Filtrar()
{
    // Filters on the typed text as plain text and moves to the first visible row.
    FFiltro->setFilterFixedString(FPesquisa->text());
    if (FFiltro->rowCount() > 0) {
        FGrade->setCurrentIndex(FFiltro->index(0, 1));
    }
}

int TFrmccchoise::exec()
{
    // Without data rows a warning is shown and the dialog is rejected without being built.
    if (FDados.isEmpty()) {
        Avisar("Dados não encontrados", "OK", "cor=VERMELHO");
        return QDialog::Rejected;
    }
    Montar();
    return TkoJanelaPicker::exec();
}

bool TFrmccchoise::Confirmar()
{
    QStringList escolhidas;
    const int atual = LinhaAtual();
    for (int i = 0; i < FDados.size(); ++i) {
        // Multiple choice returns the marked rows; single choice returns the current row only,
        // e.g. "12=Ana;SP".
        if ((FMulti && FDados[i].Marcada) || (!FMulti && i == atual)) {
            escolhidas << FDados[i].Codigo + "=" + FDados[i].Colunas.join(u';');
        }
    }
    // An empty choice is refused only with multiple choice and <obrigatorio>; otherwise an empty
    // list is accepted.
    if (FMulti && FObrigatorio && escolhidas.isEmpty()) {
        Avisar("Nenhuma opção foi selecionada, selecione uma ou mais opções.\r\n"
               "Para isto utilize da Barra de Espaços ou o Duplo Click do mouse.",
               "&OK", "cor=VERMELHO");
        return false;
    }
    // The lines are replaced by the chosen rows, so option lines and tags do not come back.
    FParametros = escolhidas;
    accept();
    return true;
}

QString TFrmccchoise::ArquivoDeLayout() const
{
    if (FNome.isEmpty()) {
        return {};
    }
    // The file is "Telas/<nome>.ccc" under the program folder.
    return QString::fromStdString(PastaDoPrograma()) + "Telas/" + FNome + ".ccc";
}

void TFrmccchoise::SalvarTela()
{
    QDir().mkpath(QString::fromStdString(PastaDoPrograma()) + "Telas");
    QFile arquivo(ArquivoDeLayout());
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Avisar("Não foi possível salvar as colunas.", "&OK", "cor=VERMELHO");
        return;
    }
    QTextStream s(&arquivo);
    for (int c = 0; c < FModelo->columnCount(); ++c) {
        // One "column=width" line per model column, the mark column included.
        s << c << "=" << FGrade->columnWidth(c) << "\n";
    }
    arquivo.close();
    Avisar("Colunas salvas com sucesso.");
}

void TFrmccchoise::RestaurarPadrao()
{
    try {
        ApagarArquivo(ArquivoDeLayout().toStdString(), true);
    }
    catch (const std::exception& e) {
        Avisar(e.what(), "&OK", "cor=VERMELHO");
        return;
    }
    Avisar("Padrão restaurado. Reabra esta tela.");
}

void TFrmccchoise::CarregarLayout()
{
    QFile arquivo(ArquivoDeLayout());
    // Without a name or a readable file the default widths stay.
    if (FNome.isEmpty() || !arquivo.open(QIODevice::ReadOnly)) {
        return;
    }
    QTextStream s(&arquivo);
    while (!s.atEnd()) {
        const QString linha = s.readLine();
        bool ok1 = false, ok2 = false;
        const int c = linha.section(u'=', 0, 0).toInt(&ok1);
        const int w = linha.section(u'=', 1).toInt(&ok2);
        // Lines that are not two numbers, name no column or give a width below 1 are ignored.
        if (ok1 && ok2 && c >= 0 && c < FModelo->columnCount() && w > 0) {
            FGrade->setColumnWidth(c, w);
        }
    }
}

bool TFrmccchoise::eventFilter(QObject* objeto, QEvent* evento)
{
    // Only key presses on the grid are handled here.
    if (objeto != FGrade || evento->type() != QEvent::KeyPress) {
        return TkoJanelaPicker::eventFilter(objeto, evento);
    }
    auto* tecla = static_cast<QKeyEvent*>(evento);
    const int k = tecla->key();
    const bool ctrl = tecla->modifiers() & Qt::ControlModifier;
    const QString texto = tecla->text();
    const int atual = FGrade->currentIndex().row();
    if (k == Qt::Key_F9) {
        Confirmar();
        return true;
    }
    // Ctrl+Shift+F8 offers the layout choices: answer 1 saves, 2 deletes the file, any other does
    // nothing.
    if (k == Qt::Key_F8 && ctrl && (tecla->modifiers() & Qt::ShiftModifier) && !FNome.isEmpty()) {
        const int r = Avisar("Ajuste de Tela. \r\nO que deseja fazer?", "&Salvar;Restaurar;Cancelar");
        if (r == 1) {
            SalvarTela();
        }
        else if (r == 2) {
            RestaurarPadrao();
        }
        return true;
    }
    if (k == Qt::Key_Space) {
        if (FMulti) {
            MarcarAtual();
        }
        else {
            Confirmar();
        }
        return true;
    }
    // "+" marks all rows, "-" clears all and "*" inverts each; with single choice the key is just
    // consumed.
    const char simbolo = k == Qt::Key_Plus ? '+' : k == Qt::Key_Minus ? '-' : k == Qt::Key_Asterisk ? '*' : '\0';
    if (simbolo != '\0') {
        if (FMulti) {
            for (int i = 0; i < FDados.size(); ++i) {
                Marcar(i, simbolo == '+' ? true : simbolo == '-' ? false : !FDados[i].Marcada);
            }
        }
        return true;
    }
    // Up on the first row wraps to the last, and Down on the last wraps to the first; rows are
    // proxy rows.
    if (k == Qt::Key_Up && atual == 0 && FFiltro->rowCount() > 0) {
        FGrade->setCurrentIndex(FFiltro->index(FFiltro->rowCount() - 1, 1));
        return true;
    }
    if (k == Qt::Key_Down && atual == FFiltro->rowCount() - 1 && FFiltro->rowCount() > 0) {
        FGrade->setCurrentIndex(FFiltro->index(0, 1));
        return true;
    }
    if (k == Qt::Key_Backspace) {
        // Removes the last character, and nothing when the text is empty.
        FPesquisa->setText(FPesquisa->text().chopped(std::min<qsizetype>(1, FPesquisa->text().size())));
        Filtrar();
        return true;
    }
    // A single letter or digit without Ctrl is appended in the uppercase form from the table, then
    // the grid is refiltered.
    if (!ctrl && texto.size() == 1 && texto[0].isLetterOrNumber()) {
        QString t = texto;
        const qsizetype i = kMinusculas.indexOf(t[0]);
        if (i >= 0) {
            t[0] = kMaiusculas[i];
        }
        FPesquisa->setText(FPesquisa->text() + t);
        Filtrar();
        return true;
    }
    return TkoJanelaPicker::eventFilter(objeto, evento);
}

} // namespace tecoro
