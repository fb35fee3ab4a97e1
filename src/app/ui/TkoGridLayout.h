// Saving and restoring a grid's column layout (which columns, order, widths) in a small text file.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

class QTableView;

namespace tecoro {

// Writes the layout to arquivo, replacing it. False when the file cannot be written.
bool GravarLayoutGrid(const QTableView& grid, const QString& arquivo);
// Applies the layout saved in arquivo; a missing, foreign or damaged file leaves the grid as it is (false).
bool LerLayoutGrid(QTableView& grid, const QString& arquivo);

// A column and the texts it must show whole (the widest of them decides).
struct TkoColunaAjustada
{
    int Coluna;
    QStringList Textos;
};
// The widest texts of the usual columns: the amount "999.999,99" and a full date and time.
QString MaiorValorGrid();
QString MaiorDataHoraGrid();

// Widens each column to hold each of its texts, and the row header to hold three-digit row numbers, at the grid's
// fonts. The width they gain comes from the grid's free room to the right of its last column (less a vertical
// scroll bar) and, once that is used up, from the column colunaFolga, so the columns never run past the grid.
// Call after the grid has its size and the columns their designed widths.
void AjustarLargurasGrid(QTableView& grid, std::initializer_list<TkoColunaAjustada> colunas, int colunaFolga);

} // namespace tecoro
