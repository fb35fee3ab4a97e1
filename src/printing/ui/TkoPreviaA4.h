// The A4 preview window lives in a module loaded at its first use, so Qt's print support (the printer and its
// preview, a library with thousands of symbols to bind) is not loaded at every start of the program. The module
// sits beside the executable; the build puts it there.
#pragma once

#include <QPageSize>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QWidget;

namespace tecoro {

// What the preview shows: a document of pages on Papel, painted by Pintar on the device it is given (the
// preview's, or the printer's when the operator prints from it).
struct TkoPedidoPrevia
{
    QPageSize::PageSizeId Papel = QPageSize::A4;
    QString Titulo;       // the document's name for the printer
    QString TituloJanela; // the preview window's title
    double Zoom = 1.0;
    bool LarguraDaPagina = false; // opens with the page fitted to its width (Zoom unused)
    QWidget* Pai = nullptr;
    std::function<void(QPagedPaintDevice&)> Pintar;
};

// Shows the preview, modal, until the operator closes it.
using TkoMostrarPrevia = void (*)(const TkoPedidoPrevia&);

inline constexpr const char* kModuloPrevia = "tecoro-previa";
inline constexpr const char* kMostrarPrevia = "TecoroMostrarPrevia";

} // namespace tecoro
