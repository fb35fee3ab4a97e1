// PagSeguro: JSON token request with basic auth, HTTP/1.1 from then on, the client certificate only for
// hosts containing "secure", creates with PUT and a txid of ours.
#pragma once

#include "pix/TPSPComCertificado.h"

namespace tecoro {

class TPSPPagSeguro : public TPSPComCertificado
{
public:
    TPSPPagSeguro();
    std::string NomeClasse() const override { return "TPSPPagSeguro"; }

    std::string TokenPay; // bearer of the sandbox payment simulation ("/pay")

    void Autenticar() override;

protected:
    std::string ObterURLAmbiente(TPixCDAmbiente ambiente) override;
    void ConfigurarHeaders(const std::string& metodo, const std::string& url) override;
    void ConfigurarAutenticacao(const std::string& metodo, const std::string& endPoint) override;

private:
    std::string Host() const;
};

// The notice for a PagSeguro host (a setting of "config.ini") without "secure" in it, where the client
// certificate would silently not be presented; empty for a host that has it.
std::string AvisoHostPagSeguro(const std::string& host);

} // namespace tecoro
