// The ways a bank's set-up goes wrong that the control port can switch on: a refused client certificate, a
// connection reset right after the client's hello (an IP allow-list at the bank), fewer scopes granted than asked,
// an account not yet enabled for the API (403) and a slow token endpoint. One object per process; any thread.
#pragma once

#include <atomic>
#include <httplib.h>
#include <mutex>
#include <openssl/ssl.h>
#include <optional>
#include <string>

namespace tecoro::simulador {

class TFalhasSimuladas
{
public:
    std::atomic<bool> RecusarCertificadoCliente{false};
    std::atomic<bool> ResetarAposHello{false};
    std::atomic<bool> NaoHabilitado{false}; // every API call (not the token) answers 403
    std::atomic<int> AtrasoTokenMs{0};

    // The scopes a token answer grants instead of those asked for; none: what was asked.
    std::optional<std::string> EscoposConcedidos() const;
    void DefinirEscopos(std::optional<std::string> escopos);
    void Reiniciar();

private:
    mutable std::mutex FMutex;
    std::optional<std::string> FEscopos;
};

// Hooks the handshake failures into the server's context; the object must outlive the server.
void InstalarFalhasTLS(SSL_CTX& ctx, TFalhasSimuladas& falhas);
// PUT /controle/falhas, GET /controle/falhas.
void RegistrarControleFalhas(httplib::Server& servidor, TFalhasSimuladas& falhas);

} // namespace tecoro::simulador
