// Sicredi: basic-auth token request with scope, client certificate on every request.
#pragma once

#include "pix/TPSPComCertificado.h"

namespace tecoro {

class TPSPSicredi : public TPSPComCertificado
{
public:
    TPSPSicredi();
    std::string NomeClasse() const override { return "TPSPSicredi"; }

    std::string SandboxStatusCode; // sent as "status_code" when not empty

    void Autenticar() override;
    void Clear() override;

protected:
    std::string ObterURLAmbiente(TPixCDAmbiente ambiente) override;
    void AjustarParametrosConsulta(const std::string& metodo, const std::string& endPoint) override;
};

} // namespace tecoro
