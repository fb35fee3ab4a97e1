// Refunds of paid demonstration charges. PUT "/v1/devolucao" asks for one with {"txid","id","valor","descricao"}
// ("valor" as the PIX API writes it, "10.00"); GET "/v1/devolucao?txid=...&id=..." consults it. Both answer the
// refund as the PIX API does ({"id","valor","descricao","natureza","status","horario"}), made at once. An id is
// taken once per charge, and the refunds of a charge never pass its amount (409 with the reason).
#pragma once

#include <functional>
#include <httplib.h>
#include <mutex>
#include <sqlite3.h>
#include <string>

namespace tecoro::demo {

struct TAcessoDevolucoes
{
    sqlite3* Db = nullptr;
    std::mutex* Mutex = nullptr; // guards Db
    std::function<bool(const httplib::Request&)> TokenValido;
    std::function<std::string()> Agora; // "yyyy-mm-dd hh:nn:ss", local
};

// Creates the refunds table when missing; throws std::runtime_error naming the failure.
void PrepararDevolucoes(sqlite3* db);
void RegistrarRotasDevolucao(httplib::Server& servidor, TAcessoDevolucoes acesso);
// What has been refunded of txid, as the PIX API writes an amount ("15.00"), or empty for nothing. Call with the
// data's mutex held.
std::string TextoDevolvido(sqlite3* db, const std::string& txid);

} // namespace tecoro::demo
