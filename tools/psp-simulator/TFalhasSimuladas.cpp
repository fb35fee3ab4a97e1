/*
 * Lets tests switch simulated bank failures on and off at run time. A JSON PUT on the control port
 * checks every key before writing any of them into the shared TFalhasSimuladas, and a GET reads
 * the values back. The TLS hooks installed into the server's SSL_CTX read the same object through
 * a file-scope pointer on each handshake, so a change applies from the next handshake on. The
 * boolean and delay fields are atomics read without a lock, while the scope override is a string
 * guarded by the object's mutex.
 */
#include "TFalhasSimuladas.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tecoro::simulador {

namespace {

// The verify callback has no user pointer of its own; one simulator runs per process.
TFalhasSimuladas* gFalhas = nullptr;

// Called by OpenSSL for each certificate it checks in the client's chain. When refusal is on, it
// marks the store with a rejected-certificate error and returns 0, which fails the handshake
// whatever OpenSSL concluded; otherwise its own verdict in aceito stands.
int VerificarCliente(int aceito, X509_STORE_CTX* contexto)
{
    if (gFalhas != nullptr && gFalhas->RecusarCertificadoCliente) {
        X509_STORE_CTX_set_error(contexto, X509_V_ERR_CERT_REJECTED);
        return 0;
    }
    return aceito;
}

// A firewall that drops the caller answers the hello with a TCP reset and nothing else. The socket is swapped for
// /dev/null under the library's feet: closing the last reference with a zero linger sends the reset, and whatever
// the library writes or closes afterwards lands harmlessly on the stand-in.
int AoReceberHello(SSL* ssl, int* alerta, void*)
{
    if (gFalhas == nullptr || !gFalhas->ResetarAposHello) {
        return SSL_CLIENT_HELLO_SUCCESS;
    }
    const int fd = SSL_get_fd(ssl);
    if (fd >= 0) {
        // {1, 0} turns linger on with a zero timeout, so closing the last reference to the socket
        // aborts the connection with a reset instead of a normal close.
        const linger imediato{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &imediato, sizeof imediato);
        // dup2 over fd closes the socket's descriptor and leaves the same number pointing at
        // /dev/null in one step, so the descriptor the library still holds cannot be taken by an
        // unrelated file.
        const int nulo = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (nulo >= 0) {
            ::dup2(nulo, fd);
            ::close(nulo);
        }
    }
    *alerta = SSL_AD_INTERNAL_ERROR;
    // The error return aborts the handshake; any alert the library then writes lands on /dev/null
    // whenever the swap succeeded.
    return SSL_CLIENT_HELLO_ERROR;
}

} // namespace

std::optional<std::string> TFalhasSimuladas::EscoposConcedidos() const
{
    std::lock_guard trava(FMutex);
    return FEscopos;
}

void TFalhasSimuladas::DefinirEscopos(std::optional<std::string> escopos)
{
    std::lock_guard trava(FMutex);
    FEscopos = std::move(escopos);
}

// Returns to no failures. Each atomic is cleared on its own, so a concurrent reader may briefly
// see some flags cleared and others still set.
void TFalhasSimuladas::Reiniciar()
{
    RecusarCertificadoCliente = false;
    ResetarAposHello = false;
    NaoHabilitado = false;
    AtrasoTokenMs = 0;
    DefinirEscopos(std::nullopt);
}

// Stores falhas in the file-scope pointer, so a second call redirects both hooks to the newer
// object. The verify callback is attached only when the context already requests peer
// verification, and it keeps that mode; under SSL_VERIFY_NONE the client certificate refusal has
// no effect.
void InstalarFalhasTLS(SSL_CTX& ctx, TFalhasSimuladas& falhas)
{
    gFalhas = &falhas;
    SSL_CTX_set_client_hello_cb(&ctx, AoReceberHello, nullptr);
    if (SSL_CTX_get_verify_mode(&ctx) != SSL_VERIFY_NONE) {
        SSL_CTX_set_verify(&ctx, SSL_CTX_get_verify_mode(&ctx), VerificarCliente);
    }
}

void RegistrarControleFalhas(httplib::Server& s, TFalhasSimuladas& falhas)
{
    using TJson = nlohmann::ordered_json;
    s.Put("/controle/falhas", [&falhas](const httplib::Request& req, httplib::Response& res) {
        // With exceptions off, bad JSON parses to a discarded value, which is not an object and so
        // is refused just below.
        const TJson j = TJson::parse(req.body, nullptr, false);
        auto recusar = [&res](const std::string& erro) {
            res.status = 400;
            res.set_content(TJson{{"erro", erro}}.dump(), "application/json");
        };
        if (!j.is_object()) {
            return recusar("corpo JSON inválido");
        }
        // Every key is checked before any is applied, so a request with one bad entry changes
        // nothing. An empty object is accepted and leaves everything as it was.
        for (const auto& [nome, valor] : j.items()) {
            if (nome == "certificadoClienteRecusado" || nome == "resetAposHello" || nome == "naoHabilitado") {
                if (!valor.is_boolean()) {
                    return recusar(nome + " deve ser true ou false");
                }
            }
            else if (nome == "atrasoTokenMs") {
                // is_number_integer accepts both signed and unsigned JSON integers; a negative
                // value such as -5 is refused.
                if (!valor.is_number_integer() || valor.get<int>() < 0) {
                    return recusar("atrasoTokenMs deve ser um inteiro não negativo");
                }
            }
            else if (nome == "escopos") {
                if (!valor.is_string() && !valor.is_null()) {
                    return recusar("escopos deve ser um texto ou null");
                }
            }
            else {
                return recusar("falha desconhecida: " + nome);
            }
        }
        if (j.contains("certificadoClienteRecusado")) {
            falhas.RecusarCertificadoCliente = j["certificadoClienteRecusado"].get<bool>();
        }
        if (j.contains("resetAposHello")) {
            falhas.ResetarAposHello = j["resetAposHello"].get<bool>();
        }
        if (j.contains("naoHabilitado")) {
            falhas.NaoHabilitado = j["naoHabilitado"].get<bool>();
        }
        if (j.contains("atrasoTokenMs")) {
            falhas.AtrasoTokenMs = j["atrasoTokenMs"].get<int>();
        }
        if (j.contains("escopos")) {
            // A null value clears the override, so tokens again grant the scopes asked for; a
            // string such as "cob.read" replaces whatever a token request asks.
            falhas.DefinirEscopos(j["escopos"].is_null() ? std::nullopt
                                                         : std::optional<std::string>(j["escopos"].get<std::string>()));
        }
        // Success answers 204 with no body.
        res.status = 204;
    });
    s.Get("/controle/falhas", [&falhas](const httplib::Request&, httplib::Response& res) {
        // The scope override is copied under the mutex and the atomics are loaded one by one, so
        // each field reflects its own moment.
        const auto escopos = falhas.EscoposConcedidos();
        const TJson j = {{"certificadoClienteRecusado", falhas.RecusarCertificadoCliente.load()},
                         {"resetAposHello", falhas.ResetarAposHello.load()},
                         {"naoHabilitado", falhas.NaoHabilitado.load()},
                         {"atrasoTokenMs", falhas.AtrasoTokenMs.load()},
                         {"escopos", escopos ? TJson(*escopos) : TJson(nullptr)}};
        res.set_content(j.dump(), "application/json");
    });
}

} // namespace tecoro::simulador
