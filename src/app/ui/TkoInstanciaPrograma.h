// The one Tecoro of the user's session: a second start brings the running window forward, says so and ends.
// Window thread only (the request of a later start arrives on a background thread and is handed over).
#pragma once

#include "platform/TkoInstanciaUnica.h"

#include <QPointer>
#include <QWidget>

#include <string>

namespace tecoro {

class TkoInstanciaPrograma
{
public:
    explicit TkoInstanciaPrograma(std::string nome = "TecoroKO");
    // True for the first start (or when the name cannot be taken at all). False when another start runs: it was
    // asked to come forward and the operator was told so.
    bool Registrar();
    // The window a later start brings forward.
    void DefinirJanela(QWidget* janela) { FJanela = janela; }

private:
    plataforma::TkoInstanciaUnica FInstancia;
    QPointer<QWidget> FJanela;
};

// Restores the window if minimised, raises it and gives it the focus.
void TrazerParaFrente(QWidget* janela);

} // namespace tecoro
