// Saving and restoring a grid's column layout (which columns, order, widths) in a small text file.
#pragma once

#include <QString>

class QTableView;

namespace tecoro {

// Writes the layout to arquivo, replacing it. False when the file cannot be written.
bool GravarLayoutGrid(const QTableView& grid, const QString& arquivo);
// Applies the layout saved in arquivo; a missing, foreign or damaged file leaves the grid as it is (false).
bool LerLayoutGrid(QTableView& grid, const QString& arquivo);

// Widens the column colunaValor to hold the amount "99.999,99", the column colunaDataHora (when not negative)
// to hold a full date and time, and the row header to hold three-digit row numbers at the grid's fonts, taking
// the width they gain from the column colunaFolga, so the grid's total width stays as laid out. Call after the
// columns have their designed widths.
void AjustarLargurasGrid(QTableView& grid, int colunaValor, int colunaFolga, int colunaDataHora = -1);

} // namespace tecoro
