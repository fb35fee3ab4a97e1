// The main window's look, shared by the files that build and show it: its colours, one font object per size and
// weight, and the labels and panels its parts are made of. Window thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace tecoro::aparencia {

inline const QColor kAmarelo(245, 230, 99);
inline const QColor kVerde(131, 216, 188);
inline const QColor kVermelho(255, 112, 112);
inline const QColor kCinza(200, 200, 200); // a charge the PSP has not confirmed yet
inline const QColor kAzulCobranca(5, 3, 52);
inline const QColor kCinzaQR(102, 102, 102);
inline const QColor kMarinho(0, 0, 128);

// The window's font at this pixel size and weight: the same object for every widget that shows it.
const QFont& Verdana(int pixels, bool negrito = false);
// A label of the given text, geometry, size and colour.
QLabel* Rotulo(QWidget* pai, const QString& texto, const QRect& geo, int pixels, const QColor& cor,
               bool negrito = false);
// A frame filled with the colour.
QFrame* Painel(QWidget* pai, const QRect& geo, const QColor& fundo);
// The picture drawn at build time under that name (a name ending in "@2x" is for a high-density screen, its
// pixel ratio 2); null when it is missing or damaged.
QImage Figura(const QString& nome);

} // namespace tecoro::aparencia
