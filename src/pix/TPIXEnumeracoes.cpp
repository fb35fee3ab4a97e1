/*
 * Gives each enumeration its texts in declaration order, index 0 being the empty text of the none
 * value. Each table has one text per enumerator, except TPIXNaturezaDevolucao, whose last
 * enumerator, ndOUTRA, has no text.
 */
#include "pix/TPIXEnumeracoes.h"

namespace tecoro {

const TTextosEnum<TPIXStatusCobranca, 5> kTextosStatusCobranca{
    {"", "ATIVA", "CONCLUIDA", "REMOVIDA_PELO_USUARIO_RECEBEDOR", "REMOVIDA_PELO_PSP"}};
const TTextosEnum<TPIXStatusDevolucao, 4> kTextosStatusDevolucao{
    {"", "EM_PROCESSAMENTO", "DEVOLVIDO", "NAO_REALIZADO"}};
const TTextosEnum<TPIXNaturezaDevolucao, 6> kTextosNaturezaDevolucao{
    {"", "ORIGINAL", "RETIRADA", "MED_OPERACIONAL", "MED_FRAUDE", "MED_PIX_AUTOMATICO"}};
const TTextosEnum<TPIXModalidadeAgente, 4> kTextosModalidadeAgente{{"", "AGTEC", "AGTOT", "AGPSS"}};
const TTextosEnum<TPIXTipoCobranca, 3> kTextosTipoCobranca{{"", "cob", "cobv"}};

} // namespace tecoro
