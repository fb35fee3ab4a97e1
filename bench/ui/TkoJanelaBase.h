// The baseline window of the start-up measures: a plain Qt Widgets window holding the kinds of widgets the main
// window holds, as a Qt program with nothing of its own would build them: a menu bar, a 200 × 8 table, labels,
// boxes and buttons in two fonts and a 300 × 300 image, all on the first frame. With fontesDaJanela the same
// widgets show their text in the sizes and weights the main window uses for their kind, made as the main window
// makes them (the same ten font engines, where the plain window loads four), so a comparison with it leaves out
// what the look itself costs.
#pragma once

#include <QMainWindow>

#include <memory>

namespace tecoro::medida {

std::unique_ptr<QMainWindow> CriarJanelaBase(bool fontesDaJanela = false);

} // namespace tecoro::medida
