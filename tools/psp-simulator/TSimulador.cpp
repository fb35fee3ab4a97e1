/*
 * Serves the simulated PSP. Each request reaching the PSP port goes through Atender, which records
 * it and applies any delay or forced answer a test queued. Unless a forced answer replaces it,
 * Atender hands the request to Processar, which routes it to the token endpoint or the Pix API of
 * the active profile. Token issues random bearer tokens kept in FTokens with their expiry, and API
 * admits only those before dispatching to the charge and payment handlers, while Erro and
 * ErroAcesso shape each error in the profile's style. FMutex guards the shared state and is held
 * only in short sections, never across a delay.
 */
#include "TSimulador.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <thread>

namespace tecoro::simulador {

// FPerfil binds to the profile FConfiguracao.Perfil points at, which must not be null. This relies
// on FConfiguracao being declared ahead of FPerfil in the class. The generator is seeded from
// random_device, so tokens and ids differ between runs.
TSimulador::TSimulador(TConfiguracao configuracao)
    : FConfiguracao(std::move(configuracao)), FPerfil(*FConfiguracao.Perfil), FGerador(std::random_device{}())
{
}

void TSimulador::Atender(const httplib::Request& req, httplib::Response& res)
{
    TRequisicaoRecebida r;
    r.Metodo = req.method;
    // The query is split off the raw target by hand: "/cob?inicio=x" gives Caminho "/cob" and
    // Consulta "inicio=x". With no '?', substr up to npos keeps the whole target.
    const size_t interrogacao = req.target.find('?');
    r.Caminho = req.target.substr(0, interrogacao);
    r.Consulta = interrogacao == std::string::npos ? std::string() : req.target.substr(interrogacao + 1);
    r.Versao = req.version;
    r.Corpo = req.body;
    for (const auto& [nome, valor] : req.headers) {
        // The HTTP library fills these four in from the socket rather than the client sending
        // them, so the record keeps only headers that came on the wire.
        if (nome != "REMOTE_ADDR" && nome != "REMOTE_PORT" && nome != "LOCAL_ADDR" && nome != "LOCAL_PORT") {
            r.Cabecalhos.emplace_back(nome, valor);
        }
    }
    if (req.ssl) {
        // get1 adds a reference, hence the X509_free once the common name is copied. The buffer
        // starts empty, so a subject without a CN records an empty holder.
        if (X509* cert = SSL_get1_peer_certificate(req.ssl)) {
            r.CertificadoCliente = true;
            char nome[256] = "";
            X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, nome, sizeof nome);
            r.TitularCertificado = nome;
            X509_free(cert);
        }
    }
    // The HTTP library would compress on its own whenever the client offers gzip; answers here are compressed only
    // when a test asks, so the offer is withdrawn (it stays in the record above).
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");

    // Recorded on arrival, so a test whose client gave up on a delayed answer still finds its request.
    {
        std::lock_guard trava(FMutex);
        // Numbers start at 1 and identify the record when its status is filled in later, since the
        // list may change in between.
        r.Numero = ++FNumeroRecebidas;
        FRecebidas.push_back(r);
    }

    // The delay applies to every token path of the profile under the base path, and it runs before
    // any forced answer is taken.
    if (FConfiguracao.Falhas != nullptr && FConfiguracao.Falhas->AtrasoTokenMs > 0) {
        for (const auto& c : FPerfil.CaminhosToken) {
            if (r.Caminho == FConfiguracao.BasePath + c) {
                std::this_thread::sleep_for(std::chrono::milliseconds(FConfiguracao.Falhas->AtrasoTokenMs.load()));
            }
        }
    }
    // Consumes one use of the first matching forced answer, even when that answer ends up dropping
    // the connection.
    const std::optional<TRespostaForcada> forcada = TomarRespostaForcada(r.Caminho);
    const bool depois = forcada && forcada->DepoisDeProcessar;
    // Without DepoisDeProcessar the delay comes before processing. With it, the request is
    // processed first and the client waits afterwards, so the state has already changed when a
    // client gives up.
    if (forcada && forcada->AtrasoMs > 0 && !depois) {
        std::this_thread::sleep_for(std::chrono::milliseconds(forcada->AtrasoMs));
    }
    const bool derrubar = forcada && forcada->Derrubar;
    TResposta resposta;
    // A dropped connection skips processing unless DepoisDeProcessar is set; in that case the
    // request takes effect on the server but the client never sees the answer.
    if (!derrubar || depois) {
        if (forcada && forcada->Corpo) {
            // A forced body replaces processing entirely, with status 200 unless a status is
            // given; a forced status on its own keeps the real body.
            resposta = {forcada->Status.value_or(200), *forcada->Corpo, forcada->TipoConteudo};
        }
        else {
            resposta = Processar(req, r.Caminho, r.Consulta);
            if (forcada && forcada->Status) {
                resposta.Status = *forcada->Status;
            }
        }
    }
    if (depois && forcada->AtrasoMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(forcada->AtrasoMs));
    }
    if (derrubar) {
        res.status = 500; // never sent
    }
    else {
        std::string compressao;
        {
            std::lock_guard trava(FMutex);
            // Copied under the lock so that Comprimir runs outside it. A forced answer's own
            // compression then overrides the global setting.
            compressao = FCompressao;
        }
        if (forcada && !forcada->Compressao.empty()) {
            compressao = forcada->Compressao;
        }
        // Empty bodies are never compressed, so a 204 carries no Content-Encoding.
        if (!compressao.empty() && !resposta.Corpo.empty()) {
            resposta.Corpo = Comprimir(resposta.Corpo, compressao);
            res.set_header("Content-Encoding", CodificacaoDoConteudo(compressao));
        }
        // A negative RetryAfter means no header; 0 and above are sent as the number of seconds.
        if (forcada && forcada->RetryAfter >= 0) {
            res.set_header("Retry-After", std::to_string(forcada->RetryAfter));
        }
        res.status = resposta.Status;
        res.set_content(resposta.Corpo, resposta.Tipo.c_str());
        r.Status = resposta.Status;
    }
    if (FConfiguracao.Verboso) {
        const std::string certificado = r.CertificadoCliente ? " (certificado: " + r.TitularCertificado + ")" : "";
        std::fprintf(stderr, "%s %s -> %d%s\n", r.Metodo.c_str(), req.target.c_str(), r.Status, certificado.c_str());
    }
    {
        std::lock_guard trava(FMutex);
        // The list may have been cleared meanwhile; then there is nothing to complete.
        for (auto it = FRecebidas.rbegin(); it != FRecebidas.rend(); ++it) {
            if (it->Numero == r.Numero) {
                it->Status = r.Status;
                break;
            }
        }
    }
    // Only now: a test that sees the connection drop may read the record at once.
    if (derrubar && req.ssl) {
        ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
    }
}

// Returns the first entry, in queue order, whose Caminho is empty or a substring of the request
// path; "/cob" therefore also matches "/pix/v1/cob/abc". Each take decrements Vezes, and at 0 or
// below the entry is erased, so Vezes 2 serves two requests. A copy is returned, so the caller
// needs no lock.
std::optional<TRespostaForcada> TSimulador::TomarRespostaForcada(const std::string& caminho)
{
    std::lock_guard trava(FMutex);
    for (auto it = FRespostas.begin(); it != FRespostas.end(); ++it) {
        if (it->Caminho.empty() || caminho.find(it->Caminho) != std::string::npos) {
            TRespostaForcada r = *it;
            if (--it->Vezes <= 0) {
                FRespostas.erase(it);
            }
            return r;
        }
    }
    return std::nullopt;
}

TSimulador::TResposta TSimulador::Processar(const httplib::Request& req, const std::string& caminhoBruto,
                                            const std::string& consulta)
{
    std::lock_guard trava(FMutex);
    std::string caminho = caminhoBruto;
    const std::string& base = FConfiguracao.BasePath;
    // With base path "/psp", "/psp/oauth/token" becomes "/oauth/token" before the profile's paths
    // are compared. Anything outside the base gets a 404.
    if (!base.empty()) {
        if (!ComecaCom(caminho, base)) {
            return Erro(404, "NaoEncontrado", "Não Encontrado", "Caminho fora de " + base + ".");
        }
        caminho.erase(0, base.size());
    }
    for (const auto& c : FPerfil.CaminhosToken) {
        if (caminho == c) {
            // Token paths need an exact match, and any method other than POST gets a 405 in OAuth
            // error form.
            return req.method == "POST" ? Token(req, consulta)
                                        : ErroOAuth(405, "invalid_request", "O token se pede com POST.");
        }
    }
    // The longest base first: one PSP's sandbox base extends its production base.
    std::vector<std::string> bases = FPerfil.BasesAPI;
    // Longest first: with "/api/v1" and "/api/v1/sandbox", a request to "/api/v1/sandbox/cob"
    // would otherwise be taken by "/api/v1" with "/sandbox/cob" as the rest.
    std::sort(bases.begin(), bases.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (const auto& b : bases) {
        // The trailing slash stops "/pix/v1x/cob" from matching "/pix/v1". The bare base with
        // nothing after it falls through to the 404.
        if (ComecaCom(caminho, b + "/")) {
            return API(req, caminho.substr(b.size()), consulta);
        }
    }
    return Erro(404, "NaoEncontrado", "Não Encontrado", "Recurso não encontrado: " + caminho);
}

TSimulador::TResposta TSimulador::Token(const httplib::Request& req, const std::string& consulta)
{
    // Content-Type is lower-cased and matched by substring, so a charset parameter is allowed.
    const std::string tipo = Minusculas(req.get_header_value("Content-Type"));
    std::string grant, escopo, id, segredo;
    bool temSegredo = false;
    if (FPerfil.CorpoToken == TCorpoToken::JSON) {
        const auto j = ObjetoJson(req.body);
        if (tipo.find("application/json") == std::string::npos || !j) {
            return ErroOAuth(400, "invalid_request", "O corpo deve ser JSON (application/json).");
        }
        grant = TextoJson(*j, "grant_type");
        escopo = TextoJson(*j, "scope");
    }
    else {
        if (tipo.find("application/x-www-form-urlencoded") == std::string::npos) {
            return ErroOAuth(400, "invalid_request", "O corpo deve ser application/x-www-form-urlencoded.");
        }
        const auto formulario = LerFormulario(req.body);
        // grant_type comes from the URL query for profiles that put it there and from the form
        // otherwise; scope always comes from the body.
        grant = Campo(FPerfil.GrantNaConsulta ? LerFormulario(consulta) : formulario, "grant_type");
        escopo = Campo(formulario, "scope");
        if (FPerfil.CredenciaisNoFormulario || FPerfil.SomenteClientId) {
            id = Campo(formulario, "client_id");
            // Presence is tracked apart from value, so an empty "client_secret=" still counts as a
            // secret sent when SomenteClientId is set.
            temSegredo = formulario.count("client_secret") > 0;
            segredo = Campo(formulario, "client_secret");
        }
    }
    // Grant and scope errors are reported before any credential check.
    if (grant != "client_credentials") {
        return ErroOAuth(400, "unsupported_grant_type", "grant_type deve ser client_credentials.");
    }
    if (FPerfil.ExigeEscopo && escopo.empty()) {
        return ErroOAuth(400, "invalid_scope", "scope não informado.");
    }
    if (FPerfil.CredenciaisBasic) {
        const std::string autorizacao = req.get_header_value("Authorization");
        std::optional<std::string> par;
        // The scheme matches in any case. The decoded id:secret is split at the first colon, so a
        // secret may itself contain colons. A missing header, an empty decode result or no colon
        // all give 401.
        if (Minusculas(autorizacao.substr(0, 6)) == "basic ") {
            par = DecodificarBase64(autorizacao.substr(6));
        }
        const size_t doisPontos = par ? par->find(':') : std::string::npos;
        if (doisPontos == std::string::npos) {
            return ErroOAuth(401, "invalid_client", "Credenciais do cliente ausentes (Authorization: Basic).");
        }
        id = par->substr(0, doisPontos);
        segredo = par->substr(doisPontos + 1);
        temSegredo = true;
    }
    if (FPerfil.SomenteClientId && temSegredo) {
        return ErroOAuth(400, "invalid_request", "client_secret não é aceito.");
    }
    // An empty configured ClientId or ClientSecret accepts any non-empty value. SomenteClientId
    // profiles are checked on the id alone.
    const bool idOk = !id.empty() && (FConfiguracao.ClientId.empty() || id == FConfiguracao.ClientId);
    const bool segredoOk =
        FPerfil.SomenteClientId ||
        (!segredo.empty() && (FConfiguracao.ClientSecret.empty() || segredo == FConfiguracao.ClientSecret));
    if (!idOk || !segredoOk) {
        return ErroOAuth(401, "invalid_client", "Cliente desconhecido ou credenciais inválidas.");
    }

    const std::string token = TextoAleatorio(FGerador, 40);
    // An FValidadeToken of 0 or less gives a token that never expires and leaves expires_in out of
    // the answer.
    FTokens[token] =
        FValidadeToken > 0 ? TRelogio::now() + std::chrono::seconds(FValidadeToken) : TRelogio::time_point::max();
    TJson j;
    j["access_token"] = token;
    j["token_type"] = "Bearer";
    if (FValidadeToken > 0) {
        j["expires_in"] = FValidadeToken;
    }
    // Echoes the scope asked for, or a full default set when none was sent; a failure override
    // then replaces either one.
    j["scope"] = escopo.empty() ? "cob.read cob.write pix.read pix.write" : escopo;
    if (const auto concedidos = FConfiguracao.Falhas ? FConfiguracao.Falhas->EscoposConcedidos() : std::nullopt) {
        j["scope"] = *concedidos;
    }
    if (FPerfil.DevolveRefreshToken) {
        j["refresh_token"] = TextoAleatorio(FGerador, 40);
    }
    if (FPerfil.DevolveClientId) {
        j["client_id"] = id;
    }
    return Json(200, j);
}

TSimulador::TResposta TSimulador::API(const httplib::Request& req, const std::string& resto,
                                      const std::string& consulta)
{
    // The application key and the client_id header are checked before the token, and all three
    // fail the same way, as access errors with 401.
    if (FPerfil.ExigeChaveAplicacao && Campo(LerFormulario(consulta), "gw-dev-app-key").empty()) {
        return ErroAcesso("gw-dev-app-key não informada.");
    }
    if (FPerfil.ExigeCabecalhoClientId && req.get_header_value("client_id").empty()) {
        return ErroAcesso("Cabeçalho client_id não informado.");
    }
    const std::string autorizacao = req.get_header_value("Authorization");
    // Without a "Bearer " prefix the token is empty, and it is still looked up like any other.
    const std::string token = Minusculas(autorizacao.substr(0, 7)) == "bearer " ? autorizacao.substr(7) : "";
    const auto it = FTokens.find(token);
    // Expired tokens stay in FTokens; the comparison with now is what refuses them.
    if (it == FTokens.end() || TRelogio::now() > it->second) {
        return ErroAcesso("Token de acesso ausente, inválido ou expirado.");
    }

    // Checked after the token, so a missing token still gets 401 rather than 403.
    if (FConfiguracao.Falhas != nullptr && FConfiguracao.Falhas->NaoHabilitado) {
        return Erro(403, "AcessoNegado", "Acesso Negado", "Cliente não está homologado para utilizar a API Pix.");
    }
    const std::string& m = req.method;
    const bool bb = FPerfil.FormaErro == TFormaErro::BancoDoBrasil;
    if (resto == "/cob" && m == "POST") {
        return Criar("", req.body, false);
    }
    // The BB error style also turns on that profile's routing quirks: "/cob/" with a trailing
    // slash for listing and creating, and "/cobqrcode" for a create whose last argument is true.
    if ((resto == "/cob" || (bb && resto == "/cob/")) && m == "GET") {
        return Listar(consulta);
    }
    if (bb && resto == "/cob/" && (m == "PUT" || m == "POST")) {
        return Criar("", req.body, false);
    }
    if (bb && (resto == "/cobqrcode" || resto == "/cobqrcode/") && (m == "PUT" || m == "POST")) {
        return Criar("", req.body, true);
    }
    if (ComecaCom(resto, "/cob/")) {
        // Takes the rest after "/cob/" and drops one trailing slash, so "/cob/abc/" gives txid
        // "abc". "/cob/" itself reaches here with an empty txid for any method not matched above.
        std::string txid = resto.substr(5);
        if (!txid.empty() && txid.back() == '/') {
            txid.pop_back();
        }
        if (m == "PUT") {
            return Criar(txid, req.body, false);
        }
        if (m == "GET") {
            return Consultar(txid);
        }
        if (m == "PATCH") {
            return Revisar(txid, req.body);
        }
        return Erro(405, "OperacaoInvalida", "Método não permitido", "Método " + m + " não aceito em /cob/{txid}.");
    }
    if ((resto == "/pix" || resto == "/pix/") && m == "GET") {
        return ListarPix(req);
    }
    if (ComecaCom(resto, "/pix/")) {
        return Pix(req, resto);
    }
    return Erro(404, "NaoEncontrado", "Não Encontrado", "Recurso não encontrado: " + resto);
}

TSimulador::TResposta TSimulador::Json(int status, const TJson& corpo)
{
    return {status, corpo.dump(), "application/json"};
}

TSimulador::TResposta TSimulador::ErroOAuth(int status, const std::string& erro, const std::string& descricao)
{
    return Json(status, TJson{{"error", erro}, {"error_description", descricao}});
}

TSimulador::TResposta TSimulador::Erro(int status, const std::string& tipo, const std::string& titulo,
                                       const std::string& detalhe, const TViolacoes& violacoes)
{
    if (FPerfil.FormaErro == TFormaErro::BancoDoBrasil) {
        // For 404 the codigo becomes "4769404". The message is the first violation's reason when
        // there is one, and the detail otherwise.
        const std::string codigo = std::to_string(4769000 + status);
        const std::string mensagem = violacoes.empty() ? detalhe : violacoes.front().first;
        TJson erro = {{"codigo", codigo},
                      {"versao", "1"},
                      {"mensagem", mensagem},
                      {"ocorrencia", "CE" + TextoAleatorio(FGerador, 10, true)}};
        return Json(status, TJson{{"erros", TJson::array({erro})}});
    }
    // Problem style: the type URL is built from tipo, and violations are listed only when present,
    // each one as razao and propriedade.
    TJson j = {{"type", "https://pix.bcb.gov.br/api/v2/error/" + tipo},
               {"title", titulo},
               {"status", status},
               {"detail", detalhe}};
    if (!violacoes.empty()) {
        j["violacoes"] = TJson::array();
        for (const auto& [razao, propriedade] : violacoes) {
            j["violacoes"].push_back({{"razao", razao}, {"propriedade", propriedade}});
        }
    }
    return {status, j.dump(), "application/problem+json"};
}

TSimulador::TResposta TSimulador::ErroAcesso(const std::string& detalhe)
{
    if (FPerfil.FormaErro == TFormaErro::BancoDoBrasil) {
        // BB-style access errors have their own flat shape rather than the erros array.
        return Json(401, TJson{{"statusCode", 401}, {"error", "Unauthorized"}, {"message", detalhe}});
    }
    return Erro(401, "AcessoNegado", "Não Autorizado", detalhe);
}

} // namespace tecoro::simulador
