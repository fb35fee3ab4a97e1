// What the demonstration account received, as the PIX API lists it, and the payment of a static (contingency) QR.
// GET "/v1/pix?inicio=...&fim=...&paginacao.paginaAtual=N&paginacao.itensPorPagina=M" (token) answers every
// payment of the period, oldest first: the paid demonstration charges and the static QR payments, each with its
// refunds, in the shape of GET "/pix" ({"parametros":{...,"paginacao":{...}},"pix":[...]}). POST
// "/v1/demonstracao/estatico" {"brcode": "..."} (no token: the payer's page) pays a static BR Code once: its amount
// (tag 54) and its reference (tag 62/05, listed as the payment's txid); a code whose CRC fails, without an amount
// or a reference, or already paid is refused. "/demonstracao/contingencia" is the page that does it.
#pragma once

#include "TDevolucoesDemonstracao.h"

#include <httplib.h>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace tecoro::demo {

// Creates the static payments table when missing; throws std::runtime_error naming the failure.
void PrepararPixDemonstracao(sqlite3* db);
void RegistrarRotasPix(httplib::Server& servidor, TAcessoDevolucoes acesso);

// The amount ("12.34") and reference of a static BR Code whose CRC checks; nothing otherwise.
struct TBRCodeEstatico
{
    std::string Valor, Referencia, Chave;
};
std::optional<TBRCodeEstatico> LerBRCodeEstatico(const std::string& brcode);

} // namespace tecoro::demo
