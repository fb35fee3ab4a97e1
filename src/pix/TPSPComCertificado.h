// Base of the five PSPs that present a TLS client certificate: the certificate material of
// TPSPCertificate goes to the HTTP client before every request, token requests included.
#pragma once

#include "pix/TPSP.h"
#include "pix/TPSPCertificate.h"

namespace tecoro {

class TPSPComCertificado : public TPSP, public TPSPCertificate
{
protected:
    // The base header line, then the certificate hand-off; subclasses append their lines after this.
    void ConfigurarHeaders(const std::string& metodo, const std::string& url) override
    {
        TPSP::ConfigurarHeaders(metodo, url);
        ConfigurarCertificado(Http(), metodo, url);
    }
};

} // namespace tecoro
