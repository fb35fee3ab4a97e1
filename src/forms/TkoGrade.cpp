/*
 * Sizes a grid's columns from the text its model shows and moves the current cell to the first
 * row.
 */
#include "forms/TkoGrade.h"

#include <QHeaderView>
#include <QTableView>

namespace tecoro {

void AjustarColunas(QTableView* grade)
{
    QAbstractItemModel* modelo = grade->model();
    if (modelo == nullptr) {
        return;
    }
    // Updates are held off so the view repaints once, after every width has been set.
    grade->setUpdatesEnabled(false);
    const QFontMetrics fonte = grade->fontMetrics();
    const QFontMetrics fonteTitulo = grade->horizontalHeader()->fontMetrics();
    for (int c = 0; c < modelo->columnCount(); ++c) {
        const QString titulo = modelo->headerData(c, Qt::Horizontal).toString();
        int largura = fonte.horizontalAdvance(titulo);
        for (int r = 0; r < modelo->rowCount(); ++r) {
            largura = std::max(largura, fonte.horizontalAdvance(modelo->index(r, c).data().toString()));
        }
        largura += 4;
        // The title is measured again in the header's own font; e.g. a 40-pixel title and a widest
        // cell of 60 pixels give max(64, 44) = 64.
        largura = std::max(largura, fonteTitulo.horizontalAdvance(titulo) + 4);
        grade->setColumnWidth(c, largura);
    }
    if (modelo->rowCount() > 0) {
        // Row 0 becomes current and the current column is kept, falling back to column 0 when no
        // cell is current.
        grade->setCurrentIndex(modelo->index(0, std::max(grade->currentIndex().column(), 0)));
    }
    grade->setUpdatesEnabled(true);
}

} // namespace tecoro
