// The baseline window of the start-up measures: a plain Qt Widgets window holding the kinds of widgets the main
// window holds, as a Qt program with nothing of its own would build them: a menu bar, a 200 × 8 table, labels,
// boxes and buttons in two fonts and a 300 × 300 image, all on the first frame.
#pragma once

#include <QMainWindow>

#include <memory>

namespace tecoro::medida {

std::unique_ptr<QMainWindow> CriarJanelaBase();

} // namespace tecoro::medida
