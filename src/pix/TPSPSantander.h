// Santander: consumer key and secret, the PFX only in production, creates with PUT and a txid of ours.
#pragma once

#include "pix/TPSPComCertificado.h"

namespace tecoro {

class TPSPSantander : public TPSPComCertificado
{
public:
    TPSPSantander();
    std::string NomeClasse() const override { return "TPSPSantander"; }

    // ClientID and ClientSecret under Santander's names.
    std::string ConsumerKey() const { return ClientID(); }
    void SetConsumerKey(const std::string& v) { SetClientID(v); }
    std::string ConsumerSecret() const { return ClientSecret(); }
    void SetConsumerSecret(const std::string& v) { SetClientSecret(v); }

    // The token answer must name our consumer key, else "Cliente_Id diferente do Informado".
    void Autenticar() override;
    bool UsaPFX(const std::string& metodo, const std::string& url) const override;

protected:
    std::string ObterURLAmbiente(TPixCDAmbiente ambiente) override;

private:
    std::string Host(TPixCDAmbiente ambiente) const;
};

} // namespace tecoro
