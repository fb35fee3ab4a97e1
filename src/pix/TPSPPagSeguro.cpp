/*
 * Adapts the generic PSP flow to PagSeguro. One host per environment serves both the token and the
 * API. Creates go out as PUT with our own txid through the shared request hook, and the bearer
 * header is chosen per endpoint. For hosts without "secure" the base's certificate hand-off is
 * partly undone, and AvisoHostPagSeguro gives the notice for that case.
 */
#include "pix/TPSPPagSeguro.h"

namespace tecoro {

TPSPPagSeguro::TPSPPagSeguro()
{
    fpQuandoAcessarEndPoint = CriarComTxIdProprio;
}

std::string TPSPPagSeguro::Host() const
{
    const auto& c = Configuracao();
    return SemBarraFinal(Ambiente() == TPixCDAmbiente::ambProducao ? c.PagSeguro : c.PagSeguroSandbox);
}

// The argument is ignored; Host() reads the current environment.
std::string TPSPPagSeguro::ObterURLAmbiente(TPixCDAmbiente)
{
    return Host() + "/instant-payments";
}

void TPSPPagSeguro::Autenticar()
{
    LimparHTTP();
    const std::string url = Host() + "/pix/oauth2";
    Http().Corpo = R"({"grant_type":"client_credentials","scope":"cob.read cob.write pix.read pix.write"})";
    Http().TipoConteudo = "application/json";
    Http().UsuarioBasico = ClientID();
    Http().SenhaBasica = ClientSecret();
    Http().VersaoProtocolo = "1.1";
    EnviarRequisicaoToken(url, [this](const TJson& json) { fpRefreshToken = JsonTexto(json, "refresh_token"); });
}

void TPSPPagSeguro::ConfigurarHeaders(const std::string& metodo, const std::string& url)
{
    TPSPComCertificado::ConfigurarHeaders(metodo, url);
    // Only the certificate and key settings are removed; PFX settings given by the base stay in
    // place.
    if (url.find("secure") == std::string::npos) {
        TConfiguracaoTLS& tls = Http().TLS;
        tls.ArquivoCertificado.clear();
        tls.Certificado.clear();
        tls.ArquivoChavePrivada.clear();
        tls.ChavePrivada.clear();
    }
}

void TPSPPagSeguro::ConfigurarAutenticacao(const std::string& metodo, const std::string& endPoint)
{
    RegistrarLog("ConfigurarAutenticacao( " + metodo + ", " + endPoint + " )", 3);
    const std::string token = IgualSemCaixa(Aparar(endPoint), "/pay") ? TokenPay : Token();
    if (!token.empty()) {
        // Inserted first, so it comes before the lines added by ConfigurarHeaders; an empty token
        // sends no Authorization line.
        Http().Cabecalhos.insert(Http().Cabecalhos.begin(), "Authorization:Bearer " + token);
    }
}

std::string AvisoHostPagSeguro(const std::string& host)
{
    if (host.find("secure") != std::string::npos) {
        return {};
    }
    return "O endereço do PagSeguro em config.ini ([PSP]) não contém \"secure\": " + host +
           ". O certificado do cliente só é enviado a endereços com \"secure\"; sem ele o PagSeguro recusa as "
           "cobranças.";
}

} // namespace tecoro
