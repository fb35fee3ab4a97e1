/*
 * Adapts the generic PSP flow to Sicredi. The production and homologation hosts serve both "/api"
 * and "/oauth/token", and the token comes through the base's basic-auth request. An optional
 * sandbox status code goes into the query. Its response hook turns a "/pix" PUT answered 201 into
 * 200.
 */
#include "pix/TPSPSicredi.h"

namespace tecoro {

TPSPSicredi::TPSPSicredi()
{
    fpQuandoReceberRespostaEndPoint = [](const std::string& endPoint, const std::string&, std::string&, int& status,
                                         const std::string& metodo) {
        if (IgualSemCaixa(Aparar(endPoint), "/pix") && metodo == "PUT" && status == 201) {
            status = 200;
        }
    };
}

std::string TPSPSicredi::ObterURLAmbiente(TPixCDAmbiente ambiente)
{
    const auto& c = Configuracao();
    return SemBarraFinal(ambiente == TPixCDAmbiente::ambProducao ? c.Sicredi : c.SicrediHomologacao) + "/api";
}

void TPSPSicredi::Autenticar()
{
    LimparHTTP();
    const auto& c = Configuracao();
    const std::string url =
        SemBarraFinal(Ambiente() == TPixCDAmbiente::ambProducao ? c.Sicredi : c.SicrediHomologacao) + "/oauth/token";
    // Any refresh token is dropped after each token answer.
    SolicitarTokenBasico(url, [this](const TJson&) { fpRefreshToken.clear(); });
}

void TPSPSicredi::Clear()
{
    TPSP::Clear();
    SandboxStatusCode.clear();
}

void TPSPSicredi::AjustarParametrosConsulta(const std::string&, const std::string&)
{
    if (!SandboxStatusCode.empty()) {
        URLQueryParams.Values("status_code", SandboxStatusCode);
    }
}

} // namespace tecoro
