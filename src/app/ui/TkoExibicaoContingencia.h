// How the main window shows a contingency charge (a static QR made while the bank could not be reached).
#pragma once

#include <QColor>

namespace tecoro {

// The banner and the grid's tip while the bank has not answered for it.
inline constexpr const char* kTextoContingenciaAguardando = "Contingência — aguardando o banco";

// Light blue: payable like a pending charge's yellow, but apart from it.
inline QColor CorDaContingencia()
{
    return {170, 210, 245};
}

} // namespace tecoro
