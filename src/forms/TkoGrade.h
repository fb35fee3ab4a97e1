// Helpers for grids.
#pragma once

class QTableView;

namespace tecoro {

// Sizes every column to its widest display text or its title, plus 4 pixels, and returns to the first row.
void AjustarColunas(QTableView* grade);

} // namespace tecoro
