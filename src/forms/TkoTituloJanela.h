// Title-bar text of the program's windows: the program's name, then what the screen is for.
#pragma once

#include <QString>

namespace tecoro {

inline QString TituloJanela(const QString& finalidade)
{
    return finalidade.trimmed().isEmpty() ? QStringLiteral("Tecoro") : QStringLiteral("Tecoro — ") + finalidade;
}

} // namespace tecoro
