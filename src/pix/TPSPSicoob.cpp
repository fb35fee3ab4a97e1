/*
 * Adapts the generic PSP flow to Sicoob. It uses one API base and one token URL for every
 * environment, and a token form with client id and scopes but no secret. The client id is sent as
 * a header line, and an optional sandbox status code goes into the query. The response hook makes
 * a "/pix" PUT answered 200 read as 201 and renames "brcode" to "pixCopiaECola" in "/cobv"
 * creates.
 */
#include "pix/TPSPSicoob.h"

namespace tecoro {

TPSPSicoob::TPSPSicoob()
{
    fpQuandoReceberRespostaEndPoint = [](const std::string& endPoint, const std::string&, std::string& resposta,
                                         int& status, const std::string& metodo) {
        const std::string ep = Aparar(endPoint);
        if (IgualSemCaixa(ep, "/pix") && metodo == "PUT" && status == 200) {
            status = 201;
        }
        else if (IgualSemCaixa(ep, "/cobv") && metodo == "PUT" && status == 201) {
            // The search resumes 13 characters on, the length of "pixCopiaECola", so the inserted
            // text is not scanned again.
            for (std::size_t p = resposta.find("brcode"); p != std::string::npos; p = resposta.find("brcode", p + 13)) {
                resposta.replace(p, 6, "pixCopiaECola");
            }
        }
    };
}

std::string TPSPSicoob::ObterURLAmbiente(TPixCDAmbiente)
{
    return SemBarraFinal(Configuracao().SicoobApi) + "/pix/api/v2";
}

void TPSPSicoob::Autenticar()
{
    LimparHTTP();
    const std::string url =
        SemBarraFinal(Configuracao().SicoobAuth) + "/auth/realms/cooperado/protocol/openid-connect/token";
    TQueryParams form;
    form.Values("grant_type", "client_credentials");
    form.Values("client_id", ClientID());
    form.Values("scope", "cob.read cob.write pix.read pix.write cobv.read cobv.write");
    Http().Corpo = form.AsURL();
    Http().TipoConteudo = "application/x-www-form-urlencoded";
    EnviarRequisicaoToken(url);
}

void TPSPSicoob::Clear()
{
    TPSP::Clear();
    SandboxStatusCode.clear();
}

void TPSPSicoob::ConfigurarHeaders(const std::string& metodo, const std::string& url)
{
    TPSPComCertificado::ConfigurarHeaders(metodo, url);
    const std::string id = ClientID();
    // Skipped when the client id is empty.
    if (!id.empty()) {
        Http().Cabecalhos.push_back("client_id: " + id);
    }
}

void TPSPSicoob::AjustarParametrosConsulta(const std::string&, const std::string&)
{
    if (!SandboxStatusCode.empty()) {
        URLQueryParams.Values("status_code", SandboxStatusCode);
    }
}

} // namespace tecoro
