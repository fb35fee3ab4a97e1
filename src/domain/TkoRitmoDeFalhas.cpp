/*
 * Each failure doubles the pause from 250 (500, 1000, ...) until it stays at 30000.
 */
#include "domain/TkoRitmoDeFalhas.h"

#include <algorithm>

namespace tecoro {

bool TkoRitmoDeFalhas::Falhou(TDataHora agora)
{
    bool avisar = false;
    if (!FFalhando) {
        FFalhando = true;
        FPausa = kPrimeiraPausa;
        avisar = true;
    }
    else {
        FPausa = std::min(FPausa * 2, kMaiorPausa);
        // Later failures warn only once kIntervaloDeAviso has passed since the last warning.
        avisar = agora - FUltimoAviso >= kIntervaloDeAviso;
    }
    if (avisar) {
        FUltimoAviso = agora;
    }
    FProximaTentativa = agora + FPausa;
    return avisar;
}

} // namespace tecoro
