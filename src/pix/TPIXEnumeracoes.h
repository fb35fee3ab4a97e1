// The PIX API's enumerated values and the texts they are written as (empty text for the "none" value).
#pragma once

#include "pix/TPIXSchema.h"

namespace tecoro {

enum class TPIXStatusCobranca {
    stcNENHUM,
    stcATIVA,
    stcCONCLUIDA,
    stcREMOVIDA_PELO_USUARIO_RECEBEDOR,
    stcREMOVIDA_PELO_PSP
};
enum class TPIXStatusDevolucao { stdNENHUM, stdEM_PROCESSAMENTO, stdDEVOLVIDO, stdNAO_REALIZADO };
// ndOUTRA: a nature this build does not know, kept as its text (TPIXDevolucaoSolicitada::naturezaOutra).
enum class TPIXNaturezaDevolucao {
    ndNENHUMA,
    ndORIGINAL,
    ndRETIRADA,
    ndMED_OPERACIONAL,
    ndMED_FRAUDE,
    ndMED_PIX_AUTOMATICO,
    ndOUTRA
};
enum class TPIXModalidadeAgente { maNENHUM, maAGTEC, maAGTOT, maAGPSS };
enum class TPIXTipoCobranca { tcoNenhuma, tcoCob, tcoCobV };

extern const TTextosEnum<TPIXStatusCobranca, 5> kTextosStatusCobranca;
extern const TTextosEnum<TPIXStatusDevolucao, 4> kTextosStatusDevolucao;
extern const TTextosEnum<TPIXNaturezaDevolucao, 6> kTextosNaturezaDevolucao;
extern const TTextosEnum<TPIXModalidadeAgente, 4> kTextosModalidadeAgente;
extern const TTextosEnum<TPIXTipoCobranca, 3> kTextosTipoCobranca;

} // namespace tecoro
