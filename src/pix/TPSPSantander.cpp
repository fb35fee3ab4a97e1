/*
 * Adapts the generic PSP flow to Santander and holds CriarComTxIdProprio, the request hook shared
 * with PagSeguro. A create on "/cob" goes out as PUT to a URL ending in a random txid, and the
 * hook set here reports its 200 as 201. Production, pre-production and the sandbox have separate
 * hosts, with the sandbox using its own API and token paths. The PFX is presented only in
 * production.
 */
#include "pix/TPSPSantander.h"

#include "pix/TPixExcecoes.h"

namespace tecoro {

void CriarComTxIdProprio(const std::string& endPoint, std::string& url, std::string& metodo)
{
    if (IgualSemCaixa(Aparar(endPoint), "/cob") && metodo == "POST") {
        metodo = "PUT";
        // ComBarraFinal guarantees a slash before the txid.
        url = ComBarraFinal(url) + GerarTxIdAleatorio();
    }
}

TPSPSantander::TPSPSantander()
{
    fpQuandoAcessarEndPoint = CriarComTxIdProprio;
    fpQuandoReceberRespostaEndPoint = [](const std::string& endPoint, const std::string&, std::string&, int& status,
                                         const std::string& metodo) {
        if (IgualSemCaixa(Aparar(endPoint), "/cob") && metodo == "PUT" && status == 200) {
            status = 201;
        }
    };
}

std::string TPSPSantander::Host(TPixCDAmbiente ambiente) const
{
    const auto& c = Configuracao();
    switch (ambiente) {
    case TPixCDAmbiente::ambProducao:
        return SemBarraFinal(c.Santander);
    case TPixCDAmbiente::ambPreProducao:
        return SemBarraFinal(c.SantanderPreProducao);
    // Covers ambTeste and any other value.
    default:
        return SemBarraFinal(c.SantanderSandbox);
    }
}

std::string TPSPSantander::ObterURLAmbiente(TPixCDAmbiente ambiente)
{
    return Host(ambiente) + (ambiente == TPixCDAmbiente::ambTeste ? "/api/v1/sandbox" : "/api/v1");
}

void TPSPSantander::Autenticar()
{
    LimparHTTP();
    const TPixCDAmbiente amb = Ambiente();
    // grant_type travels in the query string, while the credentials go in the form body.
    const std::string url = Host(amb) + (amb == TPixCDAmbiente::ambTeste ? "/sandbox/oauth/token" : "/oauth/token") +
                            "?grant_type=client_credentials";
    TQueryParams form;
    form.Values("client_id", ConsumerKey());
    form.Values("client_secret", ConsumerSecret());
    Http().Corpo = form.AsURL();
    Http().TipoConteudo = "application/x-www-form-urlencoded";
    EnviarRequisicaoToken(url, [this](const TJson& json) {
        // Both sides are trimmed before comparing; a mismatch throws before the refresh token is
        // stored.
        if (Aparar(JsonTexto(json, "client_id")) != Aparar(ConsumerKey())) {
            throw EPixHttpException("Cliente_Id diferente do Informado");
        }
        fpRefreshToken = JsonTexto(json, "refresh_token");
    });
}

bool TPSPSantander::UsaPFX(const std::string& metodo, const std::string& url) const
{
    return TPSPCertificate::UsaPFX(metodo, url) && PixCD() != nullptr &&
           PixCD()->Ambiente == TPixCDAmbiente::ambProducao;
}

} // namespace tecoro
