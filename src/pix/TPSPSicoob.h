// Sicoob: token by client id alone (no secret), the client id as a header line on every request.
#pragma once

#include "pix/TPSPComCertificado.h"

namespace tecoro {

class TPSPSicoob : public TPSPComCertificado
{
public:
    TPSPSicoob();
    std::string NomeClasse() const override { return "TPSPSicoob"; }

    std::string SandboxStatusCode; // sent as "status_code" when not empty

    void Autenticar() override;
    void Clear() override;

protected:
    std::string ObterURLAmbiente(TPixCDAmbiente ambiente) override;
    void ConfigurarHeaders(const std::string& metodo, const std::string& url) override;
    void AjustarParametrosConsulta(const std::string& metodo, const std::string& endPoint) override;
};

} // namespace tecoro
