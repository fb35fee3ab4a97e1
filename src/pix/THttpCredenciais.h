// Client credentials for a TLS context, for THttpCliente: loads certificate, key or PFX as configured and names
// what kept them from being used. Internal to the HTTP client.
#pragma once

#include "pix/THttpCliente.h"

#include <openssl/ssl.h>
#include <string>

namespace tecoro {

// What kept the client credentials from being used: the cause for the operator and OpenSSL's detail.
struct TFalhaCredencial
{
    std::string Motivo, Detalhe;
    bool Vazia() const { return Motivo.empty(); }
};

// Loads the credentials and trusted authorities of c into a fresh context. Every step that is asked for and
// fails fails the connection: the answer then names the cause ("Senha do certificado PFX incorreta",
// "Arquivo da chave privada não encontrado: ..."); an empty answer means success.
TFalhaCredencial CarregarCredenciais(SSL_CTX* ctx, const TConfiguracaoTLS& c);

// Makes ctx trust the system's authorities plus those of arquivoCA (a PEM bundle; empty for none). The store is
// built once per bundle and process and then shared. Thread-safe.
TFalhaCredencial InstalarAutoridades(SSL_CTX* ctx, const std::string& arquivoCA);

// "dd/mm/yyyy" (local date) of the certificate's end of validity when it has passed; empty otherwise.
std::string VencimentoPassado(const X509* cert);

} // namespace tecoro
