// A payment method's client certificate read for its validity, apart from TLS: so that an unreadable or
// expiring certificate is told before the PSP refuses the shop's charges. Any thread; reads files only.
#pragma once

#include "domain/TDataHora.h"

#include <string>
#include <vector>

namespace tecoro {

class TkoMeioPgto;

struct TLeituraCertificado
{
    bool Lido = false;
    std::string Motivo; // when not read: the reason, in Portuguese, naming the file
    TDataHora Validade; // last moment of validity (notAfter), local time
};

// The certificate of a PKCS#12 file opened with its password.
TLeituraCertificado LerCertificadoPFX(const std::string& arquivo, const std::string& senha);
// A certificate file (PEM or DER); with a key file (PEM, encrypted with senha or not, or DER) the key must
// open and belong to the certificate.
TLeituraCertificado LerCertificadoArquivo(const std::string& certificado, const std::string& chave,
                                          const std::string& senha = {});

// The client certificate the method's PSP presents; false for a method that has none (Banco do Brasil, an
// unknown code, or no certificate path filled).
bool LerCertificadoDoMeio(const TkoMeioPgto& meio, TLeituraCertificado& leitura);

// Notices about the methods' certificates at agora, one per method at fault, naming it: expired, expiring
// within diasAntes days, or unreadable (with the reason).
std::vector<std::string> AvisosDeValidade(const std::vector<const TkoMeioPgto*>& meios, TDataHora agora,
                                          int diasAntes = 30);

} // namespace tecoro
