/*
 * Serves GET /v1/demonstracoes: a paged JSON list of demonstration charges created between inicio
 * and fim. The handler checks the token and paging parameters, converts both RFC 3339 texts to
 * epoch seconds through SQLite, and then, under the shared mutex, counts the charges in the period
 * and selects one page. Each charge's situation is worked out in SQL from its paid, cancelled and
 * expiry columns. The answer echoes the parameters with page totals next to the rows.
 */
#include "TListagemDemonstracao.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>

namespace tecoro::demo {

namespace {

using Json = nlohmann::ordered_json;

// Page size when itensPorPagina is absent; the upper limit applies when it is given.
constexpr long long kItensPadrao = 100;
constexpr long long kMaximoItens = 1000;

void Recusar(httplib::Response& res, int status, const std::string& mensagem)
{
    res.status = status;
    res.set_content(mensagem, "text/plain; charset=utf-8");
}

// The instant an RFC 3339 text names, in seconds since the epoch; a text without a zone is the service's local
// time, as the charges' creation is stored. Nothing for a text that is not a date and time.
std::optional<long long> Instante(sqlite3* db, const std::string& texto)
{
    // Group 1 is the optional fraction and group 2 the optional zone. "2025-01-02 10:00:00" has no
    // zone and is read as local time.
    static const std::regex forma(R"(\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}:\d{2}(\.\d{1,9})?(Z|z|[+-]\d{2}:\d{2})?)");
    std::smatch m;
    if (!std::regex_match(texto, m, forma)) {
        return std::nullopt;
    }
    std::string data = texto;
    // A lowercase zone letter is turned into uppercase before the text is handed to SQLite.
    if (data.back() == 'z') {
        data.back() = 'Z';
    }
    // The 'utc' modifier converts a local time to UTC, matching how the charges' creation time is
    // stored. A text with a zone is already an absolute instant.
    const bool local = !m[2].matched;
    sqlite3_stmt* stmt = nullptr;
    const char* sql =
        local ? "SELECT CAST(strftime('%s', ?, 'utc') AS INTEGER)" : "SELECT CAST(strftime('%s', ?) AS INTEGER)";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    sqlite3_bind_text(stmt, 1, data.c_str(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    std::optional<long long> r;
    // strftime yields NULL for a text it cannot read as a date, which gives nothing here.
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
        r = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return r;
}

// A whole number of the query within [minimo, maximo], padrao when absent; nothing when present and not so.
std::optional<long long> Numero(const httplib::Request& req, const char* nome, long long padrao, long long minimo,
                                long long maximo)
{
    if (!req.has_param(nome)) {
        return padrao;
    }
    const std::string texto = req.get_param_value(nome);
    // At most 9 digits means stoll cannot overflow. Signs, spaces and an empty value are refused
    // before conversion.
    if (texto.empty() || texto.size() > 9 || texto.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const long long n = std::stoll(texto);
    if (n < minimo || n > maximo) {
        return std::nullopt;
    }
    return n;
}

void Listar(const TAcessoListagem& a, const httplib::Request& req, httplib::Response& res)
{
    if (!a.TokenValido(req)) {
        Recusar(res, 401, "Token de acesso ausente ou vencido.");
        return;
    }
    // Pages count from 0.
    const auto pagina = Numero(req, "paginacao.paginaAtual", 0, 0, 999999999);
    const auto itens = Numero(req, "paginacao.itensPorPagina", kItensPadrao, 1, kMaximoItens);
    if (!pagina || !itens) {
        Recusar(res, 400, "paginacao inválida: paginaAtual a partir de 0, itensPorPagina de 1 a 1000.");
        return;
    }
    const std::string textoInicio = req.get_param_value("inicio"), textoFim = req.get_param_value("fim");
    // The lock is taken before Instante because it runs statements on the shared connection.
    std::lock_guard l(*a.Mutex);
    const auto inicio = Instante(a.Db, textoInicio), fim = Instante(a.Db, textoFim);
    // A missing inicio or fim fails to parse, and so does a reversed range. Equal instants are
    // allowed.
    if (!inicio || !fim || *fim < *inicio) {
        Recusar(res, 400, "Informe inicio e fim (RFC 3339), com fim depois de inicio.");
        return;
    }
    // The creation is stored as the service's local time: compared as an instant.
    const char* const periodo = "CAST(strftime('%s', criada, 'utc') AS INTEGER) BETWEEN ?1 AND ?2";
    sqlite3_stmt* stmt = nullptr;
    const std::string contar = std::string("SELECT count(*) FROM cobrancas WHERE ") + periodo;
    long long total = 0;
    // If the count cannot be prepared, total stays 0. The listing query below still runs and
    // reports its own failure.
    if (sqlite3_prepare_v2(a.Db, contar.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(stmt, 1, *inicio);
        sqlite3_bind_int64(stmt, 2, *fim);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            total = sqlite3_column_int64(stmt, 0);
        }
    }
    sqlite3_finalize(stmt);
    // The CASE order gives paid precedence over cancelled, and cancelled over expired. A charge is
    // expired once the current seconds (?3) reach expira.
    const std::string sql =
        std::string("SELECT txid, valor, comentario, criada, datapaga, CASE WHEN datapaga IS NOT NULL THEN 'paga' "
                    "WHEN cancelada IS NOT NULL THEN 'cancelada' WHEN expira IS NOT NULL AND ?3 >= expira THEN "
                    "'expirada' ELSE 'pendente' END FROM cobrancas WHERE ") +
        periodo + " ORDER BY criada, txid LIMIT ?4 OFFSET ?5";
    if (sqlite3_prepare_v2(a.Db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        Recusar(res, 500, std::string("Falha ao listar as cobranças: ") + sqlite3_errmsg(a.Db));
        return;
    }
    sqlite3_bind_int64(stmt, 1, *inicio);
    sqlite3_bind_int64(stmt, 2, *fim);
    sqlite3_bind_int64(stmt, 3, a.AgoraSegundos());
    sqlite3_bind_int64(stmt, 4, *itens);
    // The offset is page times size. The largest page (999999999) times 1000 still fits in 64
    // bits.
    sqlite3_bind_int64(stmt, 5, *pagina * *itens);
    auto texto = [stmt](int i) {
        const auto* p = sqlite3_column_text(stmt, i);
        return std::string(p ? reinterpret_cast<const char*>(p) : "");
    };
    Json dados = Json::array();
    int passo = SQLITE_ROW;
    while ((passo = sqlite3_step(stmt)) == SQLITE_ROW) {
        Json c;
        c["txid"] = texto(0);
        // The stored amount text is parsed so it appears as a JSON number. Text that does not
        // parse becomes a discarded value.
        c["valor"] = Json::parse(texto(1), nullptr, false);
        c["comentario"] = texto(2);
        c["criada"] = texto(3);
        c["datapaga"] = sqlite3_column_type(stmt, 4) == SQLITE_NULL ? Json(nullptr) : Json(texto(4));
        c["situacao"] = texto(5);
        dados.push_back(std::move(c));
    }
    sqlite3_finalize(stmt);
    // The loop also ends on an error, so anything other than SQLITE_DONE means the page is
    // incomplete.
    if (passo != SQLITE_DONE) {
        Recusar(res, 500, std::string("Falha ao listar as cobranças: ") + sqlite3_errmsg(a.Db));
        return;
    }
    const Json parametros{{"inicio", textoInicio},
                          {"fim", textoFim},
                          {"paginacao",
                           {{"paginaAtual", *pagina},
                            {"itensPorPagina", *itens},
                            {"quantidadeDePaginas", (total + *itens - 1) / *itens},
                            {"quantidadeTotalDeItens", total}}}};
    res.status = 200;
    res.set_content(
        Json{{"parametros", parametros}, {"dados", dados}}.dump(-1, ' ', false, Json::error_handler_t::replace),
        "application/json; charset=utf-8");
}

} // namespace

void RegistrarRotaListagem(httplib::Server& servidor, TAcessoListagem acesso)
{
    // The access struct is moved into the handler, which keeps it for the server's life.
    servidor.Get("/v1/demonstracoes",
                 [a = std::move(acesso)](const httplib::Request& req, httplib::Response& res) { Listar(a, req, res); });
}

} // namespace tecoro::demo
