#include "app/ui/TkoInstanciaPrograma.h"

#include "domain/TkoAvisos.h"

#include <QApplication>
#include <QMetaObject>

namespace tecoro {

TkoInstanciaPrograma::TkoInstanciaPrograma(std::string nome) : FInstancia(std::move(nome)) {}

bool TkoInstanciaPrograma::Registrar()
{
    const auto resultado = FInstancia.Registrar([this] {
        // On the guard's own thread: the window's thread does the work.
        QMetaObject::invokeMethod(qApp, [this] { TrazerParaFrente(FJanela); });
    });
    if (resultado != plataforma::TkoInstanciaUnica::TResultado::JaExiste) {
        return true;
    }
    // Closes by itself: the operator is already looking at the running window.
    Avisar("O Tecoro já está aberto neste computador: a janela dele foi trazida para a frente.", "&OK", "Timer=6");
    return false;
}

void TrazerParaFrente(QWidget* janela)
{
    if (janela == nullptr) {
        return;
    }
    janela->setWindowState((janela->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    janela->showNormal();
    janela->raise();
    janela->activateWindow();
}

} // namespace tecoro
