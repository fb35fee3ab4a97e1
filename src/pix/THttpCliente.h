// The system's one HTTP client (libcurl with OpenSSL). Nothing else calls curl.
// One object per user (the PSP object, a demonstration request); not thread-safe, but objects on
// different threads are independent.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tecoro {

// TLS protocols a connection may offer; a set of these as bits, 0 = the library's defaults.
enum TProtocoloTLS : unsigned {
    ptlsTLS1 = 1u << 0,
    ptlsTLS11 = 1u << 1,
    ptlsTLS12 = 1u << 2,
    ptlsTLS13 = 1u << 3,
};

// TLS material and policy. Contents are raw bytes (DER for certificate and key, PKCS#12 for PFX).
// The server's certificate is always verified against the system's trusted authorities plus, when
// ArquivoCA is set, the authorities of that PEM bundle; there is no way to turn verification off.
struct TConfiguracaoTLS
{
    std::string ArquivoCertificado;  // PEM chain, PEM certificate or DER certificate file
    std::string Certificado;         // DER bytes
    std::string ArquivoChavePrivada; // PEM (maybe encrypted with Senha) or DER key file
    std::string ChavePrivada;        // DER bytes
    std::string ArquivoPFX;          // PKCS#12 file
    std::string PFX;                 // PKCS#12 bytes
    std::string Senha;               // PKCS#12 password, also for encrypted PEM keys
    std::string ArquivoCA;           // extra trusted authorities (PEM bundle), added to the system's
    unsigned Protocolos = 0;         // TProtocoloTLS bits; 0 keeps the library's defaults

    bool operator==(const TConfiguracaoTLS&) const = default;
};

// Why a transfer ended without an HTTP answer.
enum class TFalhaTransporte {
    ftNenhuma,                    // an answer arrived
    ftEnderecoDesconhecido,       // the host name (or the proxy's) does not resolve
    ftConexaoRecusada,            // nobody listens on the port
    ftSemRota,                    // no route to the host: usually no internet
    ftSemConexao,                 // another failure to connect
    ftTempoConexao,               // time-out before the connection was made
    ftTempoNegociacao,            // time-out during the TLS handshake
    ftTempoResposta,              // time-out waiting for the answer
    ftConexaoEncerrada,           // the peer closed or broke the connection without an answer
    ftServidorNaoConfiavel,       // the server's certificate failed verification
    ftCredencialCliente,          // our certificate, key or PFX could not be used (file, format, password)
    ftCertificadoClienteVencido,  // our certificate has expired (the server then refuses it)
    ftCertificadoClienteRecusado, // the server refused our certificate for another reason
    ftTLS,                        // another TLS failure
    ftInterrompida,               // abandoned at the thread's request
    ftOutra,
};

struct TProxyHttp
{
    std::string Host, Porta, Usuario, Senha; // empty Host: no proxy (the environment's proxy is ignored too)

    bool operator==(const TProxyHttp&) const = default;
};

class THttpCliente
{
public:
    THttpCliente();
    ~THttpCliente();
    THttpCliente(const THttpCliente&) = delete;
    THttpCliente& operator=(const THttpCliente&) = delete;

    // Request. Header lines are sent exactly as given ("Nome:valor" or "Nome: valor"); the body goes
    // out as bytes with "Content-Type: " + TipoConteudo only when it is not empty. A non-empty basic-auth
    // user adds "Authorization: Basic " + Base64 (padded) of "usuario:senha".
    std::vector<std::string> Cabecalhos;
    std::string Corpo;
    std::string TipoConteudo = "text/html";
    std::string UsuarioBasico, SenhaBasica;
    // The request must never be sent twice. On a kept connection that the peer closed without answering, the
    // library sends a request again by itself; such a request then fails instead (no answer), and the caller,
    // who knows whether the peer may have acted on it, decides.
    bool Unico = false;

    // Kept by Limpar.
    TProxyHttp Proxy;
    int TempoLimite = 0;                 // milliseconds for the whole transfer and for connecting; 0 = none
    int TempoConexao = 0;                // milliseconds for connecting only; 0 = TempoLimite
    std::string VersaoProtocolo = "1.0"; // "1.0" or "1.1"
    TConfiguracaoTLS TLS;                // persists until changed; a change starts fresh connections

    // Sends the request (any method: GET, POST, PUT, PATCH, ...; a GET with a body sends the body).
    // Answers true when an HTTP answer arrived, whatever its status. Without an answer (resolution,
    // connection, TLS, time-out) answers false with Status 500, empty Razao and Resposta, the cause in Falha
    // and MotivoFalha, and the library's own text in ErroTransferencia. Never decompresses: Resposta holds
    // the bytes as received.
    bool Executar(const std::string& metodo, const std::string& url);

    // Empties body, header lines, basic auth and Unico, and sets TipoConteudo back to "text/html".
    void Limpar();

    // Every transfer made afterwards on the calling thread is abandoned (as "no answer") within about 50 ms
    // of either flag turning true, so a thread asked to end or to pause is not held by a slow peer. nullptr
    // removes a flag. The flags must outlive the thread's transfers.
    static void DefinirInterrupcao(const std::atomic<bool>* interromper, const std::atomic<bool>* tambem = nullptr);

    // Answer of the last Executar.
    int Status = 0;
    std::string Razao;
    std::vector<std::string> CabecalhosResposta; // "Nome: valor" lines, without the status line
    std::string Resposta;
    std::string ErroTransferencia; // technical detail of a failure (library or OpenSSL text)
    TFalhaTransporte Falha = TFalhaTransporte::ftNenhuma;
    std::string MotivoFalha; // the cause in Portuguese, naming the host or file ("conexão recusada por x:443")

    // Seconds the peer asked us to wait before asking again ("Retry-After" in seconds, or as an HTTP date
    // counted from the system clock) when the last answer was 429 or 503; 0 when it asked for nothing.
    int EsperaPedida() const;

    // The failure as the operator reads it, naming the peer ("banco", "serviço de demonstração"): the
    // Portuguese cause, then (comDetalhe) the technical detail in parentheses. Empty when an answer arrived.
    std::string DescreverFalha(const std::string& destino, bool comDetalhe = true) const;

    struct TEstado; // connection state, private to the implementation

private:
    std::unique_ptr<TEstado> F;
};

// Standard Base64 with padding (RFC 4648), as used by basic authentication.
std::string CodificarBase64Padrao(const std::string& dados);

} // namespace tecoro
