// Client-certificate material of the PSPs that demand mutual TLS, and its hand-off to the HTTP client.
// Nothing is checked when a property is set: a missing file, a wrong format or a wrong password makes the
// TLS connection fail, which the HTTP client reports as status 500 without an answer.
#pragma once

#include "pix/THttpCliente.h"

#include <string>

namespace tecoro {

class TPSPCertificate
{
public:
    TPSPCertificate() = default;
    virtual ~TPSPCertificate() = default;

    // Paths are trimmed. A content and its file never coexist: setting one empties the other.
    const std::string& ArquivoCertificado() const { return FArquivoCertificado; }
    void SetArquivoCertificado(const std::string& v);
    const std::string& ArquivoChavePrivada() const { return FArquivoChavePrivada; }
    void SetArquivoChavePrivada(const std::string& v);
    const std::string& ArquivoPFX() const { return FArquivoPFX; }
    void SetArquivoPFX(const std::string& v);
    // Contents: PEM text or DER bytes for certificate and key; PKCS#12 bytes (trimmed) for the PFX.
    const std::string& Certificado() const { return FCertificado; }
    void SetCertificado(const std::string& v);
    const std::string& ChavePrivada() const { return FChavePrivada; }
    void SetChavePrivada(const std::string& v);
    const std::string& PFX() const { return FPFX; }
    void SetPFX(const std::string& v);
    // Kept masked in memory; also opens encrypted PEM key files.
    std::string SenhaPFX() const;
    void SetSenhaPFX(const std::string& v);

    // Which parts this request presents (method and absolute URL of the request).
    virtual bool UsaPFX(const std::string& metodo, const std::string& url) const;
    virtual bool UsaCertificado(const std::string& metodo, const std::string& url) const;
    virtual bool UsaChavePrivada(const std::string& metodo, const std::string& url) const;

    // Gives the client's TLS layer what this request presents: the PKCS#12 content or file and its
    // password, or else the certificate and the key (PEM contents as DER). Settings only ever get set
    // here, never removed, so they stay on the client for its later requests.
    void ConfigurarCertificado(THttpCliente& http, const std::string& metodo, const std::string& url) const;

private:
    std::string FArquivoCertificado, FArquivoChavePrivada, FArquivoPFX;
    std::string FCertificado, FChavePrivada, FPFX;
    std::string FSenhaPFX; // masked with fK
    std::string fK;
};

// DER bytes of a PEM text (the Base64 lines between the first line with "BEGIN" and the next "-----END"
// armour line; a Base64 line that happens to spell "end" is body); a text that is not PEM comes back unchanged.
std::string ConverterPEMParaDER(const std::string& texto);

} // namespace tecoro
