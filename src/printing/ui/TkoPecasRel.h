// What the A4 lists (charges and reconciliation) are both built from: an element at its place, the page's top
// band and its page-number footer, and a field of their CSV export.
#pragma once

#include "printing/ui/TkoRelatorio.h"

#include <string>
#include <vector>

namespace tecoro {

// An element of that kind at (esquerda, topo), largura wide (report units); tamanho in points, 0 the report's.
TkoElementoRel Elemento(TkoTipoElemento tipo, double esquerda, double topo, double largura, double tamanho = 0);

// The page's top: the logo at the left, the title and the period centred (the period at topoPeriodo, in points
// tamanhoPeriodo), the print date and time at the right; in that order.
std::vector<TkoElementoRel> TopoDaPagina(const QImage& logo, const QString& titulo, const QString& periodo,
                                         double topoPeriodo, double tamanhoPeriodo);

// The page footer: "Página: n de m" at the right.
TkoBandaRel RodapeDePaginas();

// A field of a CSV line separated by ";": quoted when it holds ";", a quote or a line break. livre marks text
// a person typed, which could start a spreadsheet formula: an apostrophe then keeps it plain text.
std::string CampoCSV(std::string texto, bool livre = true);

} // namespace tecoro
