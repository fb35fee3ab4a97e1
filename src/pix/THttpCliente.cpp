#include "pix/THttpCliente.h"

#include "platform/TkoBiblioteca.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <curl/curl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sstream>

namespace tecoro {

namespace {

// libcurl's functions, bound at the first client made and initialised once.
struct TCurl
{
    decltype(&::curl_global_init) GlobalInit = nullptr;
    decltype(&::curl_easy_init) EasyInit = nullptr;
    decltype(&::curl_easy_cleanup) EasyCleanup = nullptr;
    decltype(&::curl_easy_reset) EasyReset = nullptr;
    CURLcode (*EasySetopt)(CURL*, CURLoption, ...) = nullptr;
    decltype(&::curl_easy_perform) EasyPerform = nullptr;
    CURLcode (*EasyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    decltype(&::curl_easy_strerror) EasyStrerror = nullptr;
    decltype(&::curl_slist_append) SlistAppend = nullptr;
    decltype(&::curl_slist_free_all) SlistFreeAll = nullptr;
    bool Completa = false;

    TCurl()
    {
        using plataforma::LigarFuncao;
        const auto b = plataforma::TkoBibliotecaSistema::Curl;
        Completa =
            LigarFuncao(GlobalInit, b, "curl_global_init") && LigarFuncao(EasyInit, b, "curl_easy_init") &&
            LigarFuncao(EasyCleanup, b, "curl_easy_cleanup") && LigarFuncao(EasyReset, b, "curl_easy_reset") &&
            LigarFuncao(EasySetopt, b, "curl_easy_setopt") && LigarFuncao(EasyPerform, b, "curl_easy_perform") &&
            LigarFuncao(EasyGetinfo, b, "curl_easy_getinfo") && LigarFuncao(EasyStrerror, b, "curl_easy_strerror") &&
            LigarFuncao(SlistAppend, b, "curl_slist_append") && LigarFuncao(SlistFreeAll, b, "curl_slist_free_all");
        if (Completa) {
            GlobalInit(CURL_GLOBAL_DEFAULT);
        }
    }
};

// Null when the system has no usable libcurl.
const TCurl* Curl()
{
    static const TCurl curl;
    return curl.Completa ? &curl : nullptr;
}

void IniciarCurl()
{
    Curl();
}

bool ComecaSemCaixa(const std::string& linha, const std::string& prefixo)
{
    if (linha.size() < prefixo.size()) {
        return false;
    }
    for (size_t i = 0; i < prefixo.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(linha[i])) !=
            std::tolower(static_cast<unsigned char>(prefixo[i]))) {
            return false;
        }
    }
    return true;
}

bool TemCabecalho(const std::vector<std::string>& linhas, const std::string& nome)
{
    const std::string comDoisPontos = nome + ":";
    const std::string comPontoEVirgula = nome + ";";
    return std::any_of(linhas.begin(), linhas.end(), [&](const std::string& l) {
        return ComecaSemCaixa(l, comDoisPontos) || ComecaSemCaixa(l, comPontoEVirgula);
    });
}

std::string ErroOpenSSL(const std::string& contexto)
{
    std::string texto = contexto;
    if (unsigned long e = ERR_peek_last_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        texto += ": ";
        texto += buf;
    }
    ERR_clear_error();
    return texto;
}

bool LerArquivo(const std::string& caminho, std::string& conteudo)
{
    std::ifstream f(caminho, std::ios::binary);
    if (!f) {
        return false;
    }
    conteudo.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Hands the key password to OpenSSL while the context is being set up.
int SenhaDaChave(char* buf, int tamanho, int /*gravar*/, void* dados)
{
    const auto* senha = static_cast<const std::string*>(dados);
    const int n = std::min<int>(tamanho, static_cast<int>(senha->size()));
    std::copy_n(senha->data(), n, buf);
    return n;
}

// Loads the client credentials into a fresh TLS context. Every step that is asked for and fails
// fails the connection. Returns an empty text on success, the cause otherwise.
std::string CarregarCredenciais(SSL_CTX* ctx, const TConfiguracaoTLS& c)
{
    ERR_clear_error();
    SSL_CTX_set_default_passwd_cb(ctx, SenhaDaChave);
    SSL_CTX_set_default_passwd_cb_userdata(ctx, const_cast<std::string*>(&c.Senha));
    struct TLimparSenha
    {
        SSL_CTX* Ctx;
        ~TLimparSenha()
        {
            SSL_CTX_set_default_passwd_cb(Ctx, nullptr);
            SSL_CTX_set_default_passwd_cb_userdata(Ctx, nullptr);
        }
    } limparSenha{ctx};

    if (!c.ArquivoCA.empty() && SSL_CTX_load_verify_locations(ctx, c.ArquivoCA.c_str(), nullptr) != 1) {
        return ErroOpenSSL("autoridades em " + c.ArquivoCA);
    }
    if (c.Protocolos != 0) {
        long sem = 0;
        if (!(c.Protocolos & ptlsTLS1)) {
            sem |= SSL_OP_NO_TLSv1;
        }
        if (!(c.Protocolos & ptlsTLS11)) {
            sem |= SSL_OP_NO_TLSv1_1;
        }
        if (!(c.Protocolos & ptlsTLS12)) {
            sem |= SSL_OP_NO_TLSv1_2;
        }
        if (!(c.Protocolos & ptlsTLS13)) {
            sem |= SSL_OP_NO_TLSv1_3;
        }
        SSL_CTX_set_options(ctx, sem);
    }

    bool temCertificado = false, temChave = false;
    if (!c.ArquivoCertificado.empty()) {
        const char* arq = c.ArquivoCertificado.c_str();
        if (SSL_CTX_use_certificate_chain_file(ctx, arq) != 1) {
            ERR_clear_error();
            if (SSL_CTX_use_certificate_file(ctx, arq, SSL_FILETYPE_PEM) != 1) {
                ERR_clear_error();
                if (SSL_CTX_use_certificate_file(ctx, arq, SSL_FILETYPE_ASN1) != 1) {
                    return ErroOpenSSL("certificado em " + c.ArquivoCertificado);
                }
            }
        }
        temCertificado = true;
    }
    if (!c.Certificado.empty()) {
        if (SSL_CTX_use_certificate_ASN1(ctx, static_cast<int>(c.Certificado.size()),
                                         reinterpret_cast<const unsigned char*>(c.Certificado.data())) != 1) {
            return ErroOpenSSL("certificado");
        }
        temCertificado = true;
    }
    if (!c.ArquivoChavePrivada.empty()) {
        const char* arq = c.ArquivoChavePrivada.c_str();
        if (SSL_CTX_use_PrivateKey_file(ctx, arq, SSL_FILETYPE_PEM) != 1) {
            ERR_clear_error();
            if (SSL_CTX_use_PrivateKey_file(ctx, arq, SSL_FILETYPE_ASN1) != 1) {
                return ErroOpenSSL("chave privada em " + c.ArquivoChavePrivada);
            }
        }
        temChave = true;
    }
    if (!c.ChavePrivada.empty()) {
        const auto* p = reinterpret_cast<const unsigned char*>(c.ChavePrivada.data());
        const long n = static_cast<long>(c.ChavePrivada.size());
        if (SSL_CTX_use_PrivateKey_ASN1(EVP_PKEY_RSA, ctx, p, n) != 1) {
            // Not a bare RSA key: accept PKCS#8 and other key types too.
            ERR_clear_error();
            EVP_PKEY* chave = d2i_AutoPrivateKey(nullptr, &p, n);
            const bool ok = chave && SSL_CTX_use_PrivateKey(ctx, chave) == 1;
            EVP_PKEY_free(chave);
            if (!ok) {
                return ErroOpenSSL("chave privada");
            }
        }
        temChave = true;
    }
    if (!c.PFX.empty() || !c.ArquivoPFX.empty()) {
        std::string bytes = c.PFX;
        if (bytes.empty() && !LerArquivo(c.ArquivoPFX, bytes)) {
            return "arquivo PFX ilegível: " + c.ArquivoPFX;
        }
        BIO* bio = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
        PKCS12* p12 = bio ? d2i_PKCS12_bio(bio, nullptr) : nullptr;
        BIO_free(bio);
        if (!p12) {
            return ErroOpenSSL("PFX inválido");
        }
        EVP_PKEY* chave = nullptr;
        X509* cert = nullptr;
        STACK_OF(X509)* cadeia = nullptr;
        const bool lido = PKCS12_parse(p12, c.Senha.c_str(), &chave, &cert, &cadeia) == 1;
        PKCS12_free(p12);
        std::string erro;
        if (!lido || !cert || !chave) {
            erro = ErroOpenSSL("PFX: senha ou conteúdo inválido");
        }
        else if (SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, chave) != 1) {
            erro = ErroOpenSSL("PFX: certificado ou chave recusados");
        }
        else {
            SSL_CTX_clear_chain_certs(ctx);
            for (int i = 0; cadeia && i < sk_X509_num(cadeia); ++i) {
                if (SSL_CTX_add1_chain_cert(ctx, sk_X509_value(cadeia, i)) != 1) {
                    erro = ErroOpenSSL("PFX: cadeia recusada");
                    break;
                }
            }
            temCertificado = temChave = true;
        }
        EVP_PKEY_free(chave);
        X509_free(cert);
        sk_X509_pop_free(cadeia, X509_free);
        if (!erro.empty()) {
            return erro;
        }
    }
    if (temCertificado && temChave && SSL_CTX_check_private_key(ctx) != 1) {
        return ErroOpenSSL("a chave privada não corresponde ao certificado");
    }
    return {};
}

} // namespace

struct THttpCliente::TEstado
{
    CURL* Curl = nullptr;
    TConfiguracaoTLS TLSAplicado; // what the live handle's connections and sessions were made with
    std::string ErroTLS;
    char ErroCurl[CURL_ERROR_SIZE] = {};

    ~TEstado() { Descartar(); }
    void Descartar()
    {
        if (Curl) {
            tecoro::Curl()->EasyCleanup(Curl);
            Curl = nullptr;
        }
    }
};

namespace {

size_t GravarCorpo(char* dados, size_t tamanho, size_t n, void* destino)
{
    static_cast<std::string*>(destino)->append(dados, tamanho * n);
    return tamanho * n;
}

struct TRecepcaoCabecalhos
{
    std::string Razao;
    std::vector<std::string> Linhas;
};

size_t GravarCabecalho(char* dados, size_t tamanho, size_t n, void* destino)
{
    auto* r = static_cast<TRecepcaoCabecalhos*>(destino);
    std::string linha(dados, tamanho * n);
    while (!linha.empty() && (linha.back() == '\n' || linha.back() == '\r')) {
        linha.pop_back();
    }
    if (linha.rfind("HTTP/", 0) == 0) {
        // A new status line (after 1xx answers): only the final answer's lines count.
        r->Linhas.clear();
        r->Razao.clear();
        const auto p1 = linha.find(' ');
        const auto p2 = p1 == std::string::npos ? p1 : linha.find(' ', p1 + 1);
        if (p2 != std::string::npos) {
            r->Razao = linha.substr(p2 + 1);
        }
    }
    else if (!linha.empty()) {
        r->Linhas.push_back(std::move(linha));
    }
    return tamanho * n;
}

thread_local const std::atomic<bool>* tInterromper = nullptr;

int VerificarInterrupcao(void* dados, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(dados)->load() ? 1 : 0;
}

CURLcode PrepararContexto(CURL* /*curl*/, void* sslctx, void* dados)
{
    auto* estado = static_cast<THttpCliente::TEstado*>(dados);
    estado->ErroTLS = CarregarCredenciais(static_cast<SSL_CTX*>(sslctx), estado->TLSAplicado);
    return estado->ErroTLS.empty() ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
}

long VersaoMinima(unsigned protocolos)
{
    if (protocolos == 0) {
        return CURL_SSLVERSION_DEFAULT;
    }
    if (protocolos & ptlsTLS1) {
        return CURL_SSLVERSION_TLSv1_0;
    }
    if (protocolos & ptlsTLS11) {
        return CURL_SSLVERSION_TLSv1_1;
    }
    if (protocolos & ptlsTLS12) {
        return CURL_SSLVERSION_TLSv1_2;
    }
    return CURL_SSLVERSION_TLSv1_3;
}

} // namespace

void THttpCliente::DefinirInterrupcao(const std::atomic<bool>* interromper)
{
    tInterromper = interromper;
}

THttpCliente::THttpCliente() : F(std::make_unique<TEstado>())
{
    IniciarCurl();
}

THttpCliente::~THttpCliente() = default;

void THttpCliente::Limpar()
{
    Corpo.clear();
    Cabecalhos.clear();
    TipoConteudo = "text/html";
    UsuarioBasico.clear();
    SenhaBasica.clear();
}

bool THttpCliente::Executar(const std::string& metodo, const std::string& url)
{
    Status = 0;
    Razao.clear();
    CabecalhosResposta.clear();
    Resposta.clear();
    ErroTransferencia.clear();

    // Cached connections and TLS sessions carry the identity they were opened with: a change of the
    // TLS material must not resume them.
    if (F->Curl && !(F->TLSAplicado == TLS)) {
        F->Descartar();
    }
    const TCurl* biblioteca = Curl();
    if (biblioteca == nullptr) {
        Status = 500;
        ErroTransferencia = "Biblioteca libcurl não encontrada";
        return false;
    }
    const TCurl& curl = *biblioteca;
    if (!F->Curl) {
        F->Curl = curl.EasyInit();
        if (!F->Curl) {
            Status = 500;
            ErroTransferencia = "curl_easy_init";
            return false;
        }
        F->TLSAplicado = TLS;
    }
    CURL* c = F->Curl;
    curl.EasyReset(c);
    F->ErroTLS.clear();
    F->ErroCurl[0] = 0;

    curl.EasySetopt(c, CURLOPT_URL, url.c_str());
    curl.EasySetopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.EasySetopt(c, CURLOPT_ERRORBUFFER, F->ErroCurl);
    curl.EasySetopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl.EasySetopt(c, CURLOPT_HTTP_TRANSFER_DECODING, 1L);
    curl.EasySetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl.EasySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.EasySetopt(c, CURLOPT_HTTP_VERSION, VersaoProtocolo == "1.1" ? CURL_HTTP_VERSION_1_1 : CURL_HTTP_VERSION_1_0);

    // An HTTP/1.0 exchange ends with its connection, whatever keep-alive headers the server sends.
    curl.EasySetopt(c, CURLOPT_FORBID_REUSE, VersaoProtocolo == "1.1" ? 0L : 1L);
    // No TLS session resumption: a resumed session skips the client-certificate exchange, and servers that
    // ask for client certificates often refuse to resume. Requests are few; a full handshake each is cheap.
    curl.EasySetopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl.EasySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.EasySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl.EasySetopt(c, CURLOPT_SSLVERSION, VersaoMinima(F->TLSAplicado.Protocolos));
    curl.EasySetopt(c, CURLOPT_SSL_CTX_FUNCTION, PrepararContexto);
    curl.EasySetopt(c, CURLOPT_SSL_CTX_DATA, F.get());

    curl.EasySetopt(c, CURLOPT_PROXY, Proxy.Host.c_str());
    if (!Proxy.Host.empty()) {
        if (!Proxy.Porta.empty()) {
            curl.EasySetopt(c, CURLOPT_PROXYPORT, std::strtol(Proxy.Porta.c_str(), nullptr, 10));
        }
        if (!Proxy.Usuario.empty()) {
            curl.EasySetopt(c, CURLOPT_PROXYUSERNAME, Proxy.Usuario.c_str());
            curl.EasySetopt(c, CURLOPT_PROXYPASSWORD, Proxy.Senha.c_str());
        }
        curl.EasySetopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    }
    if (TempoLimite > 0) {
        curl.EasySetopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(TempoLimite));
        curl.EasySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(TempoLimite));
    }

    curl_slist* lista = nullptr;
    for (const auto& l : Cabecalhos) {
        lista = curl.SlistAppend(lista, l.c_str());
    }
    if (!UsuarioBasico.empty()) {
        const std::string linha = "Authorization: Basic " + CodificarBase64Padrao(UsuarioBasico + ":" + SenhaBasica);
        lista = curl.SlistAppend(lista, linha.c_str());
    }
    if (!TemCabecalho(Cabecalhos, "Content-Type")) {
        // curl would otherwise label a body-less POST as a form.
        const std::string linha = Corpo.empty() ? "Content-Type:" : "Content-Type: " + TipoConteudo;
        lista = curl.SlistAppend(lista, linha.c_str());
    }
    if (!TemCabecalho(Cabecalhos, "Expect")) {
        lista = curl.SlistAppend(lista, "Expect:");
    }
    curl.EasySetopt(c, CURLOPT_HTTPHEADER, lista);

    if (metodo == "GET" && Corpo.empty()) {
        curl.EasySetopt(c, CURLOPT_HTTPGET, 1L);
    }
    else if (metodo == "HEAD") {
        curl.EasySetopt(c, CURLOPT_NOBODY, 1L);
    }
    else {
        curl.EasySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Corpo.size()));
        curl.EasySetopt(c, CURLOPT_POSTFIELDS, Corpo.data());
        if (metodo != "POST") {
            curl.EasySetopt(c, CURLOPT_CUSTOMREQUEST, metodo.c_str());
        }
    }

    if (tInterromper) {
        curl.EasySetopt(c, CURLOPT_NOPROGRESS, 0L);
        curl.EasySetopt(c, CURLOPT_XFERINFOFUNCTION, VerificarInterrupcao);
        curl.EasySetopt(c, CURLOPT_XFERINFODATA, tInterromper);
    }

    TRecepcaoCabecalhos recebidos;
    curl.EasySetopt(c, CURLOPT_WRITEFUNCTION, GravarCorpo);
    curl.EasySetopt(c, CURLOPT_WRITEDATA, &Resposta);
    curl.EasySetopt(c, CURLOPT_HEADERFUNCTION, GravarCabecalho);
    curl.EasySetopt(c, CURLOPT_HEADERDATA, &recebidos);

    const CURLcode rc = curl.EasyPerform(c);
    curl.SlistFreeAll(lista);
    // The header list and body are ours: do not leave the handle pointing at them.
    curl.EasySetopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl.EasySetopt(c, CURLOPT_POSTFIELDS, nullptr);

    long codigo = 0;
    curl.EasyGetinfo(c, CURLINFO_RESPONSE_CODE, &codigo);
    if (rc != CURLE_OK || codigo == 0) {
        Status = 500;
        Razao.clear();
        Resposta.clear();
        CabecalhosResposta.clear();
        ErroTransferencia = F->ErroTLS.empty() ? (F->ErroCurl[0] ? F->ErroCurl : curl.EasyStrerror(rc)) : F->ErroTLS;
        if (ErroTransferencia.empty()) {
            ErroTransferencia = "sem resposta HTTP";
        }
        return false;
    }
    Status = static_cast<int>(codigo);
    Razao = std::move(recebidos.Razao);
    CabecalhosResposta = std::move(recebidos.Linhas);
    return true;
}

std::string CodificarBase64Padrao(const std::string& dados)
{
    std::string saida(4 * ((dados.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(dados.data()), static_cast<int>(dados.size()));
    saida.resize(static_cast<size_t>(n));
    return saida;
}

} // namespace tecoro
