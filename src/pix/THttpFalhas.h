// Names the cause of a transfer that got no HTTP answer, for THttpCliente. Internal to the HTTP client.
#pragma once

#include "pix/THttpCliente.h"

#include <string>

namespace tecoro {

// What the transfer left behind when it ended without an answer.
struct TVestigiosFalha
{
    int CodigoCurl = 0;    // CURLcode of the transfer
    long ErroSistema = 0;  // errno of the last connect attempt (CURLINFO_OS_ERRNO)
    bool Conectou = false; // the TCP connection was made
    bool Negociou = false; // the TLS handshake ended (always true over plain HTTP once connected)
    std::string Url;       // as requested
    std::string ProxyHost; // empty: no proxy
    std::string Detalhe;   // the library's error text
    std::string MotivoTLS; // our own credentials' failure, when that stopped the handshake
    std::string VencidoEm; // end of validity of an expired client certificate that was presented
};

struct TDiagnosticoFalha
{
    TFalhaTransporte Falha = TFalhaTransporte::ftOutra;
    std::string Motivo; // Portuguese, without the peer's role ("tempo esgotado ao conectar em x")
};

TDiagnosticoFalha DiagnosticarFalha(const TVestigiosFalha& v);

// "host" of a URL, with ":porta" when the URL gives one; the URL itself when it cannot be parsed.
std::string HostDaUrl(const std::string& url, bool comPorta);

} // namespace tecoro
