/*
 * Runs the demonstration PIX service. One object owns an HTTP or HTTPS server, an SQLite file and
 * the login tokens, all kept in TEstado, which the handlers reach through a raw pointer. The
 * constructor checks the options, opens and shapes the database, and builds the server with a
 * body-size gate that runs before routing. It registers its own routes and those of the refund,
 * listing and pix modules, which share one connection and one mutex. Callers then use Vincular to
 * bind, Servir to serve until stopped, and Parar, which the destructor also calls. A charge leaves
 * pending for paid or cancelled through a single guarded UPDATE whose outcome is read back with
 * Buscar.
 */
#include "TServicoDemonstracao.h"

#include "TDevolucoesDemonstracao.h"
#include "TLimiteTentativas.h"
#include "TListagemDemonstracao.h"
#include "TPixDemonstracao.h"
#include "TUtilDemonstracao.h"

#include <cctype>
#include <chrono>
#include <ctime>
#include <httplib.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <stdexcept>

namespace tecoro::demo {

namespace {

using Json = nlohmann::ordered_json;
using Relogio = std::chrono::steady_clock;

// Expiry runs on the steady clock, not on Opcoes.Relogio, so a test that sets the service's clock
// does not age tokens.
constexpr auto kValidadeToken = std::chrono::hours(1);
constexpr size_t kMaxTxid = 64;
constexpr size_t kMaxComentario = 500;
// 366 days in seconds, 31,622,400: the longest expiracao a charge may ask for.
constexpr long long kMaxExpiracao = 366LL * 24 * 3600;

// Renders a moment in the machine's local zone; since every field is zero-padded and runs from the
// year down, the stored texts sort in time order.
std::string TextoData(std::chrono::system_clock::time_point quando)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(quando);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

// 24 random bytes from OpenSSL become 48 lowercase hex characters, high half first (0xA7 gives
// "a7"). A failing random source throws rather than issuing a token.
std::string NovoToken()
{
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        throw std::runtime_error("sem fonte de números aleatórios");
    }
    static const char* kHex = "0123456789abcdef";
    std::string t;
    for (unsigned char b : bytes) {
        t += kHex[b >> 4];
        t += kHex[b & 15];
    }
    return t;
}

// Accepts 1 to 64 letters, digits or hyphens: "abc-1" passes, while "abc_1" and the empty text do
// not.
bool TxidValido(const std::string& txid)
{
    if (txid.empty() || txid.size() > kMaxTxid) {
        return false;
    }
    for (unsigned char c : txid) {
        if (!std::isalnum(c) && c != '-') {
            return false;
        }
    }
    return true;
}

// Refuses a request whose body is not read, and ends the connection once the answer is out: left open, the
// refused body would be read as the next request, byte after byte into memory. The server library closes a
// connection whose answer reports a failure, so the answer's body is written in full and then reported so.
void RecusarEFechar(httplib::Response& res, int status, const std::string& mensagem)
{
    res.status = status;
    res.set_header("Connection", "close");
    res.set_content_provider(mensagem.size(), "text/plain; charset=utf-8",
                             [mensagem](size_t, size_t, httplib::DataSink& sink) {
                                 sink.write(mensagem.data(), mensagem.size());
                                 return false;
                             });
}

void JsonResposta(httplib::Response& res, int status, const Json& corpo)
{
    res.status = status;
    // The replace handler writes invalid UTF-8 from stored texts as the replacement character
    // instead of throwing while the answer is built.
    res.set_content(corpo.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

// A prepared statement freed on every path.
class TComando
{
public:
    TComando(sqlite3* db, const char* sql)
    {
        // A failed prepare throws with SQLite's message, so each object that exists holds a
        // prepared statement, and the destructor finalizes it on every exit path.
        if (sqlite3_prepare_v2(db, sql, -1, &FStmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("SQL: ") + sqlite3_errmsg(db));
        }
    }
    ~TComando() { sqlite3_finalize(FStmt); }
    TComando(const TComando&) = delete;
    TComando& operator=(const TComando&) = delete;
    TComando& Texto(int i, const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as AgoraTexto() can be
        // bound directly.
        sqlite3_bind_text(FStmt, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TComando& Inteiro(int i, long long v)
    {
        sqlite3_bind_int64(FStmt, i, v);
        return *this;
    }
    TComando& Nulo(int i)
    {
        sqlite3_bind_null(FStmt, i);
        return *this;
    }
    // Returns SQLite's code unchanged: SQLITE_ROW while rows remain, SQLITE_DONE when finished,
    // and anything else is a failure that callers report with sqlite3_errmsg.
    int Passo() { return sqlite3_step(FStmt); }
    long long ColunaInteiro(int i) const { return sqlite3_column_int64(FStmt, i); }
    std::string Coluna(int i) const
    {
        const auto* p = sqlite3_column_text(FStmt, i);
        // A NULL column reads as an empty string; Nula tells the two apart where it matters, as
        // for datapaga and expira.
        return p ? reinterpret_cast<const char*>(p) : "";
    }
    bool Nula(int i) const { return sqlite3_column_type(FStmt, i) == SQLITE_NULL; }

private:
    sqlite3_stmt* FStmt = nullptr;
};

} // namespace

bool EnderecoLocal(const std::string& endereco)
{
    return endereco.rfind("127.", 0) == 0 || endereco == "::1" || endereco == "localhost";
}

struct TServicoDemonstracao::TEstado
{
    TOpcoesServico Opcoes;
    std::unique_ptr<httplib::Server> Servidor;
    sqlite3* Db = nullptr;
    std::mutex Mutex; // guards Db and Tokens
    // Maps each issued token to its expiry on the steady clock.
    std::map<std::string, Relogio::time_point> Tokens;
    TLimiteTentativas Tentativas;

    // sqlite3_close accepts a null handle, so this also holds when the constructor threw before
    // opening.
    ~TEstado() { sqlite3_close(Db); }

    std::chrono::system_clock::time_point Agora() const
    {
        return Opcoes.Relogio ? Opcoes.Relogio() : std::chrono::system_clock::now();
    }
    long long AgoraSegundos() const
    {
        return std::chrono::duration_cast<std::chrono::seconds>(Agora().time_since_epoch()).count();
    }
    std::string AgoraTexto() const { return TextoData(Agora()); }

    bool TokenValido(const httplib::Request& req)
    {
        // Every check first erases the expired tokens under the mutex, so stale entries do not
        // pile up; an empty header never matches.
        const std::string token = req.get_header_value("token");
        std::lock_guard l(Mutex);
        const auto agora = Relogio::now();
        std::erase_if(Tokens, [&](const auto& t) { return t.second < agora; });
        return !token.empty() && Tokens.count(token) > 0;
    }

    void Autenticar(const httplib::Request& req, httplib::Response& res)
    {
        const auto agora = Agora();
        // Failures are counted under a key built from the remote address and the given email, and
        // checked before the credentials.
        const std::string chave = TLimiteTentativas::Chave(req.remote_addr, req.get_param_value("email"));
        // A waiting pair is not even checked, so guessing gains nothing from answering early.
        if (const long long espera = Tentativas.Espera(chave, agora); espera > 0) {
            res.set_header("Retry-After", std::to_string(espera));
            Texto(res, 429,
                  "Muitas tentativas de acesso com dados errados. Tente novamente em " + std::to_string(espera) +
                      (espera == 1 ? " segundo." : " segundos."));
            return;
        }
        // Email, password and key must all equal the fixed demonstration account; a mismatch is
        // reported to Falhou for this key, and a success calls Acertou.
        if (req.get_param_value("email") != kEmailDemonstracao || req.get_param_value("senha") != kSenhaDemonstracao ||
            req.get_param_value("chave") != kChaveDemonstracao) {
            Tentativas.Falhou(chave, agora);
            Texto(res, 401, "Conta de demonstração não reconhecida.");
            return;
        }
        Tentativas.Acertou(chave);
        std::string token = NovoToken();
        {
            std::lock_guard l(Mutex);
            // The token map is written under the mutex because TokenValido reads and erases it
            // from other request threads.
            Tokens[token] = Relogio::now() + kValidadeToken;
        }
        JsonResposta(res, 200,
                     Json{{"token", token},
                          {"expires_in", std::chrono::duration_cast<std::chrono::seconds>(kValidadeToken).count()}});
    }

    void Registrar(const httplib::Request& req, httplib::Response& res)
    {
        if (!TokenValido(req)) {
            Texto(res, 401, "Token de acesso ausente ou vencido.");
            return;
        }
        // Checks run in order, and the first failure answers 400: object body, txid, valor, then
        // the optional comentario and expiracao.
        const auto corpo = Json::parse(req.body, nullptr, false);
        if (!corpo.is_object()) {
            Texto(res, 400, "O corpo da requisição deve ser um objeto JSON.");
            return;
        }
        if (!corpo.contains("txid") || !corpo["txid"].is_string() || !TxidValido(corpo["txid"].get<std::string>())) {
            Texto(res, 400, "txid inválido: use de 1 a 64 letras, dígitos ou hífens.");
            return;
        }
        // valor is stored as its own JSON text, so 10.5 is kept as written and Buscar parses it
        // back to a number.
        if (!corpo.contains("valor") || !corpo["valor"].is_number() || corpo["valor"].get<double>() <= 0 ||
            corpo["valor"].get<double>() > 1e9) {
            Texto(res, 400, "valor inválido: informe um número maior que zero.");
            return;
        }
        std::string comentario;
        if (corpo.contains("comentario")) {
            // The limit applies to the string's byte length, so accented text reaches it with
            // fewer characters.
            if (!corpo["comentario"].is_string() || corpo["comentario"].get<std::string>().size() > kMaxComentario) {
                Texto(res, 400, "comentario inválido: use um texto de até 500 caracteres.");
                return;
            }
            comentario = corpo["comentario"].get<std::string>();
        }
        long long expiracao = 0;
        if (corpo.contains("expiracao")) {
            const auto& e = corpo["expiracao"];
            // Only a JSON integer from 1 to 31,622,400 is taken: 0 is refused, and so is 60.0,
            // which JSON parses as a float.
            if (!e.is_number_integer() || e.get<long long>() <= 0 || e.get<long long>() > kMaxExpiracao) {
                Texto(res, 400, "expiracao inválida: informe os segundos de validade da cobrança (até um ano).");
                return;
            }
            expiracao = e.get<long long>();
        }
        const std::string txid = corpo["txid"].get<std::string>();
        std::lock_guard l(Mutex);
        // INSERT OR IGNORE leaves an existing row untouched. With the mutex held, sqlite3_changes
        // reflects only this statement, so 0 means the txid was taken and the answer is 409.
        TComando cmd(Db, "INSERT OR IGNORE INTO cobrancas (txid, valor, comentario, criada, expira) "
                         "VALUES (?, ?, ?, ?, ?)");
        cmd.Texto(1, txid).Texto(2, corpo["valor"].dump()).Texto(3, comentario).Texto(4, AgoraTexto());
        if (expiracao > 0) {
            // Expiry is absolute: a charge created at second S with expiracao 600 expires at S +
            // 600; without expiracao the column stays NULL and the charge never expires.
            cmd.Inteiro(5, AgoraSegundos() + expiracao);
        }
        else {
            cmd.Nulo(5);
        }
        if (cmd.Passo() != SQLITE_DONE) {
            Texto(res, 500, std::string("Falha ao gravar a cobrança: ") + sqlite3_errmsg(Db));
            return;
        }
        if (sqlite3_changes(Db) == 0) {
            Texto(res, 409, "Já existe uma cobrança com este txid.");
            return;
        }
        JsonResposta(res, 201, Json{{"txid", txid}});
    }

    // Answers the charge as a JSON object, or null when unknown.
    Json Buscar(const std::string& txid)
    {
        // The mutex is taken here, so a caller must not already hold it: std::mutex is not
        // recursive.
        std::lock_guard l(Mutex);
        TComando cmd(Db, "SELECT txid, valor, comentario, criada, datapaga, cancelada, expira FROM cobrancas "
                         "WHERE txid = ?");
        cmd.Texto(1, txid);
        if (cmd.Passo() != SQLITE_ROW) {
            return nullptr;
        }
        Json c;
        c["txid"] = cmd.Coluna(0);
        if (!cmd.Nula(6)) {
            c["expira"] = TextoData(std::chrono::system_clock::from_time_t(cmd.ColunaInteiro(6)));
        }
        c["valor"] = Json::parse(cmd.Coluna(1), nullptr, false);
        c["comentario"] = cmd.Coluna(2);
        c["criada"] = cmd.Coluna(3);
        c["datapaga"] = cmd.Nula(4) ? Json(nullptr) : Json(cmd.Coluna(4));
        // Paid wins over cancelled, and cancelled over expired. Expiry starts when the clock
        // reaches expira, so in the example of Registrar the charge is expired at S + 600 but not
        // at S + 599.
        if (!cmd.Nula(4)) {
            c["situacao"] = "paga";
        }
        else if (!cmd.Nula(5)) {
            c["situacao"] = "cancelada";
        }
        else if (!cmd.Nula(6) && AgoraSegundos() >= cmd.ColunaInteiro(6)) {
            c["situacao"] = "expirada";
        }
        else {
            c["situacao"] = "pendente";
        }
        return c;
    }

    // Why the page may not take a payment for a charge in this state; empty when it may.
    static std::string MotivoRecusa(const std::string& situacao)
    {
        if (situacao == "cancelada") {
            return "Esta cobrança foi cancelada pelo caixa. Nenhum pagamento foi registrado.";
        }
        if (situacao == "expirada") {
            return "Esta cobrança expirou. Nenhum pagamento foi registrado; peça uma nova cobrança ao caixa.";
        }
        return {};
    }

    // The txid of a request: the JSON body's member, else the "txid" query parameter (a GET's body does
    // not always reach the handler).
    static std::string TxidDe(const httplib::Request& req)
    {
        const auto corpo = Json::parse(req.body, nullptr, false);
        if (corpo.is_object() && corpo.contains("txid") && corpo["txid"].is_string()) {
            return corpo["txid"].get<std::string>();
        }
        return req.get_param_value("txid");
    }

    // The txid of a call on one charge that needs the token; empty, with the refusal already answered, when the
    // token or the txid is not valid (a valid txid is never empty).
    std::string TxidAutorizado(const httplib::Request& req, httplib::Response& res)
    {
        if (!TokenValido(req)) {
            Texto(res, 401, "Token de acesso ausente ou vencido.");
            return {};
        }
        std::string txid = TxidDe(req);
        if (!TxidValido(txid)) {
            Texto(res, 400, "txid inválido ou ausente.");
            return {};
        }
        return txid;
    }

    // Runs the update prepared by preparar, then answers the charge as it now stands; null, with the failure
    // already answered, when the update fails or the charge is unknown.
    template <typename Preparar>
    Json Atualizar(const std::string& txid, const char* sql, Preparar preparar, const char* falha,
                   httplib::Response& res)
    {
        {
            // The lock ends with this block, before Buscar takes it again. An UPDATE that matches
            // no row still ends in SQLITE_DONE, so callers learn the outcome from the state read
            // back.
            std::lock_guard l(Mutex);
            TComando cmd(Db, sql);
            preparar(cmd);
            if (cmd.Passo() != SQLITE_DONE) {
                Texto(res, 500, std::string(falha) + sqlite3_errmsg(Db));
                return nullptr;
            }
        }
        Json c = Buscar(txid);
        if (c.is_null()) {
            Texto(res, 404, "Cobrança não encontrada.");
        }
        return c;
    }

    void Consultar(const httplib::Request& req, httplib::Response& res)
    {
        const std::string txid = TxidAutorizado(req, res);
        if (txid.empty()) {
            return;
        }
        Json dados = Json::array();
        // An unknown txid still answers 200, with an empty dados array.
        if (Json c = Buscar(txid); !c.is_null()) {
            dados.push_back(std::move(c));
        }
        JsonResposta(res, 200, Json{{"dados", dados}});
    }

    // The page's two calls carry no token: whoever holds the link may see and confirm that one charge.
    void Situacao(const httplib::Request& req, httplib::Response& res)
    {
        const std::string txid = req.get_param_value("txid");
        // A malformed txid gets the same 404 as an unknown one, without a query.
        const Json c = TxidValido(txid) ? Buscar(txid) : Json(nullptr);
        if (c.is_null()) {
            Texto(res, 404, "Cobrança não encontrada.");
            return;
        }
        // What the page shows comes from here, never from its own address, which anyone can edit.
        Json resposta{{"valor", c["valor"]},       {"comentario", c["comentario"]},
                      {"criada", c["criada"]},     {"expira", c.value("expira", Json(nullptr))},
                      {"datapaga", c["datapaga"]}, {"situacao", c["situacao"]}};
        if (const std::string motivo = MotivoRecusa(c["situacao"]); !motivo.empty()) {
            resposta["mensagem"] = motivo;
        }
        std::string devolvido;
        {
            // The mutex is taken again after Buscar released it; the refund text is added only
            // when it is not empty.
            std::lock_guard l(Mutex);
            devolvido = TextoDevolvido(Db, txid);
        }
        if (!devolvido.empty()) {
            resposta["devolvido"] = devolvido;
        }
        JsonResposta(res, 200, resposta);
    }

    void ConfirmarPagamento(const httplib::Request& req, httplib::Response& res)
    {
        // Needs no token, since the payer's page calls it; a malformed txid is answered as
        // unknown.
        const std::string txid = TxidDe(req);
        if (!TxidValido(txid)) {
            Texto(res, 404, "Cobrança não encontrada.");
            return;
        }
        // Checked and recorded in one statement, so a cancellation cannot slip in between.
        const Json c = Atualizar(
            txid,
            "UPDATE cobrancas SET datapaga = ? WHERE txid = ? AND datapaga IS NULL AND cancelada IS NULL "
            "AND (expira IS NULL OR expira > ?)",
            [this, &txid](TComando& cmd) { cmd.Texto(1, AgoraTexto()).Texto(2, txid).Inteiro(3, AgoraSegundos()); },
            "Falha ao gravar o pagamento: ", res);
        if (c.is_null()) {
            return;
        }
        // A first confirmation answers 200 with the new time. A repeat matches no row but finds
        // the charge paid and answers 200 with the original time. A cancelled or expired charge
        // gets 410 with the reason.
        if (const std::string motivo = MotivoRecusa(c["situacao"]); !motivo.empty()) {
            Texto(res, 410, motivo);
            return;
        }
        JsonResposta(res, 200, Json{{"datapaga", c["datapaga"]}, {"situacao", c["situacao"]}});
    }

    void Cancelar(const httplib::Request& req, httplib::Response& res)
    {
        const std::string txid = TxidAutorizado(req, res);
        if (txid.empty()) {
            return;
        }
        // This update has no expiry condition, so an expired charge that was never paid is still
        // marked cancelled. An already cancelled charge matches no row and answers 200 again,
        // while a paid one answers 409.
        const Json c = Atualizar(
            txid, "UPDATE cobrancas SET cancelada = ? WHERE txid = ? AND datapaga IS NULL AND cancelada IS NULL",
            [this, &txid](TComando& cmd) { cmd.Texto(1, AgoraTexto()).Texto(2, txid); },
            "Falha ao gravar o cancelamento: ", res);
        if (c.is_null()) {
            return;
        }
        if (c["situacao"] == "paga") {
            Texto(res, 409, "Cobrança já paga; não pode ser cancelada.");
            return;
        }
        JsonResposta(res, 200, Json{{"txid", txid}, {"situacao", c["situacao"]}});
    }
};

// F is built in the initialiser list, so if the body throws, its destructor still closes a
// database that was already opened.
TServicoDemonstracao::TServicoDemonstracao(TOpcoesServico opcoes) : F(std::make_unique<TEstado>())
{
    F->Opcoes = std::move(opcoes);
    const auto& o = F->Opcoes;
    if (o.Certificado.empty() != o.Chave.empty()) {
        throw std::runtime_error("Informe --cert e --key juntos.");
    }
    // Without a certificate, the service may only listen on a loopback address.
    if (o.Certificado.empty() && !EnderecoLocal(o.Endereco)) {
        throw std::runtime_error("Para atender fora deste computador (--listen " + o.Endereco +
                                 ") informe um certificado com --cert e --key.");
    }
    if (o.Dados.empty()) {
        throw std::runtime_error("Informe o arquivo de dados.");
    }
    if (sqlite3_open(o.Dados.c_str(), &F->Db) != SQLITE_OK) {
        throw std::runtime_error("Não foi possível abrir " + o.Dados + ": " + sqlite3_errmsg(F->Db));
    }
    // A lock held on the file by another connection is waited on for up to 5000 ms before a
    // statement fails as busy.
    sqlite3_busy_timeout(F->Db, 5000);
    char* erro = nullptr;
    if (sqlite3_exec(F->Db,
                     "CREATE TABLE IF NOT EXISTS cobrancas (txid TEXT PRIMARY KEY, valor TEXT NOT NULL, "
                     "comentario TEXT NOT NULL, criada TEXT NOT NULL, datapaga TEXT)",
                     nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string texto = erro ? erro : "";
        sqlite3_free(erro);
        throw std::runtime_error("Não foi possível preparar " + o.Dados + ": " + texto);
    }
    // Data files of earlier versions lack these columns; adding an existing one fails harmlessly.
    sqlite3_exec(F->Db, "ALTER TABLE cobrancas ADD COLUMN cancelada TEXT", nullptr, nullptr, nullptr);
    sqlite3_exec(F->Db, "ALTER TABLE cobrancas ADD COLUMN expira INTEGER", nullptr, nullptr, nullptr);
    PrepararDevolucoes(F->Db);
    PrepararPixDemonstracao(F->Db);

    if (o.Certificado.empty()) {
        F->Servidor = std::make_unique<httplib::Server>();
    }
    else {
        auto ssl = std::make_unique<httplib::SSLServer>(o.Certificado.c_str(), o.Chave.c_str());
        if (!ssl->is_valid()) {
            throw std::runtime_error("Certificado ou chave inválidos: " + o.Certificado + ", " + o.Chave);
        }
        F->Servidor = std::move(ssl);
    }
    auto& s = *F->Servidor;
    // Handlers capture e, the state object, which F holds at one address for the life of the
    // service.
    TEstado* e = F.get();
    s.set_default_headers({{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}});
    // Bodies are small JSON or form texts. A larger declared body is refused before a byte of it is read.
    s.set_payload_max_length(kLimiteCorpo);
    s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // A chunked body announces no size, and the server would read it whole: every client of this service
        // knows its body's length.
        if (req.has_header("Transfer-Encoding")) {
            RecusarEFechar(res, 411, "Informe o tamanho do corpo (Content-Length); o limite é de 64 KB.");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Without Content-Length or Transfer-Encoding there is no body, as with plain GETs, and
        // routing goes on.
        if (!req.has_header("Content-Length")) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        const std::string declarado = req.get_header_value("Content-Length");
        // At most 12 digits keeps stoull below 10^12, far from overflow; a sign, a space or more
        // digits is refused with 413, like a value above kLimiteCorpo.
        const bool numero = !declarado.empty() && declarado.size() <= 12 &&
                            declarado.find_first_not_of("0123456789") == std::string::npos;
        if (numero && std::stoull(declarado) <= kLimiteCorpo) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        RecusarEFechar(res, 413, "Corpo da requisição grande demais: o limite é de 64 KB.");
        return httplib::Server::HandlerResponse::Handled;
    });
    // "/v1/demonstracao" maps POST to creation, GET to consult and DELETE to cancellation.
    s.Post("/v1/autenticar", [e](const auto& req, auto& res) { e->Autenticar(req, res); });
    s.Post("/v1/demonstracao", [e](const auto& req, auto& res) { e->Registrar(req, res); });
    s.Get("/v1/demonstracao", [e](const auto& req, auto& res) { e->Consultar(req, res); });
    s.Delete("/v1/demonstracao", [e](const auto& req, auto& res) { e->Cancelar(req, res); });
    s.Get("/v1/demonstracao/situacao", [e](const auto& req, auto& res) { e->Situacao(req, res); });
    s.Post("/v1/demonstracao/pagamento", [e](const auto& req, auto& res) { e->ConfirmarPagamento(req, res); });
    // Each module gets the same connection and mutex, the same token check, and the clock in the
    // form it uses: text for refunds and static payments, seconds for the listing.
    RegistrarRotasDevolucao(s, {e->Db, &e->Mutex, [e](const httplib::Request& req) { return e->TokenValido(req); },
                                [e] { return e->AgoraTexto(); }});
    RegistrarRotaListagem(s, {e->Db, &e->Mutex, [e](const httplib::Request& req) { return e->TokenValido(req); },
                              [e] { return e->AgoraSegundos(); }});
    RegistrarRotasPix(s, {e->Db, &e->Mutex, [e](const httplib::Request& req) { return e->TokenValido(req); },
                          [e] { return e->AgoraTexto(); }});
    s.Get("/demonstracao/", [](const auto&, auto& res) {
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src 'self'");
        res.set_content(PaginaDemonstracao(), "text/html; charset=utf-8");
    });
    s.Get("/demonstracao", [](const auto&, auto& res) { res.set_redirect("/demonstracao/"); });
    s.Get("/", [](const auto&, auto& res) { res.set_redirect("/demonstracao/"); });
}

TServicoDemonstracao::~TServicoDemonstracao()
{
    Parar();
}

int TServicoDemonstracao::Vincular()
{
    const auto& o = F->Opcoes;
    // Port 0 asks for any free port and returns the one chosen; otherwise the given port is
    // returned on success. Both failures end as -1 and throw, and this must run before Servir.
    const int porta = o.Porta == 0 ? F->Servidor->bind_to_any_port(o.Endereco)
                                   : (F->Servidor->bind_to_port(o.Endereco, o.Porta) ? o.Porta : -1);
    if (porta < 0) {
        throw std::runtime_error("Não foi possível atender em " + o.Endereco + ":" + std::to_string(o.Porta) + ".");
    }
    return porta;
}

void TServicoDemonstracao::Servir()
{
    // Blocks, serving on the socket bound by Vincular, until Parar stops the server.
    F->Servidor->listen_after_bind();
}

void TServicoDemonstracao::Parar()
{
    // Checks F and the server so that it can also run from the destructor.
    if (F && F->Servidor) {
        F->Servidor->stop();
    }
}

bool TServicoDemonstracao::Ativo() const
{
    return F->Servidor->is_running();
}

bool TServicoDemonstracao::Seguro() const
{
    // True when a certificate was given, which means the server is the TLS one.
    return !F->Opcoes.Certificado.empty();
}

} // namespace tecoro::demo
