// The filter of "Conciliação com o banco": the days, the payment method (blank: all) and the output.
#pragma once

#include "app/ui/TkoPerguntas.h"

#include <memory>
#include <string>

namespace tecoro {

class TFrmInspector;

struct TkoFiltroConciliacao
{
    TDataHora DataIni, DataFin; // whole days
    std::string CodMeio;
    std::string Tipo = "a4"; // "bobina", "a4" (the screen's preview) or "csv"
};

class TkoPerguntaConciliacao
{
public:
    TkoPerguntaConciliacao(QWidget* pai, const TkoOpcoes& meios, TDataHora hoje);
    ~TkoPerguntaConciliacao();
    // False when cancelled; otherwise filtro holds what was entered.
    bool Executar(TkoFiltroConciliacao& filtro);

private:
    std::unique_ptr<TFrmInspector> FInspector;
};

} // namespace tecoro
