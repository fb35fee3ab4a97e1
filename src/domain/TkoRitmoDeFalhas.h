// Paces an operation retried while it keeps failing (the main window's refresh from a damaged or locked
// store): a pause that doubles after every failure, and a say on when the operator is told. Not thread-safe.
#pragma once

#include "domain/TDataHora.h"

namespace tecoro {

class TkoRitmoDeFalhas
{
public:
    static constexpr TDataHora::Duracao kPrimeiraPausa{250};
    static constexpr TDataHora::Duracao kMaiorPausa{30000};
    static constexpr TDataHora::Duracao kIntervaloDeAviso{60000};

    // False while the pause after the last failure lasts.
    bool PodeTentar(TDataHora agora) const { return !FFalhando || agora >= FProximaTentativa; }
    // Records a failure at agora and doubles the pause (from kPrimeiraPausa up to kMaiorPausa). True when the
    // operator should be told: at the first failure after a success, then at most once every
    // kIntervaloDeAviso while the failures go on.
    bool Falhou(TDataHora agora);
    // A success: the next failure is told at once and retried after the first pause again.
    void Funcionou() { FFalhando = false; }
    bool Falhando() const { return FFalhando; }

private:
    bool FFalhando = false;
    TDataHora::Duracao FPausa{0};
    TDataHora FProximaTentativa;
    TDataHora FUltimoAviso;
};

} // namespace tecoro
