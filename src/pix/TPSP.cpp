/*
 * Drives a PSP's HTTP exchange for the PIX API. PrepararHTTP authenticates when needed and clears
 * the request. AcessarEndPoint then adds the bearer header, builds the URL from the environment
 * host, path, path segments and query, runs the optional request and response hooks, and calls
 * TransmitirHttp. TransmitirHttp applies proxy, timeout, CA and headers, and decompresses the
 * answer. Error answers become a TPIXProblema, and a 401 drops the authenticated flag. Token
 * requests go through the same HTTP client, and client credentials are kept XOR-masked in memory.
 */
#include "pix/TPSP.h"

#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "pix/TPixDescompressao.h"
#include "pix/TPixExcecoes.h"

#include <algorithm>

namespace tecoro {

namespace {

const char* const kSemPSP = "Componente PSP não atribuido";

// Joins lines with CRLF and no trailing separator: {"a","b"} gives "a\r\nb", and an empty list
// gives "".
std::string Juntar(const std::vector<std::string>& linhas)
{
    std::string r;
    for (const auto& l : linhas) {
        if (!r.empty()) {
            r += "\r\n";
        }
        r += l;
    }
    return r;
}

// A new masking key: the time of day as nine digits.
std::string NovaChaveMascara()
{
    return Agora().Formatar("hhnnsszzz");
}

void GuardarMascarado(const std::string& v, std::string& mascarado, std::string& chave)
{
    // When the stored key still masks v to the stored text, the value is unchanged and the key is
    // kept; otherwise a new key is taken and v is masked again.
    if (!chave.empty() && MascararTexto(v, chave) == mascarado) {
        return;
    }
    chave = NovaChaveMascara();
    mascarado = MascararTexto(v, chave);
}

} // namespace

std::string MascararTexto(const std::string& texto, const std::string& chave)
{
    if (texto.empty() || chave.empty()) {
        return texto;
    }
    std::string r = texto;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const char k = chave[i % chave.size()];
        // Bytes equal to their key byte are left as they are, so XOR never turns a byte into zero.
        if (r[i] != k) {
            r[i] = static_cast<char>(r[i] ^ k);
        }
    }
    return r;
}

std::string GerarTxIdAleatorio()
{
    std::string r;
    for (char c : NovoGuid()) {
        // Hyphens are dropped and ASCII lower-case letters are upper-cased; a 36-character GUID
        // with four hyphens gives 32 characters.
        if (c != '-') {
            r += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return r;
}

// TPSP

TPSP::TPSP()
    : FepCob(std::make_unique<TPixEndPointCob>(this)), FepPix(std::make_unique<TPixEndPointPix>(this)),
      FepCobV(std::make_unique<TPixEndPointCobV>(this))
{
}

TPSP::~TPSP()
{
    // Through friendship the facade's link is cleared, so the facade does not keep a pointer to
    // this destroyed PSP.
    if (FPixCD != nullptr) {
        FPixCD->RegistrarLog("Removendo PSP: " + NomeClasse() + ", Nome: " + Nome);
        FPixCD->FPSP = nullptr;
    }
}

void TPSP::SetPixCD(TPixCD* pixCD)
{
    // Linking is left to the facade's SetPSP; the early return makes setting the same facade again
    // do nothing.
    if (pixCD == FPixCD) {
        return;
    }
    if (pixCD == nullptr) {
        FPixCD->SetPSP(nullptr);
    }
    else {
        pixCD->SetPSP(this);
    }
}

void TPSP::SetChavePIX(const std::string& v)
{
    if (v == FChavePIX) {
        return;
    }
    // The type is identified from the text as given, while the stored key is the trimmed text.
    const TPIXTipoChave tipo = IdentificarTipoChave(v);
    if (tipo == TPIXTipoChave::tchNenhuma) {
        throw EPixException(FormatarMensagem("Chave Inválida: %s", {v}));
    }
    FChavePIX = Aparar(v);
    FTipoChave = tipo;
}

std::string TPSP::ClientID() const
{
    // Masked values are unmasked on every read; MascararTexto undoes its own masking with the same
    // key.
    return MascararTexto(FClientID, FClientIDChave);
}

void TPSP::SetClientID(const std::string& v)
{
    GuardarMascarado(v, FClientID, FClientIDChave);
}

std::string TPSP::ClientSecret() const
{
    return MascararTexto(FClientSecret, FClientSecretChave);
}

void TPSP::SetClientSecret(const std::string& v)
{
    GuardarMascarado(v, FClientSecret, FClientSecretChave);
}

void TPSP::RegistrarLog(const std::string& linha, int nivel) const
{
    if (FPixCD != nullptr) {
        FPixCD->RegistrarLog(linha, nivel);
    }
}

void TPSP::VerificarPixCD() const
{
    if (FPixCD == nullptr) {
        throw EPixException(kSemPSP);
    }
}

const TPixConfiguracao& TPSP::Configuracao() const
{
    VerificarPixCD();
    return FPixCD->Configuracao;
}

TPixCDAmbiente TPSP::Ambiente() const
{
    VerificarPixCD();
    return FPixCD->Ambiente;
}

void TPSP::VerificarAutenticacao()
{
    // Authentication comes first, then the expiry check, so a token obtained just now is also
    // checked against its validity.
    if (!fpAutenticado) {
        RegistrarLog("Autenticar", 3);
        Autenticar();
    }
    VerificarValidadeToken();
}

void TPSP::VerificarValidadeToken()
{
    // A zero validity means no expiry is known, so no renewal is attempted.
    if (!fpValidadeToken.Zero() && Agora() > fpValidadeToken) {
        RegistrarLog("RenovarToken", 3);
        RenovarToken();
    }
}

void TPSP::RenovarToken()
{
    Autenticar();
}

void TPSP::Autenticar()
{
    // The base has no token request; PSP classes that need one fetch the token in their own
    // Autenticar.
    fpAutenticado = true;
}

void TPSP::Clear()
{
    FHttp.Limpar();
    URLPathParams.clear();
    URLQueryParams.Clear();
    FepCob->Clear();
    FepPix->Clear();
    FepCobV->Clear();
}

void TPSP::PrepararHTTP()
{
    RegistrarLog("PrepararHTTP", 3);
    // Without a facade this raises before any authentication is tried.
    VerificarPixCD();
    // Reset so that TokenNovo reports only a token fetched during this operation.
    fpTokenNovo = false;
    VerificarAutenticacao();
    // Cleared after authentication because the token request uses the same HTTP client; its
    // headers, body and Basic credentials must not leak into the endpoint request.
    LimparHTTP();
}

void TPSP::LimparHTTP()
{
    RegistrarLog("LimparHTTP", 3);
    FHttp.Limpar();
    URLPathParams.clear();
    URLQueryParams.Clear();
    FHttp.UsuarioBasico.clear();
    FHttp.SenhaBasica.clear();
}

void TPSP::AjustarCorpo(const std::string&, const std::string&, std::string&) {}

void TPSP::ConfigurarAutenticacao(const std::string& metodo, const std::string& endPoint)
{
    RegistrarLog("ConfigurarAutenticacao( " + metodo + ", " + endPoint + " )", 3);
    if (!fpToken.empty()) {
        // Inserted at the front, so the Authorization header comes before the headers added later
        // by ConfigurarHeaders.
        FHttp.Cabecalhos.insert(FHttp.Cabecalhos.begin(), "Authorization:Bearer " + fpToken);
    }
}

bool TPSP::AcessarEndPoint(const std::string& metodo, const std::string& endPoint, int& status, std::string& resposta)
{
    resposta.clear();
    RegistrarLog("AcessarEndPoint( " + metodo + ", " + endPoint + " )", 2);
    // A create, a revision or a refund must never be sent twice behind our back (a second charge, a refused
    // repeat of our txid or refund id): an answer lost with a kept connection leaves it uncertain, for the caller
    // to look up. A consult may go again freely.
    FHttp.Unico = metodo != "GET";
    ConfigurarAutenticacao(metodo, endPoint);
    // The URL is built before the hook runs, so the hook sees the final URL and may replace it.
    std::string url = CalcularURLEndPoint(metodo, endPoint);
    std::string metodoReq = metodo;
    if (fpQuandoAcessarEndPoint) {
        const std::string urlAntes = url, metodoAntes = metodoReq, corpoAntes = FHttp.Corpo;
        fpQuandoAcessarEndPoint(endPoint, url, metodoReq);
        RegistrarLog("ChamarEventoQuandoAcessarEndPoint( " + endPoint + ", " + url + ", " + metodoReq + " )", 3);
        if (url != urlAntes) {
            RegistrarLog("  URL modificada: " + urlAntes + " -> " + url, 3);
        }
        if (metodoReq != metodoAntes) {
            RegistrarLog("  Method modificado: " + metodoAntes + " -> " + metodoReq, 3);
        }
        // The hook may also change the body through the HTTP client; only the fact is logged at
        // this level, and the original body is logged at the more detailed level.
        if (FHttp.Corpo != corpoAntes) {
            RegistrarLog("  Body Modificado", 3);
            RegistrarLog("  Body Original:\r\n" + corpoAntes, 4);
        }
    }
    const bool ok = TransmitirHttp(metodoReq, url, status, resposta);
    if (fpQuandoReceberRespostaEndPoint) {
        const int statusAntes = status;
        const std::string respostaAntes = resposta;
        fpQuandoReceberRespostaEndPoint(endPoint, url, resposta, status, metodoReq);
        RegistrarLog("ChamarEventoQuandoReceberRespostaEndPoint( " + endPoint + ", " + metodoReq + " )", 3);
        if (status != statusAntes) {
            RegistrarLog("  ResultCode modificado: " + std::to_string(statusAntes) + " -> " + std::to_string(status),
                         3);
        }
        if (resposta != respostaAntes) {
            RegistrarLog("  RespostaHTTP Modificada:", 3);
            RegistrarLog("  RespostaHttp Original:\r\n" + respostaAntes, 4);
        }
    }
    RegistrarLog("  ResultCode:" + std::to_string(status), 2);
    RegistrarLog("  RespostaHttp: " + resposta, 3);
    // ok is the transfer result, not a success status; the caller must still check status.
    return ok;
}

std::string TPSP::ObterURLAmbiente(TPixCDAmbiente)
{
    throw EPixHttpException(
        FormatarMensagem("Método %s não implementado na Classe %s", {"ObterURLAmbiente", NomeClasse()}));
}

std::string TPSP::CalcularCaminhoEndPoint(const std::string&, const std::string& endPoint)
{
    return Aparar(endPoint);
}

void TPSP::AjustarParametrosCaminho(const std::string&, const std::string&) {}

void TPSP::AjustarParametrosConsulta(const std::string&, const std::string&) {}

std::string TPSP::CalcularURLEndPoint(const std::string& metodo, const std::string& endPoint)
{
    RegistrarLog("CalcularURLEndPoint( " + metodo + ", " + endPoint + " )", 4);
    const std::string caminho = CalcularCaminhoEndPoint(metodo, endPoint);
    // The environment's base URL loses any trailing slash before the path is appended. Example:
    // base "X/v2/", path "/cob" and path segment "T1" give "X/v2/cob/T1", followed by "?" and the
    // query when there is one.
    std::string url = SemBarraFinal(ObterURLAmbiente(Ambiente()));
    url += caminho;
    // The adjustment hooks run after the path is computed and before URLPathParams and
    // URLQueryParams are read, so what they add ends up in this URL.
    AjustarParametrosCaminho(metodo, endPoint);
    AjustarParametrosConsulta(metodo, endPoint);
    for (const auto& segmento : URLPathParams) {
        url = ComBarraFinal(url) + SemBarraFinal(CodificarElementoURL(segmento));
    }
    const std::string consulta = URLQueryParams.AsURL();
    if (!consulta.empty()) {
        url += "?" + consulta;
    }
    RegistrarLog("  " + url, 4);
    return url;
}

void TPSP::ConfigurarHTTP()
{
    RegistrarLog("ConfigurarHTTP", 3);
    ConfigurarProxy();
    ConfigurarTimeOut();
    FHttp.TLS.ArquivoCA = Configuracao().ArquivoCA;
    // HTTP/1.1 keeps the connection (and its mutual-TLS handshake) for the next request of this PSP object.
    FHttp.VersaoProtocolo = "1.1";
}

void TPSP::ConfigurarProxy()
{
    RegistrarLog("ConfigurarProxy", 4);
    // Reads the facade without a check; TransmitirHttp calls VerificarPixCD before it gets here.
    const THttpProxy& p = FPixCD->Proxy;
    FHttp.Proxy = TProxyHttp{p.Host, p.Port, p.User, p.Pass};
}

void TPSP::ConfigurarTimeOut()
{
    RegistrarLog("ConfigurarTimeOut", 4);
    // A timeout of 0 leaves the HTTP client's own timeout in place.
    if (FPixCD->TimeOut != 0) {
        FHttp.TempoLimite = FPixCD->TimeOut;
    }
}

void TPSP::ConfigurarHeaders(const std::string& metodo, const std::string& url)
{
    RegistrarLog("ConfigurarHeaders( " + metodo + ", " + url + " )", 3);
    FHttp.Cabecalhos.push_back("Accept-Encoding: gzip, compress, deflate");
}

bool TPSP::TransmitirHttp(const std::string& metodo, const std::string& url, int& status, std::string& resposta)
{
    VerificarPixCD();
    RegistrarLog("TransmitirHttp( " + metodo + ", " + url + " )", 2);
    ConfigurarHTTP();
    ConfigurarHeaders(metodo, url);
    RegistrarLog("  Req.Headers:\r\n" + Juntar(FHttp.Cabecalhos), 3);
    RegistrarLog("  Req.Body:\r\n" + FHttp.Corpo, 3);

    const bool ok = FHttp.Executar(metodo, url);
    // The status is copied even when the transfer failed, so callers always receive the client's
    // current status.
    status = FHttp.Status;
    RegistrarLog("  ResultCode: " + std::to_string(status) + " - " + (ok ? FHttp.Razao : FHttp.DescreverFalha("banco")),
                 2);
    RegistrarLog("  Resp.Headers:\r\n" + Juntar(FHttp.CabecalhosResposta), 4);

    std::string codificacao;
    for (const auto& linha : FHttp.CabecalhosResposta) {
        const auto dois = linha.find(':');
        // The response headers are searched without regard to case, and the first Content-Encoding
        // line wins.
        if (dois != std::string::npos && IgualSemCaixa(Aparar(linha.substr(0, dois)), "Content-Encoding")) {
            codificacao = Aparar(linha.substr(dois + 1));
            break;
        }
    }
    // Matched as substrings, so any value that contains one of these names is decompressed.
    if (codificacao.find("gzip") != std::string::npos || codificacao.find("compress") != std::string::npos ||
        codificacao.find("deflate") != std::string::npos) {
        RegistrarLog("    Decompress Content", 3);
        resposta = Descomprimir(FHttp.Resposta);
    }
    else {
        resposta = FHttp.Resposta;
    }
    RegistrarLog("Resp.Body:\r\n" + resposta, 3);
    return ok;
}

void TPSP::TratarRetornoComErro(int status, const std::string& resposta, TPIXProblema& problema)
{
    RegistrarLog("TratarRetornoComErro( " + std::to_string(status) + " )", 3);
    if (status == 401) {
        // A 401 drops the authenticated flag, so the next PrepararHTTP fetches a token again.
        fpAutenticado = false;
    }
    problema.Clear();
    // A blank body cannot be a problem document, so the record is filled from the HTTP state
    // alone.
    if (Aparar(resposta).empty()) {
        PreencherProblemaComHTTP(problema);
        return;
    }
    try {
        // AsJSON clears first, so a parse failure leaves a cleared or partly read record.
        problema.AsJSON(resposta);
    }
    catch (const std::exception&) {
        // An error page that is not a problem document: the HTTP status fills the record below.
    }
    // A document without detail is completed from the HTTP state; fields that were read are kept.
    if (problema.detail.empty()) {
        PreencherProblemaComHTTP(problema);
    }
}

void TPSP::PreencherProblemaComHTTP(TPIXProblema& problema)
{
    // Each field is filled only while still empty, so values taken from the PSP's document win.
    if (problema.status == 0) {
        problema.status = FHttp.Status;
    }
    // Without an answer the status stays 500, and the record says why no answer came.
    const bool semResposta = FHttp.Falha != TFalhaTransporte::ftNenhuma;
    if (problema.title.empty()) {
        problema.title = semResposta ? FHttp.DescreverFalha("banco", false) : FHttp.Razao;
    }
    if (problema.detail.empty()) {
        problema.detail = semResposta ? FHttp.ErroTransferencia : FHttp.Resposta;
    }
}

void TPSP::EnviarRequisicaoToken(const std::string& url, const std::function<void(const TJson&)>& extras)
{
    int status = 0;
    std::string resposta;
    const bool respondeu = TransmitirHttp("POST", url, status, resposta);
    // Any status other than 200 raises, including other 2xx codes; when the transfer itself
    // failed, the transport failure comes first in the message.
    if (status != 200) {
        std::string mensagem =
            FormatarMensagem("Erro HTTP: %d, Metodo: %s, URL: %s", {std::to_string(status), "POST", url});
        if (!respondeu) {
            mensagem = FHttp.DescreverFalha("banco") + "\r\n" + mensagem;
        }
        LevantarLogado(EPixHttpException(mensagem));
    }
    const TJson json = LerJson(resposta);
    if (extras) {
        extras(json);
    }
    const std::string token = Aparar(JsonTexto(json, "access_token"));
    if (token.empty()) {
        LevantarLogado(EPixHttpException("Erro de Autenticação"));
    }
    // A missing or non-positive expires_in leaves the validity at zero, meaning no expiry; 3600
    // means now plus 3600 seconds.
    const std::int64_t expira = JsonInteiro(json, "expires_in");
    fpToken = token;
    fpValidadeToken = expira > 0 ? Agora().IncSegundos(expira) : TDataHora();
    // The token state is changed only after every check has passed, so a failed request leaves the
    // previous token in place.
    fpAutenticado = true;
    fpTokenNovo = true;
}

void TPSP::SolicitarTokenBasico(const std::string& url, const std::function<void(const TJson&)>& extras)
{
    // The credentials are unmasked here and sent as Base64 of "id:secret"; PrepararHTTP's later
    // LimparHTTP removes this header again.
    Http().Cabecalhos.push_back("Authorization: Basic " + CodificarBase64Padrao(ClientID() + ":" + ClientSecret()));
    TQueryParams form;
    form.Values("grant_type", "client_credentials");
    form.Values("scope", "cob.read cob.write pix.read pix.write");
    Http().Corpo = form.AsURL();
    // The form body replaces any body already on the client; EnviarRequisicaoToken POSTs it to
    // url.
    Http().TipoConteudo = "application/x-www-form-urlencoded";
    EnviarRequisicaoToken(url, extras);
}

} // namespace tecoro
