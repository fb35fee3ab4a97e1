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

namespace {

std::string Minusculas(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool ComecaCom(const std::string& s, const std::string& prefixo)
{
    return s.compare(0, prefixo.size(), prefixo) == 0;
}

int ValorHex(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

std::string DecodificarURL(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            r += ' ';
        }
        else if (s[i] == '%' && i + 2 < s.size() && ValorHex(s[i + 1]) >= 0 && ValorHex(s[i + 2]) >= 0) {
            r += static_cast<char>(ValorHex(s[i + 1]) * 16 + ValorHex(s[i + 2]));
            i += 2;
        }
        else {
            r += s[i];
        }
    }
    return r;
}

// name=value pairs of a query or a form body; the first occurrence of a name wins.
std::map<std::string, std::string> LerFormulario(const std::string& texto)
{
    std::map<std::string, std::string> campos;
    size_t inicio = 0;
    while (inicio <= texto.size()) {
        size_t fim = texto.find('&', inicio);
        if (fim == std::string::npos) {
            fim = texto.size();
        }
        const std::string par = texto.substr(inicio, fim - inicio);
        if (!par.empty()) {
            const size_t igual = par.find('=');
            campos.emplace(DecodificarURL(par.substr(0, igual)),
                           igual == std::string::npos ? std::string() : DecodificarURL(par.substr(igual + 1)));
        }
        inicio = fim + 1;
    }
    return campos;
}

std::string Campo(const std::map<std::string, std::string>& campos, const std::string& nome)
{
    auto it = campos.find(nome);
    return it == campos.end() ? std::string() : it->second;
}

std::string TextoJson(const TJson& j, const char* membro)
{
    auto it = j.find(membro);
    return (it != j.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

std::optional<TJson> LerJson(const std::string& corpo)
{
    TJson j = TJson::parse(corpo, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return std::nullopt;
    }
    return j;
}

using TViolacoes = std::vector<std::pair<std::string, std::string>>;

// Checks the members a create or a revision may carry; `criacao` makes "valor" and "chave" mandatory.
void ConferirCobranca(const TJson& j, bool criacao, TViolacoes& v)
{
    const auto valor = j.find("valor");
    if (valor != j.end() || criacao) {
        const bool ok = valor != j.end() && valor->is_object() && valor->contains("original") &&
                        (*valor)["original"].is_string() && ValorValido((*valor)["original"].get<std::string>());
        if (!ok) {
            v.emplace_back("O campo cob.valor.original não respeita o schema.", "cob.valor.original");
        }
    }
    if (criacao && TextoJson(j, "chave").empty()) {
        v.emplace_back("O campo cob.chave não respeita o schema.", "cob.chave");
    }
    if (const auto cal = j.find("calendario"); cal != j.end()) {
        if (!cal->is_object() ||
            (cal->contains("expiracao") && (!(*cal)["expiracao"].is_number_integer() || (*cal)["expiracao"] <= 0))) {
            v.emplace_back("O campo cob.calendario.expiracao não respeita o schema.", "cob.calendario.expiracao");
        }
    }
    if (const auto info = j.find("infoAdicionais"); info != j.end()) {
        bool ok = info->is_array() && info->size() <= 50;
        for (const auto& item : ok ? *info : TJson::array()) {
            ok = ok && item.is_object() && item.contains("nome") && item.contains("valor");
        }
        if (!ok) {
            v.emplace_back("O campo cob.infoAdicionais não respeita o schema.", "cob.infoAdicionais");
        }
    }
    if (j.contains("status") && TextoJson(j, "status") != "REMOVIDA_PELO_USUARIO_RECEBEDOR") {
        v.emplace_back("O campo cob.status só aceita REMOVIDA_PELO_USUARIO_RECEBEDOR.", "cob.status");
    }
}

void CopiarOpcionais(const TJson& de, TJson& para)
{
    for (const char* membro : {"devedor", "solicitacaoPagador", "infoAdicionais"}) {
        if (de.contains(membro)) {
            para[membro] = de[membro];
        }
    }
    if (de.contains("valor") && de["valor"].contains("modalidadeAlteracao")) {
        para["modalidadeAlteracao"] = de["valor"]["modalidadeAlteracao"];
    }
}

} // namespace

TSimulador::TSimulador(TConfiguracao configuracao)
    : FConfiguracao(std::move(configuracao)), FPerfil(*FConfiguracao.Perfil), FGerador(std::random_device{}())
{
}

void TSimulador::Atender(const httplib::Request& req, httplib::Response& res)
{
    TRequisicaoRecebida r;
    r.Metodo = req.method;
    const size_t interrogacao = req.target.find('?');
    r.Caminho = req.target.substr(0, interrogacao);
    r.Consulta = interrogacao == std::string::npos ? std::string() : req.target.substr(interrogacao + 1);
    r.Versao = req.version;
    r.Corpo = req.body;
    for (const auto& [nome, valor] : req.headers) {
        if (nome != "REMOTE_ADDR" && nome != "REMOTE_PORT" && nome != "LOCAL_ADDR" && nome != "LOCAL_PORT") {
            r.Cabecalhos.emplace_back(nome, valor);
        }
    }
    if (req.ssl) {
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
        r.Numero = ++FNumeroRecebidas;
        FRecebidas.push_back(r);
    }

    if (FConfiguracao.Falhas != nullptr && FConfiguracao.Falhas->AtrasoTokenMs > 0) {
        for (const auto& c : FPerfil.CaminhosToken) {
            if (r.Caminho == FConfiguracao.BasePath + c) {
                std::this_thread::sleep_for(std::chrono::milliseconds(FConfiguracao.Falhas->AtrasoTokenMs.load()));
            }
        }
    }
    const std::optional<TRespostaForcada> forcada = TomarRespostaForcada(r.Caminho);
    const bool depois = forcada && forcada->DepoisDeProcessar;
    if (forcada && forcada->AtrasoMs > 0 && !depois) {
        std::this_thread::sleep_for(std::chrono::milliseconds(forcada->AtrasoMs));
    }
    const bool derrubar = forcada && forcada->Derrubar;
    TResposta resposta;
    if (!derrubar || depois) {
        if (forcada && forcada->Corpo) {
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
            compressao = FCompressao;
        }
        if (forcada && !forcada->Compressao.empty()) {
            compressao = forcada->Compressao;
        }
        if (!compressao.empty() && !resposta.Corpo.empty()) {
            resposta.Corpo = Comprimir(resposta.Corpo, compressao);
            res.set_header("Content-Encoding", CodificacaoDoConteudo(compressao));
        }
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
    if (!base.empty()) {
        if (!ComecaCom(caminho, base)) {
            return Erro(404, "NaoEncontrado", "Não Encontrado", "Caminho fora de " + base + ".");
        }
        caminho.erase(0, base.size());
    }
    for (const auto& c : FPerfil.CaminhosToken) {
        if (caminho == c) {
            return req.method == "POST" ? Token(req, consulta)
                                        : ErroOAuth(405, "invalid_request", "O token se pede com POST.");
        }
    }
    // The longest base first: one PSP's sandbox base extends its production base.
    std::vector<std::string> bases = FPerfil.BasesAPI;
    std::sort(bases.begin(), bases.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (const auto& b : bases) {
        if (ComecaCom(caminho, b + "/")) {
            return API(req, caminho.substr(b.size()), consulta);
        }
    }
    return Erro(404, "NaoEncontrado", "Não Encontrado", "Recurso não encontrado: " + caminho);
}

TSimulador::TResposta TSimulador::Token(const httplib::Request& req, const std::string& consulta)
{
    const std::string tipo = Minusculas(req.get_header_value("Content-Type"));
    std::string grant, escopo, id, segredo;
    bool temSegredo = false;
    if (FPerfil.CorpoToken == TCorpoToken::JSON) {
        const auto j = LerJson(req.body);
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
        grant = Campo(FPerfil.GrantNaConsulta ? LerFormulario(consulta) : formulario, "grant_type");
        escopo = Campo(formulario, "scope");
        if (FPerfil.CredenciaisNoFormulario || FPerfil.SomenteClientId) {
            id = Campo(formulario, "client_id");
            temSegredo = formulario.count("client_secret") > 0;
            segredo = Campo(formulario, "client_secret");
        }
    }
    if (grant != "client_credentials") {
        return ErroOAuth(400, "unsupported_grant_type", "grant_type deve ser client_credentials.");
    }
    if (FPerfil.ExigeEscopo && escopo.empty()) {
        return ErroOAuth(400, "invalid_scope", "scope não informado.");
    }
    if (FPerfil.CredenciaisBasic) {
        const std::string autorizacao = req.get_header_value("Authorization");
        std::optional<std::string> par;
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
    const bool idOk = !id.empty() && (FConfiguracao.ClientId.empty() || id == FConfiguracao.ClientId);
    const bool segredoOk =
        FPerfil.SomenteClientId ||
        (!segredo.empty() && (FConfiguracao.ClientSecret.empty() || segredo == FConfiguracao.ClientSecret));
    if (!idOk || !segredoOk) {
        return ErroOAuth(401, "invalid_client", "Cliente desconhecido ou credenciais inválidas.");
    }

    const std::string token = TextoAleatorio(FGerador, 40);
    FTokens[token] =
        FValidadeToken > 0 ? TRelogio::now() + std::chrono::seconds(FValidadeToken) : TRelogio::time_point::max();
    TJson j;
    j["access_token"] = token;
    j["token_type"] = "Bearer";
    if (FValidadeToken > 0) {
        j["expires_in"] = FValidadeToken;
    }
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
    if (FPerfil.ExigeChaveAplicacao && Campo(LerFormulario(consulta), "gw-dev-app-key").empty()) {
        return ErroAcesso("gw-dev-app-key não informada.");
    }
    if (FPerfil.ExigeCabecalhoClientId && req.get_header_value("client_id").empty()) {
        return ErroAcesso("Cabeçalho client_id não informado.");
    }
    const std::string autorizacao = req.get_header_value("Authorization");
    const std::string token = Minusculas(autorizacao.substr(0, 7)) == "bearer " ? autorizacao.substr(7) : "";
    const auto it = FTokens.find(token);
    if (it == FTokens.end() || TRelogio::now() > it->second) {
        return ErroAcesso("Token de acesso ausente, inválido ou expirado.");
    }

    if (FConfiguracao.Falhas != nullptr && FConfiguracao.Falhas->NaoHabilitado) {
        return Erro(403, "AcessoNegado", "Acesso Negado", "Cliente não está homologado para utilizar a API Pix.");
    }
    const std::string& m = req.method;
    const bool bb = FPerfil.FormaErro == TFormaErro::BancoDoBrasil;
    if (resto == "/cob" && m == "POST") {
        return Criar("", req.body, false);
    }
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

TSimulador::TResposta TSimulador::Criar(const std::string& txidPedido, const std::string& corpo, bool textoImagem)
{
    std::string txid = txidPedido;
    if (!txid.empty() && !TxIdValido(txid)) {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.", "O txid deve ter de 26 a 35 letras e dígitos.",
                    {{"O campo txid não respeita o schema.", "txid"}});
    }
    if (!txid.empty() && FCobrancas.count(txid)) {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.", "O txid informado já foi utilizado.",
                    {{"O txid já está em uso.", "txid"}});
    }
    const auto j = LerJson(corpo);
    if (!j) {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.", "O corpo da requisição não é um JSON válido.");
    }
    TViolacoes violacoes;
    ConferirCobranca(*j, true, violacoes);
    if (j->contains("status")) {
        violacoes.emplace_back("O campo cob.status não é aceito na criação.", "cob.status");
    }
    if (!violacoes.empty()) {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.",
                    "A requisição que busca criar uma cobrança não respeita o schema.", violacoes);
    }
    while (txid.empty() || FCobrancas.count(txid)) {
        txid = TextoAleatorio(FGerador, 32);
    }
    TCobranca c;
    c.TxId = txid;
    c.LocId = FProximoLoc++;
    c.Location = "pix.simulador.tecoro.local/qr/v2/";
    const std::size_t resto = FTamanhoLocation > c.Location.size() ? FTamanhoLocation - c.Location.size() : 32;
    c.Location += Minusculas(TextoAleatorio(FGerador, resto, true));
    c.Valor = (*j)["valor"]["original"].get<std::string>();
    c.Chave = TextoJson(*j, "chave");
    c.Criacao = TRelogio::now();
    if (j->contains("calendario") && (*j)["calendario"].contains("expiracao")) {
        c.Expiracao = (*j)["calendario"]["expiracao"].get<int>();
    }
    c.TextoImagem = textoImagem;
    CopiarOpcionais(*j, c.Solicitada);
    TCobranca& guardada = FCobrancas[txid] = std::move(c);
    return Json(FPerfil.StatusCriacao, MontarCobranca(guardada, false));
}

TSimulador::TResposta TSimulador::Consultar(const std::string& txid)
{
    auto it = FCobrancas.find(txid);
    if (it == FCobrancas.end()) {
        return Erro(404, "NaoEncontrado", "Não Encontrado", "Cobrança não encontrada para o txid informado.");
    }
    return Json(200, MontarCobranca(it->second, true));
}

TSimulador::TResposta TSimulador::Revisar(const std::string& txid, const std::string& corpo)
{
    auto it = FCobrancas.find(txid);
    if (it == FCobrancas.end()) {
        return Erro(404, "NaoEncontrado", "Não Encontrado", "Cobrança não encontrada para o txid informado.");
    }
    const auto j = LerJson(corpo);
    if (!j) {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.", "O corpo da requisição não é um JSON válido.");
    }
    TViolacoes violacoes;
    ConferirCobranca(*j, false, violacoes);
    if (!violacoes.empty()) {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.",
                    "A requisição que busca alterar uma cobrança não respeita o schema.", violacoes);
    }
    TCobranca& c = it->second;
    AtualizarExpiracao(c);
    if (c.Status != "ATIVA") {
        return Erro(400, "CobOperacaoInvalida", "Cobrança inválida.",
                    "A cobrança está " + c.Status + " e não pode ser revisada.");
    }
    if (j->contains("status")) {
        c.Status = TextoJson(*j, "status");
    }
    if (j->contains("valor")) {
        c.Valor = (*j)["valor"]["original"].get<std::string>();
    }
    if (j->contains("calendario") && (*j)["calendario"].contains("expiracao")) {
        c.Expiracao = (*j)["calendario"]["expiracao"].get<int>();
    }
    CopiarOpcionais(*j, c.Solicitada);
    ++c.Revisao;
    return Json(FPerfil.StatusRevisao, MontarCobranca(c, false));
}

namespace {

// An RFC 3339 date-time ("2026-12-13T10:00:00.123-03:00", "...Z"); std::nullopt when malformed.
std::optional<TRelogio::time_point> LerHorario(const std::string& texto)
{
    std::tm tm{};
    int lidos = 0;
    if (std::sscanf(texto.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &lidos) != 6) {
        return std::nullopt;
    }
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    size_t i = static_cast<size_t>(lidos);
    long ms = 0;
    if (i < texto.size() && texto[i] == '.') {
        long fator = 100;
        for (++i; i < texto.size() && std::isdigit(static_cast<unsigned char>(texto[i])); ++i, fator /= 10) {
            ms += (texto[i] - '0') * fator;
        }
    }
    long deslocamento = 0; // seconds east of UTC
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) {
        int h = 0, m = 0;
        if (std::sscanf(texto.c_str() + i + 1, "%2d:%2d", &h, &m) != 2) {
            return std::nullopt;
        }
        deslocamento = (texto[i] == '-' ? -1 : 1) * (h * 3600L + m * 60L);
    }
    else if (i >= texto.size() || (texto[i] != 'Z' && texto[i] != 'z')) {
        return std::nullopt;
    }
    return TRelogio::from_time_t(timegm(&tm) - deslocamento) + std::chrono::milliseconds(ms);
}

} // namespace

TSimulador::TResposta TSimulador::Listar(const std::string& consulta)
{
    if (FStatusListagem != 0) {
        return Erro(FStatusListagem, "NaoEncontrado", "Não Encontrado", "Listagem de cobranças indisponível.");
    }
    const auto campos = LerFormulario(consulta);
    const auto inicio = LerHorario(Campo(campos, "inicio"));
    const auto fim = LerHorario(Campo(campos, "fim"));
    TViolacoes violacoes;
    if (!inicio) {
        violacoes.emplace_back("O campo inicio não respeita o schema.", "inicio");
    }
    if (!fim) {
        violacoes.emplace_back("O campo fim não respeita o schema.", "fim");
    }
    const std::string status = Campo(campos, "status");
    const std::string textoPagina = Campo(campos, "paginacao.paginaAtual");
    const std::string textoItens = Campo(campos, "paginacao.itensPorPagina");
    const int pagina = textoPagina.empty() ? 0 : std::atoi(textoPagina.c_str());
    const int itens = textoItens.empty() ? 100 : std::atoi(textoItens.c_str());
    if (pagina < 0 || itens < 1 || itens > 1000) {
        violacoes.emplace_back("A paginação não respeita o schema.", "paginacao");
    }
    if (!violacoes.empty()) {
        return Erro(400, "ConsultaInvalida", "Consulta inválida.", "Os parâmetros da consulta não respeitam o schema.",
                    violacoes);
    }
    std::vector<TCobranca*> achadas;
    for (auto& [txid, c] : FCobrancas) {
        AtualizarExpiracao(c);
        if (c.Criacao >= *inicio && c.Criacao <= *fim && (status.empty() || c.Status == status)) {
            achadas.push_back(&c);
        }
    }
    std::sort(achadas.begin(), achadas.end(),
              [](const TCobranca* a, const TCobranca* b) { return a->Criacao < b->Criacao; });
    const int total = static_cast<int>(achadas.size());
    TJson cobs = TJson::array();
    for (int i = pagina * itens; i < total && i < (pagina + 1) * itens; ++i) {
        // Without the payments, as the listing of many PSPs: a concluded charge is consulted for them.
        cobs.push_back(MontarCobranca(*achadas[static_cast<size_t>(i)], false));
    }
    TJson j;
    j["parametros"] = {{"inicio", HorarioISO(*inicio)},
                       {"fim", HorarioISO(*fim)},
                       {"paginacao",
                        {{"paginaAtual", pagina},
                         {"itensPorPagina", itens},
                         {"quantidadeDePaginas", (total + itens - 1) / itens},
                         {"quantidadeTotalDeItens", total}}}};
    j["cobs"] = cobs;
    return Json(200, j);
}

void TSimulador::AtualizarExpiracao(TCobranca& c) const
{
    if (c.Status == "ATIVA" && TRelogio::now() > c.Criacao + std::chrono::seconds(c.Expiracao)) {
        c.Status = "REMOVIDA_PELO_PSP";
    }
}

TJson TSimulador::MontarCobranca(TCobranca& c, bool completa)
{
    AtualizarExpiracao(c);
    TJson j;
    j["calendario"] = {{"criacao", HorarioISO(c.Criacao)}, {"expiracao", c.Expiracao}};
    j["txid"] = c.TxId;
    j["revisao"] = c.Revisao;
    j["loc"] = {{"id", c.LocId}, {"location", c.Location}, {"tipoCob", "cob"}};
    j["location"] = c.Location;
    j["status"] = c.Status;
    if (c.Solicitada.contains("devedor")) {
        j["devedor"] = c.Solicitada["devedor"];
    }
    j["valor"] = {{"original", c.Valor}};
    if (c.Solicitada.contains("modalidadeAlteracao")) {
        j["valor"]["modalidadeAlteracao"] = c.Solicitada["modalidadeAlteracao"];
    }
    j["chave"] = c.Chave;
    for (const char* membro : {"solicitacaoPagador", "infoAdicionais"}) {
        if (c.Solicitada.contains(membro)) {
            j[membro] = c.Solicitada[membro];
        }
    }
    // A location too long for the BR Code's merchant account field (99 characters with its sub-fields): the
    // answer carries the location alone, as a PSP that builds no payload.
    if (c.Location.size() <= kMaximoLocation) {
        j[c.TextoImagem ? "textoImagemQRcode" : "pixCopiaECola"] = BRCodeDinamico(c.Location, c.Valor);
    }
    if (completa && c.Pagamento) {
        TJson pix = {{"endToEndId", c.Pagamento->EndToEndId},
                     {"txid", c.TxId},
                     {"valor", c.Pagamento->Valor},
                     {"chave", c.Chave},
                     {"horario", c.Pagamento->Horario}};
        if (!c.Pagamento->InfoPagador.empty()) {
            pix["infoPagador"] = c.Pagamento->InfoPagador;
        }
        if (TJson devolucoes = DevolucoesDoPix(c.Pagamento->EndToEndId); !devolucoes.empty()) {
            pix["devolucoes"] = std::move(devolucoes);
        }
        j["pix"] = TJson::array({pix});
    }
    return j;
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
        const std::string codigo = std::to_string(4769000 + status);
        const std::string mensagem = violacoes.empty() ? detalhe : violacoes.front().first;
        TJson erro = {{"codigo", codigo},
                      {"versao", "1"},
                      {"mensagem", mensagem},
                      {"ocorrencia", "CE" + TextoAleatorio(FGerador, 10, true)}};
        return Json(status, TJson{{"erros", TJson::array({erro})}});
    }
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
        return Json(401, TJson{{"statusCode", 401}, {"error", "Unauthorized"}, {"message", detalhe}});
    }
    return Erro(401, "AcessoNegado", "Não Autorizado", detalhe);
}

} // namespace tecoro::simulador
