// What sets one PSP apart on the wire: token endpoint and its style, API base paths, create and revise statuses,
// error shape and whether mutual TLS is required. One simulator process plays one profile.
#pragma once

#include <string>
#include <vector>

namespace tecoro::simulador {

enum class TCorpoToken { Formulario, JSON };
enum class TFormaErro { Problema, BancoDoBrasil };

struct TPerfilPSP
{
    std::string Codigo; // the payment method's PSP code: "BB", "ITAU", "SANTAN", "SICRED", "SICOOB", "PAGSEG"
    std::string Nome;
    bool ExigeCertificado = true;           // every PSP but Banco do Brasil
    std::vector<std::string> CaminhosToken; // production path first, then the other environments'
    std::vector<std::string> BasesAPI;      // idem; "/cob" follows
    TCorpoToken CorpoToken = TCorpoToken::Formulario;
    bool CredenciaisBasic = false;        // client id and secret in "Authorization: Basic"
    bool CredenciaisNoFormulario = false; // "client_id" and "client_secret" form fields
    bool SomenteClientId = false;         // "client_id" in the form, no secret at all
    bool GrantNaConsulta = false;         // "grant_type" travels in the token URL's query
    bool ExigeEscopo = false;             // "scope" must be present
    bool DevolveClientId = false;         // the token answer echoes "client_id"
    bool DevolveRefreshToken = false;
    bool ExigeChaveAplicacao = false;    // "gw-dev-app-key" query on every API call
    bool ExigeCabecalhoClientId = false; // "client_id" header on every API call
    int StatusCriacao = 201;
    int StatusRevisao = 200;
    int StatusDevolucao = 201; // answer to a refund's PUT
    TFormaErro FormaErro = TFormaErro::Problema;
};

// The profile for a PSP code or a common name (any case: "bb", "Itau", "santander"...); null when unknown.
const TPerfilPSP* AcharPerfil(const std::string& codigo);

// "BB, ITAU, SANTAN, SICRED, SICOOB, PAGSEG", for messages.
std::string CodigosConhecidos();

} // namespace tecoro::simulador
