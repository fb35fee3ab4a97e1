// Itaú: token by client id and secret in the form, a correlation id on every request, the certificate
// only in production and never for certificate enrolment URLs.
#pragma once

#include "pix/TPSPComCertificado.h"

namespace tecoro {

class TPSPItau : public TPSPComCertificado
{
public:
    std::string NomeClasse() const override { return "TPSPItau"; }

    std::string xCorrelationID;    // empty: a new GUID per request
    std::string SandboxStatusCode; // sent as "status_code" when not empty

    void Autenticar() override;
    void Clear() override;
    bool UsaCertificado(const std::string& metodo, const std::string& url) const override;
    bool UsaChavePrivada(const std::string& metodo, const std::string& url) const override;

protected:
    std::string ObterURLAmbiente(TPixCDAmbiente ambiente) override;
    void ConfigurarHeaders(const std::string& metodo, const std::string& url) override;
    void AjustarParametrosConsulta(const std::string& metodo, const std::string& endPoint) override;
};

} // namespace tecoro
