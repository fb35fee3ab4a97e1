/*
 * Holds the fixed table of PSP profiles and looks one up by code or alias. The table is built on
 * the first lookup into a function-local static vector that is never modified, so the pointers
 * AcharPerfil returns stay valid for the rest of the process. Each profile starts from the struct
 * defaults (mutual TLS, form token body, standard statuses, problem-style errors) and sets only
 * the fields where its PSP differs.
 */
#include "TPerfilPSP.h"

#include <algorithm>
#include <cctype>

namespace tecoro::simulador {

namespace {

// Codes are distinct, so each code matches at most one profile; the order in the vector only sets
// the lookup order.
std::vector<TPerfilPSP> CriarPerfis()
{
    std::vector<TPerfilPSP> perfis;

    TPerfilPSP bb;
    bb.Codigo = "BB";
    bb.Nome = "Banco do Brasil";
    bb.ExigeCertificado = false;
    bb.CaminhosToken = {"/oauth/token"};
    bb.BasesAPI = {"/pix/v1"};
    bb.CredenciaisBasic = true;
    bb.ExigeEscopo = true;
    bb.ExigeChaveAplicacao = true;
    // Banco do Brasil answers a create with 200 and a revision with 201, unlike the standard.
    bb.StatusCriacao = 200;
    bb.StatusRevisao = 201;
    bb.FormaErro = TFormaErro::BancoDoBrasil;
    perfis.push_back(bb);

    TPerfilPSP itau;
    itau.Codigo = "ITAU";
    itau.Nome = "Itaú";
    // Two token paths and two API bases. The first of each is the production one and the other
    // serves another environment; Processar accepts any of them.
    itau.CaminhosToken = {"/as/token.oauth2", "/api/jwt"};
    itau.BasesAPI = {"/pix_recebimentos/v2", "/sandboxapi/pix_recebimentos_ext_v2/v2"};
    itau.CredenciaisNoFormulario = true;
    itau.DevolveRefreshToken = true;
    perfis.push_back(itau);

    TPerfilPSP santander;
    santander.Codigo = "SANTAN";
    santander.Nome = "Santander";
    santander.CaminhosToken = {"/oauth/token", "/sandbox/oauth/token"};
    santander.BasesAPI = {"/api/v1", "/api/v1/sandbox"};
    santander.CredenciaisNoFormulario = true;
    santander.GrantNaConsulta = true;
    santander.DevolveClientId = true;
    santander.DevolveRefreshToken = true;
    perfis.push_back(santander);

    TPerfilPSP sicredi;
    sicredi.Codigo = "SICRED";
    sicredi.Nome = "Sicredi";
    sicredi.CaminhosToken = {"/oauth/token"};
    sicredi.BasesAPI = {"/api"};
    sicredi.CredenciaisBasic = true;
    sicredi.ExigeEscopo = true;
    perfis.push_back(sicredi);

    TPerfilPSP sicoob;
    sicoob.Codigo = "SICOOB";
    sicoob.Nome = "Sicoob";
    sicoob.CaminhosToken = {"/auth/realms/cooperado/protocol/openid-connect/token"};
    sicoob.BasesAPI = {"/pix/api/v2"};
    // The form carries client_id and no secret; Token refuses a request that sends client_secret
    // while this is set.
    sicoob.SomenteClientId = true;
    sicoob.ExigeCabecalhoClientId = true;
    sicoob.ExigeEscopo = true;
    // Sicoob answers a refund with 200 where the standard says 201.
    sicoob.StatusDevolucao = 200;
    perfis.push_back(sicoob);

    TPerfilPSP pagseguro;
    pagseguro.Codigo = "PAGSEG";
    pagseguro.Nome = "PagSeguro";
    pagseguro.CaminhosToken = {"/pix/oauth2"};
    pagseguro.BasesAPI = {"/instant-payments"};
    // The token body is JSON rather than a form, so Token reads grant_type and scope from a JSON
    // object.
    pagseguro.CorpoToken = TCorpoToken::JSON;
    pagseguro.CredenciaisBasic = true;
    pagseguro.ExigeEscopo = true;
    pagseguro.DevolveRefreshToken = true;
    perfis.push_back(pagseguro);

    return perfis;
}

// Goes through unsigned char because passing a negative char to toupper is undefined.
std::string Maiusculas(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

} // namespace

const TPerfilPSP* AcharPerfil(const std::string& codigo)
{
    // Built on the first call only; a function-local static is initialised once even if several
    // threads make that first call together.
    static const std::vector<TPerfilPSP> perfis = CriarPerfis();
    static const std::pair<const char*, const char*> apelidos[] = {
        {"BANCODOBRASIL", "BB"}, {"SANTANDER", "SANTAN"}, {"SICREDI", "SICRED"}, {"PAGSEGURO", "PAGSEG"}};
    // The input is upper-cased before both passes. "santander" becomes "SANTANDER", the alias
    // table maps it to "SANTAN", and that is then found among the profile codes; "itau" skips the
    // aliases and matches "ITAU" directly.
    std::string procurado = Maiusculas(codigo);
    for (const auto& [apelido, cod] : apelidos) {
        if (procurado == apelido) {
            procurado = cod;
        }
    }
    for (const auto& p : perfis) {
        if (p.Codigo == procurado) {
            return &p;
        }
    }
    return nullptr;
}

std::string CodigosConhecidos()
{
    // Kept by hand in step with CriarPerfis, so a profile added there must also be listed here.
    return "BB, ITAU, SANTAN, SICRED, SICOOB, PAGSEG";
}

} // namespace tecoro::simulador
