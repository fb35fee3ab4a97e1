// Client credentials for a TLS context, for THttpCliente: loads certificate, key or PFX as configured and names
// what kept them from being used. Internal to the HTTP client.
#pragma once

#include "pix/THttpCliente.h"

#include <memory>
#include <openssl/ssl.h>
#include <string>

namespace tecoro {

// What kept the client credentials from being used: the cause for the operator and OpenSSL's detail.
struct TFalhaCredencial
{
    std::string Motivo, Detalhe;
    bool Vazia() const { return Motivo.empty(); }
};

// A client's certificate, its chain and its key as read from their files (or bytes), held while a client uses
// them. Read-only once made: clients on several threads may share one.
class TCredenciaisCliente;

// The client credentials of c: guardadas when they are still good (made from the same material, and no file
// replaced or changed since), else those another client holds for the same material, else read anew. Null when c
// names no credentials, and null with erro filled when they cannot be used. Thread-safe.
std::shared_ptr<const TCredenciaisCliente> ObterCredenciais(const TConfiguracaoTLS& c,
                                                            std::shared_ptr<const TCredenciaisCliente> guardadas,
                                                            TFalhaCredencial& erro);

// Loads the trusted authorities, the protocols and the client credentials of c into a fresh context, the
// credentials through ObterCredenciais(c, guardadas), and keeps them in guardadas for the next connection. Every
// step that is asked for and fails fails the connection: the answer then names the cause ("Senha do certificado
// PFX incorreta", "Arquivo da chave privada não encontrado: ..."); an empty answer means success.
TFalhaCredencial CarregarCredenciais(SSL_CTX* ctx, const TConfiguracaoTLS& c,
                                     std::shared_ptr<const TCredenciaisCliente>& guardadas);

// Makes ctx trust the system's authorities plus those of arquivoCA (a PEM bundle; empty for none). The store is
// built once per bundle and process and then shared. Thread-safe.
TFalhaCredencial InstalarAutoridades(SSL_CTX* ctx, const std::string& arquivoCA);

// "dd/mm/yyyy" (local date) of the certificate's end of validity when it has passed; empty otherwise.
std::string VencimentoPassado(const X509* cert);

} // namespace tecoro
