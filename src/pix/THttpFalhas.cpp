/*
 * Turns what a transfer that got no HTTP answer left behind into a failure kind and a Portuguese
 * reason, and turns the failure a client holds into the sentence shown to the operator.
 * DiagnosticarFalha tries the causes in a fixed order: the client's own credential failure, then
 * an expired client certificate, then the specific curl codes, then a TLS alert in the library's
 * text, then the remaining codes. HostDaUrl uses the URL parser reached through Curl() to name the
 * host in every reason. DescreverFalha reads the client's Falha, MotivoFalha and
 * ErroTransferencia.
 */
#include "pix/THttpFalhas.h"

#include "pix/TCurl.h"

#include <cerrno>
#include <curl/curl.h>

namespace tecoro {

namespace {

bool Contem(const std::string& texto, const char* trecho)
{
    return texto.find(trecho) != std::string::npos;
}

// TLS alerts by which a server says it did not accept the client certificate.
bool AlertaCertificadoCliente(const std::string& detalhe)
{
    // Both words must appear: "tlsv1 alert unknown ca" matches, "alert handshake failure" does
    // not.
    return Contem(detalhe, "alert") && (Contem(detalhe, "certificate") || Contem(detalhe, "unknown ca"));
}

} // namespace

std::string HostDaUrl(const std::string& url, bool comPorta)
{
    // Starts as the whole URL, so when the library is absent or the URL does not parse, the reason
    // still names something.
    std::string resultado = url;
    const TCurl* curl = Curl();
    if (curl == nullptr) {
        return resultado;
    }
    CURLU* u = curl->Url();
    if (u && curl->UrlSet(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* host = nullptr;
        if (curl->UrlGet(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
            resultado = host;
            char* porta = nullptr;
            if (comPorta && curl->UrlGet(u, CURLUPART_PORT, &porta, 0) == CURLUE_OK && porta) {
                resultado += ":";
                resultado += porta;
            }
            curl->Free(porta);
        }
        curl->Free(host);
    }
    curl->UrlCleanup(u);
    return resultado;
}

TDiagnosticoFalha DiagnosticarFalha(const TVestigiosFalha& v)
{
    using F = TFalhaTransporte;
    // Both forms are computed up front because refused or failed connections name host and port,
    // and the other reasons name the host alone.
    const std::string host = HostDaUrl(v.Url, false);
    const std::string hostPorta = HostDaUrl(v.Url, true);
    // A failure of our own credentials outranks every library code, and its reason is used as it
    // stands.
    if (!v.MotivoTLS.empty()) {
        return {F::ftCredencialCliente, v.MotivoTLS};
    }
    const auto codigo = static_cast<CURLcode>(v.CodigoCurl);
    // Whatever the library saw, a server that got an expired certificate refuses it; say that first.
    if (!v.VencidoEm.empty() && v.Conectou && codigo != CURLE_PEER_FAILED_VERIFICATION &&
        codigo != CURLE_OPERATION_TIMEDOUT && codigo != CURLE_ABORTED_BY_CALLBACK) {
        return {F::ftCertificadoClienteVencido, "Certificado do cliente vencido em " + v.VencidoEm};
    }
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return {F::ftEnderecoDesconhecido, "não foi possível encontrar o endereço " + host};
    case CURLE_COULDNT_RESOLVE_PROXY:
        return {F::ftEnderecoDesconhecido, "não foi possível encontrar o proxy " + v.ProxyHost};
    case CURLE_COULDNT_CONNECT:
        // ErroSistema is the errno of the last connect attempt, and it separates a refusal from a
        // missing route.
        if (v.ErroSistema == ECONNREFUSED) {
            return {F::ftConexaoRecusada, "conexão recusada por " + hostPorta};
        }
        if (v.ErroSistema == ENETUNREACH || v.ErroSistema == EHOSTUNREACH) {
            return {F::ftSemRota, "sem rota até " + host + " (verifique a conexão com a internet)"};
        }
        return {F::ftSemConexao, "não foi possível conectar em " + hostPorta};
    case CURLE_OPERATION_TIMEDOUT:
        // A timeout is split by how far the transfer got: before TCP, during the TLS handshake, or
        // while waiting for the answer.
        if (!v.Conectou) {
            return {F::ftTempoConexao, "tempo esgotado ao conectar em " + host};
        }
        if (!v.Negociou) {
            return {F::ftTempoNegociacao, "tempo esgotado ao negociar a conexão segura com " + host};
        }
        return {F::ftTempoResposta, "tempo esgotado aguardando a resposta de " + host};
    case CURLE_PEER_FAILED_VERIFICATION:
        return {F::ftServidorNaoConfiavel, "certificado do servidor " + host + " não é confiável"};
    case CURLE_ABORTED_BY_CALLBACK:
        return {F::ftInterrompida, "comunicação com " + host + " interrompida"};
    case CURLE_SSL_CERTPROBLEM:
        return {F::ftCredencialCliente, "Certificado do cliente inutilizável"};
    default:
        break;
    }
    // This comes after the specific codes, so a timeout or an untrusted server keeps its own
    // reason, but before the generic TLS and closed-connection codes, so an alert in the text wins
    // over those.
    if (AlertaCertificadoCliente(v.Detalhe)) {
        return {F::ftCertificadoClienteRecusado, "Certificado do cliente recusado por " + host};
    }
    switch (codigo) {
    case CURLE_SSL_CONNECT_ERROR:
        return {F::ftTLS, "falha ao negociar a conexão segura com " + host};
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    // A kept connection the peer closed after taking a request that must not be sent twice.
    case CURLE_SEND_FAIL_REWIND:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return {F::ftConexaoEncerrada, "a conexão com " + host + " foi encerrada sem resposta"};
    default:
        return {F::ftOutra, "falha na comunicação com " + host};
    }
}

// The credential kinds show MotivoFalha alone because it already names the cause. Every other kind
// is prefixed with "Sem conexão com o" and destino.
std::string THttpCliente::DescreverFalha(const std::string& destino, bool comDetalhe) const
{
    using F = TFalhaTransporte;
    std::string texto;
    switch (Falha) {
    case F::ftNenhuma:
        return {};
    case F::ftServidorNaoConfiavel:
        texto = "Certificado do servidor do " + destino + " não é confiável";
        break;
    case F::ftCredencialCliente:
    case F::ftCertificadoClienteVencido:
    case F::ftCertificadoClienteRecusado:
        texto = MotivoFalha;
        break;
    default:
        texto = "Sem conexão com o " + destino + ": " + MotivoFalha;
        break;
    }
    // The library text is added only when asked for and only when it differs from the reason, so
    // the same words never appear twice.
    if (comDetalhe && !ErroTransferencia.empty() && ErroTransferencia != MotivoFalha) {
        texto += " (" + ErroTransferencia + ")";
    }
    return texto;
}

} // namespace tecoro
