/*
 * Adapts the generic PSP flow to Itaú. Production and sandbox each have their own API base and
 * token URL. The token is requested with a client-credentials form and its refresh token is kept.
 * Every request carries a correlation id header, added after the certificate hand-off. The
 * certificate and key are presented only in production and only for URLs without "/solicitacao";
 * in the sandbox the token also goes out as "x-sandbox-token".
 */
#include "pix/TPSPItau.h"

#include "domain/TkoUtil.h"

namespace tecoro {

std::string TPSPItau::ObterURLAmbiente(TPixCDAmbiente ambiente)
{
    const auto& c = Configuracao();
    return ambiente == TPixCDAmbiente::ambProducao
               ? SemBarraFinal(c.ItauApi) + "/pix_recebimentos/v2"
               : SemBarraFinal(c.ItauDevPortal) + "/sandboxapi/pix_recebimentos_ext_v2/v2";
}

void TPSPItau::Autenticar()
{
    LimparHTTP();
    const auto& c = Configuracao();
    const std::string url = Ambiente() == TPixCDAmbiente::ambProducao ? SemBarraFinal(c.ItauToken) + "/as/token.oauth2"
                                                                      : SemBarraFinal(c.ItauDevPortal) + "/api/jwt";
    TQueryParams form;
    form.Values("grant_type", "client_credentials");
    form.Values("client_id", ClientID());
    form.Values("client_secret", ClientSecret());
    Http().Corpo = form.AsURL();
    Http().TipoConteudo = "application/x-www-form-urlencoded";
    EnviarRequisicaoToken(url, [this](const TJson& json) { fpRefreshToken = JsonTexto(json, "refresh_token"); });
}

void TPSPItau::Clear()
{
    TPSP::Clear();
    xCorrelationID.clear();
    SandboxStatusCode.clear();
}

bool TPSPItau::UsaCertificado(const std::string& metodo, const std::string& url) const
{
    // PixCD() is checked for null before its environment is read; with no PixCD nothing is
    // presented.
    return TPSPCertificate::UsaCertificado(metodo, url) && PixCD() != nullptr &&
           PixCD()->Ambiente == TPixCDAmbiente::ambProducao && url.find("/solicitacao") == std::string::npos;
}

bool TPSPItau::UsaChavePrivada(const std::string& metodo, const std::string& url) const
{
    return TPSPCertificate::UsaChavePrivada(metodo, url) && PixCD() != nullptr &&
           PixCD()->Ambiente == TPixCDAmbiente::ambProducao && url.find("/solicitacao") == std::string::npos;
}

void TPSPItau::ConfigurarHeaders(const std::string& metodo, const std::string& url)
{
    TPSPComCertificado::ConfigurarHeaders(metodo, url);
    std::string correlacao = Aparar(xCorrelationID);
    if (correlacao.empty()) {
        std::string guid = NovoGuid();
        // Only ASCII letters are uppercased, so a GUID "ab-12" becomes "{AB-12}".
        for (char& ch : guid) {
            if (ch >= 'a' && ch <= 'z') {
                ch = static_cast<char>(ch - 'a' + 'A');
            }
        }
        correlacao = "{" + guid + "}";
    }
    // Appended after the base header line and the certificate settings.
    Http().Cabecalhos.push_back("x-correlationID: " + correlacao);
    if (Ambiente() == TPixCDAmbiente::ambTeste && !Token().empty()) {
        Http().Cabecalhos.push_back("x-sandbox-token: " + Token());
    }
}

void TPSPItau::AjustarParametrosConsulta(const std::string&, const std::string&)
{
    if (!SandboxStatusCode.empty()) {
        URLQueryParams.Values("status_code", SandboxStatusCode);
    }
}

} // namespace tecoro
