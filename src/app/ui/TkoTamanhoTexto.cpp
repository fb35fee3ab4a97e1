#include "app/ui/TkoTamanhoTexto.h"

#include "storage/TkoConfig.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>

namespace tecoro {

double FatorTamanhoTexto()
{
    const int percentual = std::clamp(LerConfigInteiro(config::wTamanhoTexto), 100, 200);
    return percentual / 100.0;
}

void AplicarTamanhoTexto()
{
    const double fator = FatorTamanhoTexto();
    if (fator != 1.0 && qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
        // Everything grows together, so no text is cut by the fixed layout of the windows.
        qputenv("QT_SCALE_FACTOR", QByteArray::number(fator, 'f', 2));
    }
}

} // namespace tecoro
