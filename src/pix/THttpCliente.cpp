#include "pix/THttpCliente.h"

#include "pix/TCurl.h"
#include "pix/THttpCredenciais.h"
#include "pix/THttpEtapas.h"
#include "pix/THttpFalhas.h"
#include "pix/TSsl.h"
#include "platform/TkoCripto.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <curl/curl.h>
#include <iomanip>
#include <locale>
#include <mutex>
#include <openssl/ssl.h>
#include <sstream>

namespace tecoro {

using plataforma::Cripto;

namespace {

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

} // namespace

struct THttpCliente::TEstado
{
    CURL* Curl = nullptr;
    CURLM* Multi = nullptr;       // owns the connections kept open between requests
    TConfiguracaoTLS TLSAplicado; // what the live handle's connections and sessions were made with
    // The client credentials as read for TLSAplicado: every new connection of this client takes them from here.
    std::shared_ptr<const TCredenciaisCliente> Credenciais;
    TFalhaCredencial ErroTLS;
    std::string ClienteVencidoEm; // "dd/mm/yyyy" when the client certificate presented has expired
    char ErroCurl[CURL_ERROR_SIZE] = {};

    ~TEstado() { Descartar(); }
    void Descartar()
    {
        if (Curl) {
            tecoro::Curl()->EasyCleanup(Curl);
            Curl = nullptr;
        }
        if (Multi) {
            tecoro::Curl()->MultiCleanup(Multi);
            Multi = nullptr;
        }
        Credenciais.reset();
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

// A body handed to the library piece by piece, once.
struct TLeituraCorpo
{
    const char* Dados = nullptr;
    size_t Falta = 0;
};

size_t LerCorpo(char* destino, size_t tamanho, size_t n, void* origem)
{
    auto* l = static_cast<TLeituraCorpo*>(origem);
    const size_t k = std::min(tamanho * n, l->Falta);
    std::memcpy(destino, l->Dados, k);
    l->Dados += k;
    l->Falta -= k;
    return k;
}

// Flags that make the calling thread's transfers give way (either one suffices).
struct TInterrupcao
{
    const std::atomic<bool>* A = nullptr;
    const std::atomic<bool>* B = nullptr;
    bool Pedida() const { return (A && A->load()) || (B && B->load()); }
    bool Definida() const { return A || B; }
};
thread_local TInterrupcao tInterromper;

int VerificarInterrupcao(void* dados, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const TInterrupcao*>(dados)->Pedida() ? 1 : 0;
}

// How long one wait for the peer lasts before the interruption flags are looked at again.
constexpr int kPassoEsperaMs = 50;

CURLcode PrepararContexto(CURL* /*curl*/, void* sslctx, void* dados)
{
    auto* estado = static_cast<THttpCliente::TEstado*>(dados);
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    estado->ErroTLS = CarregarCredenciais(ctx, estado->TLSAplicado, estado->Credenciais);
    // An expired certificate is still presented (the server decides), but it names the likely refusal.
    estado->ClienteVencidoEm = estado->ErroTLS.Vazia() ? VencimentoPassado(Ssl()->Get0Certificate(ctx)) : "";
    return estado->ErroTLS.Vazia() ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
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

// Runs the transfer through the handle's own multi stack (which keeps the connection for the next request),
// looking at the interruption flags every kPassoEsperaMs while the peer is silent.
CURLcode Transferir(const TCurl& curl, CURLM* multi, CURL* c, const TInterrupcao& interrupcao)
{
    if (curl.MultiAddHandle(multi, c) != CURLM_OK) {
        return CURLE_FAILED_INIT;
    }
    CURLcode rc = CURLE_OK;
    bool terminou = false;
    for (;;) {
        int ativas = 0;
        if (curl.MultiPerform(multi, &ativas) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        int restantes = 0;
        while (CURLMsg* m = curl.MultiInfoRead(multi, &restantes)) {
            if (m->msg == CURLMSG_DONE && m->easy_handle == c) {
                rc = m->data.result;
                terminou = true;
            }
        }
        if (terminou || ativas == 0) {
            break;
        }
        if (interrupcao.Pedida()) {
            rc = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl.MultiPoll(multi, nullptr, 0, kPassoEsperaMs, nullptr);
    }
    // A transfer left unfinished closes its connection here; a finished one stays cached for reuse.
    curl.MultiRemoveHandle(multi, c);
    return rc;
}

thread_local THttpEtapas tEtapas;
thread_local unsigned long long tRequisicoes = 0;

void LerEtapas(const TCurl& curl, CURL* c, THttpEtapas& etapas)
{
    curl_off_t resolucao = 0, conexao = 0, negociacao = 0, total = 0;
    curl.EasyGetinfo(c, CURLINFO_NAMELOOKUP_TIME_T, &resolucao);
    curl.EasyGetinfo(c, CURLINFO_CONNECT_TIME_T, &conexao);
    curl.EasyGetinfo(c, CURLINFO_APPCONNECT_TIME_T, &negociacao);
    curl.EasyGetinfo(c, CURLINFO_TOTAL_TIME_T, &total);
    etapas.Conectou = etapas.Negociou = true;
    etapas.Resolucao = resolucao / 1000;
    etapas.Conexao = conexao / 1000;
    etapas.Negociacao = negociacao / 1000;
    etapas.Total = total / 1000;
}

} // namespace

void THttpCliente::DefinirInterrupcao(const std::atomic<bool>* interromper, const std::atomic<bool>* tambem)
{
    tInterromper = {interromper, tambem};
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
    Unico = false;
}

bool THttpCliente::Executar(const std::string& metodo, const std::string& url)
{
    Status = 0;
    Razao.clear();
    CabecalhosResposta.clear();
    Resposta.clear();
    ErroTransferencia.clear();
    Falha = TFalhaTransporte::ftNenhuma;
    MotivoFalha.clear();
    tEtapas = THttpEtapas{};
    tEtapas.Url = url;

    // Cached connections and TLS sessions carry the identity they were opened with: a change of the
    // TLS material must not resume them.
    if (F->Curl && !(F->TLSAplicado == TLS)) {
        F->Descartar();
    }
    const TCurl* biblioteca = tecoro::Curl();
    if (biblioteca == nullptr) {
        Status = 500;
        ErroTransferencia = "Biblioteca libcurl não encontrada";
        return false;
    }
    const TCurl& curl = *biblioteca;
    if (!F->Curl) {
        F->Curl = curl.EasyInit();
        F->Multi = F->Curl ? curl.MultiInit() : nullptr;
        if (!F->Curl || !F->Multi) {
            F->Descartar();
            Status = 500;
            ErroTransferencia = "curl_easy_init";
            Falha = TFalhaTransporte::ftOutra;
            MotivoFalha = "biblioteca de comunicação indisponível";
            return false;
        }
        F->TLSAplicado = TLS;
    }
    CURL* c = F->Curl;
    curl.EasyReset(c);
    F->ErroTLS = {};
    F->ClienteVencidoEm.clear();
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
    // The trusted authorities come from a store built once per process (PrepararContexto), not from files
    // read again for every connection.
    curl.EasySetopt(c, CURLOPT_CAINFO, nullptr);
    curl.EasySetopt(c, CURLOPT_CAPATH, nullptr);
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
    }
    if (const int conexao = TempoConexao > 0 ? TempoConexao : TempoLimite; conexao > 0) {
        curl.EasySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(conexao));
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

    TLeituraCorpo leitura;
    if (metodo == "GET" && Corpo.empty()) {
        curl.EasySetopt(c, CURLOPT_HTTPGET, 1L);
    }
    else if (metodo == "HEAD") {
        curl.EasySetopt(c, CURLOPT_NOBODY, 1L);
    }
    else if (Unico) {
        // Read through a callback that cannot rewind: a second sending of the body is impossible.
        leitura = {Corpo.data(), Corpo.size()};
        curl.EasySetopt(c, CURLOPT_POST, 1L);
        curl.EasySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Corpo.size()));
        curl.EasySetopt(c, CURLOPT_READFUNCTION, LerCorpo);
        curl.EasySetopt(c, CURLOPT_READDATA, &leitura);
        if (metodo != "POST") {
            curl.EasySetopt(c, CURLOPT_CUSTOMREQUEST, metodo.c_str());
        }
    }
    else {
        curl.EasySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Corpo.size()));
        curl.EasySetopt(c, CURLOPT_POSTFIELDS, Corpo.data());
        if (metodo != "POST") {
            curl.EasySetopt(c, CURLOPT_CUSTOMREQUEST, metodo.c_str());
        }
    }

    const TInterrupcao interrupcao = tInterromper;
    if (interrupcao.Definida()) {
        curl.EasySetopt(c, CURLOPT_NOPROGRESS, 0L);
        curl.EasySetopt(c, CURLOPT_XFERINFOFUNCTION, VerificarInterrupcao);
        curl.EasySetopt(c, CURLOPT_XFERINFODATA, &interrupcao);
    }

    TRecepcaoCabecalhos recebidos;
    curl.EasySetopt(c, CURLOPT_WRITEFUNCTION, GravarCorpo);
    curl.EasySetopt(c, CURLOPT_WRITEDATA, &Resposta);
    curl.EasySetopt(c, CURLOPT_HEADERFUNCTION, GravarCabecalho);
    curl.EasySetopt(c, CURLOPT_HEADERDATA, &recebidos);

    ++tRequisicoes;
    const CURLcode rc = Transferir(curl, F->Multi, c, interrupcao);
    curl.SlistFreeAll(lista);
    // The header list and body are ours: do not leave the handle pointing at them.
    curl.EasySetopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl.EasySetopt(c, CURLOPT_POSTFIELDS, nullptr);
    curl.EasySetopt(c, CURLOPT_READDATA, nullptr);

    long codigo = 0;
    curl.EasyGetinfo(c, CURLINFO_RESPONSE_CODE, &codigo);
    LerEtapas(curl, c, tEtapas);
    if (rc != CURLE_OK || codigo == 0) {
        Status = 500;
        Razao.clear();
        Resposta.clear();
        CabecalhosResposta.clear();
        TVestigiosFalha v;
        v.CodigoCurl = rc;
        curl.EasyGetinfo(c, CURLINFO_OS_ERRNO, &v.ErroSistema);
        // The local port is known once the TCP connection is made, even when the TLS handshake then stalls
        // (the library counts the handshake as part of connecting).
        long portaLocal = 0;
        curl_off_t negociou = 0;
        curl.EasyGetinfo(c, CURLINFO_LOCAL_PORT, &portaLocal);
        curl.EasyGetinfo(c, CURLINFO_APPCONNECT_TIME_T, &negociou);
        v.Conectou = portaLocal > 0;
        v.Negociou = negociou > 0 || !ComecaSemCaixa(url, "https:");
        v.Url = url;
        v.ProxyHost = Proxy.Host;
        v.Detalhe = F->ErroCurl[0] ? F->ErroCurl : curl.EasyStrerror(rc);
        v.MotivoTLS = F->ErroTLS.Motivo;
        v.VencidoEm = F->ClienteVencidoEm;
        tEtapas.Conectou = v.Conectou;
        tEtapas.Negociou = v.Negociou && v.Conectou;
        const TDiagnosticoFalha d = DiagnosticarFalha(v);
        Falha = d.Falha;
        MotivoFalha = d.Motivo;
        ErroTransferencia = F->ErroTLS.Vazia() ? v.Detalhe : F->ErroTLS.Detalhe;
        if (rc == CURLE_OK) {
            ErroTransferencia = "sem resposta HTTP";
        }
        return false;
    }
    Status = static_cast<int>(codigo);
    Razao = std::move(recebidos.Razao);
    CabecalhosResposta = std::move(recebidos.Linhas);
    return true;
}

const THttpEtapas& UltimasEtapas()
{
    return tEtapas;
}

unsigned long long RequisicoesDaThread()
{
    return tRequisicoes;
}

int THttpCliente::EsperaPedida() const
{
    if (Status != 429 && Status != 503) {
        return 0;
    }
    for (const auto& linha : CabecalhosResposta) {
        if (!ComecaSemCaixa(linha, "Retry-After:")) {
            continue;
        }
        std::string valor = linha.substr(12);
        valor.erase(0, valor.find_first_not_of(" \t"));
        while (!valor.empty() && (valor.back() == ' ' || valor.back() == '\t')) {
            valor.pop_back();
        }
        if (!valor.empty() && std::all_of(valor.begin(), valor.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
            return static_cast<int>(std::min<long>(std::strtol(valor.substr(0, 9).c_str(), nullptr, 10), 86400));
        }
        std::tm tm{};
        std::istringstream texto(valor);
        texto.imbue(std::locale::classic());
        texto >> std::get_time(&tm, "%a, %d %b %Y %H:%M:%S");
        if (!texto.fail()) {
            const auto quando = std::chrono::system_clock::from_time_t(timegm(&tm));
            const auto falta =
                std::chrono::duration_cast<std::chrono::seconds>(quando - std::chrono::system_clock::now());
            return static_cast<int>(std::clamp<long long>(falta.count(), 1, 86400));
        }
        return 0;
    }
    return 0;
}

std::string CodificarBase64Padrao(const std::string& dados)
{
    std::string saida(4 * ((dados.size() + 2) / 3) + 1, '\0');
    const int n =
        Cripto().EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                 reinterpret_cast<const unsigned char*>(dados.data()), static_cast<int>(dados.size()));
    saida.resize(static_cast<size_t>(n));
    return saida;
}

} // namespace tecoro
