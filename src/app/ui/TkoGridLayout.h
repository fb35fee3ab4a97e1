// Saving and restoring a grid's column layout (which columns, order, widths) in a small text file.
#pragma once

#include <QString>

class QTableView;

namespace tecoro {

// Writes the layout to arquivo, replacing it. False when the file cannot be written.
bool GravarLayoutGrid(const QTableView& grid, const QString& arquivo);
// Applies the layout saved in arquivo; a missing, foreign or damaged file leaves the grid as it is (false).
bool LerLayoutGrid(QTableView& grid, const QString& arquivo);

} // namespace tecoro
