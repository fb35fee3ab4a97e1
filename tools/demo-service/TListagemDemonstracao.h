// The listing of demonstration charges, like the PSPs' listing of "/cob": GET "/v1/demonstracoes" with the token
// header and the query "inicio" and "fim" (RFC 3339; without a zone, the service's local time) and optionally
// "paginacao.paginaAtual" (from 0) and "paginacao.itensPorPagina" (1 to 1000, default 100). It answers
// {"parametros":{"inicio","fim","paginacao":{"paginaAtual","itensPorPagina","quantidadeDePaginas",
// "quantidadeTotalDeItens"}},"dados":[charge...]}: the charges created in the period, oldest first, each as the
// consult of one charge writes it ({"txid","valor","comentario","criada","datapaga","situacao"}).
#pragma once

#include <functional>
#include <httplib.h>
#include <mutex>
#include <sqlite3.h>

namespace tecoro::demo {

struct TAcessoListagem
{
    sqlite3* Db = nullptr;
    std::mutex* Mutex = nullptr; // guards Db
    std::function<bool(const httplib::Request&)> TokenValido;
    std::function<long long()> AgoraSegundos; // the service's clock, seconds since the epoch
};

void RegistrarRotaListagem(httplib::Server& servidor, TAcessoListagem acesso);

} // namespace tecoro::demo
