/*
 * Serves refunds of paid demonstration charges over HTTP, backed by a SQLite table keyed by (txid,
 * id). The PUT handler checks the token and the body, then, holding the shared mutex, finds the
 * charge, requires it to be paid, rejects a repeated id, and makes sure the new refund plus the
 * earlier ones stays within the paid amount before inserting. The GET handler returns one stored
 * refund in the same JSON shape. PrepararDevolucoes must create the table before any route is
 * used. RegistrarRotasDevolucao wraps both handlers so an exception becomes a 500.
 */
#include "TDevolucoesDemonstracao.h"

#include "TUtilDemonstracao.h"

#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>

namespace tecoro::demo {

namespace {

using Json = nlohmann::ordered_json;

// A refund is answered as already settled, so solicitacao and liquidacao both carry the creation
// time. descricao is left out when empty.
Json Montar(const std::string& id, long long centavos, const std::string& descricao, const std::string& criada)
{
    Json j{{"id", id}, {"valor", Reais(centavos)}};
    if (!descricao.empty()) {
        j["descricao"] = descricao;
    }
    j["natureza"] = "ORIGINAL";
    j["status"] = "DEVOLVIDO";
    j["horario"] = {{"solicitacao", Horario(criada)}, {"liquidacao", Horario(criada)}};
    return j;
}

bool TxidValido(const std::string& txid)
{
    // 1 to 64 letters, digits or hyphens. The static regex is built once and shared by both
    // routes.
    static const std::regex kTxid("[A-Za-z0-9-]{1,64}");
    return std::regex_match(txid, kTxid);
}

bool IdValido(const std::string& id)
{
    static const std::regex kId("[A-Za-z0-9]{1,35}");
    return std::regex_match(id, kId);
}

void Devolver(const TAcessoDevolucoes& a, const httplib::Request& req, httplib::Response& res)
{
    if (!a.TokenValido(req)) {
        return Texto(res, 401, "Token de acesso ausente ou vencido.");
    }
    // Parsing with exceptions off turns malformed JSON into a discarded value, which fails the
    // object check and gets a 400.
    const auto corpo = Json::parse(req.body, nullptr, false);
    if (!corpo.is_object()) {
        return Texto(res, 400, "O corpo da requisição deve ser um objeto JSON.");
    }
    const std::string txid = corpo.value("txid", ""), id = corpo.value("id", ""), valor = corpo.value("valor", "");
    const std::string descricao = corpo.value("descricao", "");
    // Exactly two decimals with up to 10 integer digits: "10.00" passes, "10", "10.5" and "1e3" do
    // not. "0.00" passes here but fails the positive check below.
    static const std::regex kValor("[0-9]{1,10}\\.[0-9]{2}");
    if (!TxidValido(txid) || !IdValido(id)) {
        return Texto(res, 400, "txid ou id da devolução inválido.");
    }
    if (!std::regex_match(valor, kValor) || std::stod(valor) <= 0) {
        return Texto(res, 400, "valor inválido: informe o valor a devolver como 10.00.");
    }
    size_t caracteres = 0;
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "ç" (two bytes) counts
    // as one.
    for (unsigned char c : descricao) {
        caracteres += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    if (caracteres > 140) {
        return Texto(res, 400, "descricao inválida: use até 140 caracteres.");
    }
    // Rounding instead of truncating keeps "10.05" at 1005 cents even if 10.05*100 comes out
    // slightly below 1005.
    const long long pedido = std::llround(std::stod(valor) * 100);
    // The lock spans lookup, sum and insert, so two concurrent refunds cannot both pass the limit
    // check.
    std::lock_guard l(*a.Mutex);
    TSql cobranca(a.Db, "SELECT valor, datapaga FROM cobrancas WHERE txid = ?");
    cobranca.Texto(1, txid);
    if (!cobranca.Linha()) {
        return Texto(res, 404, "Cobrança não encontrada.");
    }
    // A NULL datapaga marks the charge unpaid.
    if (cobranca.Nula(1)) {
        return Texto(res, 409, "Só uma cobrança paga pode ser devolvida.");
    }
    // The charge's amount is stored as decimal text and converted to cents the same way as the
    // request.
    const long long pago = std::llround(std::stod(cobranca.Coluna(0)) * 100);
    TSql repetida(a.Db, "SELECT 1 FROM devolucoes WHERE txid = ? AND id = ?");
    repetida.Texto(1, txid).Texto(2, id);
    if (repetida.Linha()) {
        return Texto(res, 409, "Já existe uma devolução com este id para esta cobrança.");
    }
    // COALESCE turns the NULL sum of a charge with no refunds into 0.
    TSql soma(a.Db, "SELECT COALESCE(SUM(centavos), 0) FROM devolucoes WHERE txid = ?");
    soma.Texto(1, txid);
    soma.Linha();
    const long long devolvido = soma.Numero(0);
    // Example: paid 1000 cents, already refunded 600, asking 500 gives 1100 > 1000, so the answer
    // is 409 naming the 400 cents still refundable.
    if (devolvido + pedido > pago) {
        return Texto(res, 409,
                     "O valor excede o que ainda pode ser devolvido desta cobrança (" + Reais(pago - devolvido) + ").");
    }
    // One timestamp is both stored and returned, so a later GET shows the same horario.
    const std::string agora = a.Agora();
    TSql gravar(a.Db, "INSERT INTO devolucoes (txid, id, centavos, descricao, criada) VALUES (?, ?, ?, ?, ?)");
    gravar.Texto(1, txid).Texto(2, id).Inteiro(3, pedido).Texto(4, descricao).Texto(5, agora);
    gravar.Linha();
    Responder(res, 201, Montar(id, pedido, descricao, agora));
}

void Consultar(const TAcessoDevolucoes& a, const httplib::Request& req, httplib::Response& res)
{
    if (!a.TokenValido(req)) {
        return Texto(res, 401, "Token de acesso ausente ou vencido.");
    }
    // A missing parameter comes back empty and fails validation, giving 400 rather than 404.
    const std::string txid = req.get_param_value("txid"), id = req.get_param_value("id");
    if (!TxidValido(txid) || !IdValido(id)) {
        return Texto(res, 400, "txid ou id da devolução inválido.");
    }
    std::lock_guard l(*a.Mutex);
    TSql busca(a.Db, "SELECT centavos, descricao, criada FROM devolucoes WHERE txid = ? AND id = ?");
    busca.Texto(1, txid).Texto(2, id);
    if (!busca.Linha()) {
        return Texto(res, 404, "Devolução não encontrada.");
    }
    Responder(res, 200, Montar(id, busca.Numero(0), busca.Coluna(1), busca.Coluna(2)));
}

} // namespace

// IF NOT EXISTS lets this run on every start without touching existing refunds.
void PrepararDevolucoes(sqlite3* db)
{
    char* erro = nullptr;
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS devolucoes (txid TEXT NOT NULL, id TEXT NOT NULL, centavos INTEGER "
                     "NOT NULL, descricao TEXT NOT NULL, criada TEXT NOT NULL, PRIMARY KEY (txid, id))",
                     nullptr, nullptr, &erro) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it. A failure may leave erro null.
        const std::string texto = erro ? erro : "";
        sqlite3_free(erro);
        throw std::runtime_error("Não foi possível preparar a tabela de devoluções: " + texto);
    }
}

std::string TextoDevolvido(sqlite3* db, const std::string& txid)
{
    TSql soma(db, "SELECT COALESCE(SUM(centavos), 0) FROM devolucoes WHERE txid = ?");
    soma.Texto(1, txid);
    soma.Linha();
    // Nothing refunded yields an empty string rather than "0.00".
    return soma.Numero(0) > 0 ? Reais(soma.Numero(0)) : std::string();
}

void RegistrarRotasDevolucao(httplib::Server& s, TAcessoDevolucoes acesso)
{
    // Each handler keeps its own copy of the access struct. Any std::exception, such as a failing
    // query, is answered as a 500 instead of escaping into the server.
    auto tratar = [](auto funcao, TAcessoDevolucoes a) {
        return [funcao, a](const httplib::Request& req, httplib::Response& res) {
            try {
                funcao(a, req, res);
            }
            catch (const std::exception& e) {
                Texto(res, 500, std::string("Falha ao registrar a devolução: ") + e.what());
            }
        };
    };
    s.Put("/v1/devolucao", tratar(Devolver, acesso));
    s.Get("/v1/devolucao", tratar(Consultar, acesso));
}

} // namespace tecoro::demo
