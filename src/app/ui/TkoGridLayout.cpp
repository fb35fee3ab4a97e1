#include "app/ui/TkoGridLayout.h"

#include <QFile>
#include <QHeaderView>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>

namespace tecoro {

namespace {

const QByteArray kCabecalho = "TecoroGrid 1";
// The widest amount the grid shows whole (larger ones are elided, whole in the tooltip) and the highest row
// number the view reaches in a busy day.
const QString kMaiorValor = QStringLiteral("999.999,99");
const QString kMaiorLinha = QStringLiteral("999");
const QString kMaiorDataHora = QStringLiteral("30/12/2026 23:59:59");
// Room left over beside the text, so a bolder fallback font still fits.
constexpr int kFolgaTexto = 4;

// The width the header's style asks for a section showing texto.
int LarguraDoCabecalho(const QHeaderView& cabecalho, const QString& texto)
{
    QStyleOptionHeader opcao;
    opcao.initFrom(&cabecalho);
    opcao.orientation = cabecalho.orientation();
    opcao.text = texto;
    const QFontMetrics fm(cabecalho.font());
    const QSize conteudo(fm.horizontalAdvance(texto), fm.height());
    return cabecalho.style()->sizeFromContents(QStyle::CT_HeaderSection, &opcao, conteudo, &cabecalho).width();
}

} // namespace

QString MaiorValorGrid()
{
    return kMaiorValor;
}

QString MaiorDataHoraGrid()
{
    return kMaiorDataHora;
}

void AjustarLargurasGrid(QTableView& grid, std::initializer_list<TkoColunaAjustada> colunas, int colunaFolga)
{
    const QFontMetrics fm(grid.font());
    // An item view draws its text inside the focus margin plus one pixel on each side, and the grid line
    // takes one more pixel of the column.
    const int margem = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
    QHeaderView& linhas = *grid.verticalHeader();
    const int linhasAntes = linhas.minimumWidth() > 0 ? linhas.minimumWidth() : linhas.sizeHint().width();
    // The room the grid has to the right of its last column, keeping space for the vertical scroll bar that a
    // long day brings.
    int ocupado = linhasAntes;
    for (int i = 0; i < grid.horizontalHeader()->count(); ++i) {
        ocupado += grid.columnWidth(i);
    }
    const int util = grid.width() - 2 * grid.frameWidth() -
                     grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid.verticalScrollBar());
    const int livre = std::max(0, util - ocupado);

    int ganho = 0;
    auto caber = [&](int coluna, const QStringList& textos) {
        const int antes = grid.columnWidth(coluna);
        int largura = antes;
        for (const auto& texto : textos) {
            largura = std::max(largura, fm.horizontalAdvance(texto) + margem + kFolgaTexto);
        }
        grid.setColumnWidth(coluna, largura);
        ganho += largura - antes;
    };
    for (const auto& c : colunas) {
        caber(c.Coluna, c.Textos);
    }
    const int cabecalho = std::max(linhasAntes, LarguraDoCabecalho(linhas, kMaiorLinha) + kFolgaTexto);
    ganho += cabecalho - linhasAntes;
    linhas.setFixedWidth(cabecalho);
    // The free room goes first; only what it cannot hold is taken from the column that can spare it.
    const int tirar = std::max(0, ganho - livre);
    grid.setColumnWidth(colunaFolga, std::max(grid.columnWidth(colunaFolga) - tirar, 40));
}

bool GravarLayoutGrid(const QTableView& grid, const QString& arquivo)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    f.write(kCabecalho + "\r\n");
    f.write(grid.horizontalHeader()->saveState().toBase64() + "\r\n");
    return f.commit();
}

bool LerLayoutGrid(QTableView& grid, const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    if (f.readLine().trimmed() != kCabecalho) {
        return false;
    }
    const QByteArray estado = QByteArray::fromBase64(f.readLine().trimmed());
    return !estado.isEmpty() && grid.horizontalHeader()->restoreState(estado);
}

} // namespace tecoro
