// Small REST client for the demonstration service, on the system's HTTP client. One object per request;
// not thread-safe.
#pragma once

#include "pix/THttpCliente.h"

#include <string>
#include <vector>

namespace tecoro {

enum class TkoTipoParametro {
    pkFormulario, // form field: the fields make an application/x-www-form-urlencoded body
    pkCabecalho,  // request header line "nome: valor"
    pkCorpo,      // request body, sent as it is with the content type application/json
};

struct TkoParametroRest
{
    std::string Nome, Valor;
    TkoTipoParametro Tipo = TkoTipoParametro::pkFormulario;
};

struct TkoRequisicaoRest
{
    std::string Metodo = "GET";
    std::string Accept;
    std::vector<TkoParametroRest> Parametros;
};

struct TkoRespostaRest
{
    int StatusCode = 0;
    std::string Conteudo;
};

class TkoRestClient
{
public:
    // Applies the TLS protocol setting of "config.ini" (FClient_SecureProtocols): "[null]" or a missing file
    // keeps the client's defaults; otherwise only the TLS versions named are offered. Applies the connect and
    // total time-outs of section [Demonstracao].
    TkoRestClient();

    std::string URL; // the request's full address
    THttpCliente& Client() { return FClient; }
    TkoRequisicaoRest& Requisicao() { return FRequisicao; }
    const TkoRespostaRest& Resposta() const { return FResposta; }

    // Sets the value and kind of the parameter with that name, adding it when missing.
    TkoParametroRest& QueryParam(const std::string& nome, const std::string& valor, TkoTipoParametro tipo);

    // Sends the request. Answers false (status 500, empty content) when no HTTP answer arrived; the cause is
    // then in Client().Falha, described by Client().DescreverFalha.
    bool Executar();

private:
    THttpCliente FClient;
    TkoRequisicaoRest FRequisicao;
    TkoRespostaRest FResposta;
};

// The TProtocoloTLS set named by a FClient_SecureProtocols text; 0 (the defaults) for "[null]".
// SSL2 and SSL3 are never offered; a list naming nothing else keeps the defaults.
unsigned LerProtocolosTLS(const std::string& texto);

// Form-body encoding of one name or value: letters, digits and "-._~" stay, everything else is "%XX".
std::string CodificarFormulario(const std::string& texto);

} // namespace tecoro
