// A small certificate authority made at run time for the TLS tests, written into a folder the test owns.
//
// Constructing a TPKITeste creates (EC P-256 keys, valid from one day ago for 30 days):
//   - a trusted CA ("Tecoro Teste CA");
//   - a server certificate for 127.0.0.1, localhost and secure.localhost, signed by the trusted CA;
//   - a client certificate (CN "tecoro-cliente", clientAuth) signed by the trusted CA;
//   - an untrusted CA ("Tecoro CA Estranha") with its own server and client certificates, for refusal tests.
// Every file sits in the given folder, which must exist. Client material comes in every form a PSP account
// may hold: PEM certificate and key, DER certificate and key, and PKCS#12 (certificate, key and CA) protected
// by SenhaPFX(). Failures throw std::runtime_error with OpenSSL's reason. Not thread-safe while constructing;
// the accessors only return paths.
//
//   tecoro::teste::TPastaTemporaria pasta;
//   tecoro::teste::TPKITeste pki(pasta.Caminho());
//   servidor(pki.ArquivoServidorCertificado(), pki.ArquivoServidorChave(), pki.ArquivoCA());
//   cliente(pki.ArquivoClientePFX(), pki.SenhaPFX());
#pragma once

#include <filesystem>
#include <string>

namespace tecoro::teste {

class TPKITeste
{
public:
    explicit TPKITeste(const std::filesystem::path& pasta);

    const std::filesystem::path& Pasta() const { return FPasta; }

    // Trusted CA certificate (PEM); the bundle a client or server verifies its peer against.
    std::string ArquivoCA() const { return Arquivo("ca.pem"); }
    std::string ArquivoCADER() const { return Arquivo("ca.der"); }

    // Server certificate (PEM) for 127.0.0.1, localhost and secure.localhost, and its key (PEM, unencrypted).
    std::string ArquivoServidorCertificado() const { return Arquivo("servidor.pem"); }
    std::string ArquivoServidorChave() const { return Arquivo("servidor-chave.pem"); }

    // Client certificate and key, each as PEM and DER (key unencrypted: PKCS#8 DER, traditional PEM).
    std::string ArquivoClienteCertificado() const { return Arquivo("cliente.pem"); }
    std::string ArquivoClienteChave() const { return Arquivo("cliente-chave.pem"); }
    std::string ArquivoClienteCertificadoDER() const { return Arquivo("cliente.der"); }
    std::string ArquivoClienteChaveDER() const { return Arquivo("cliente-chave.der"); }
    // PKCS#12 with the client certificate, its key and the CA, encrypted with SenhaPFX().
    std::string ArquivoClientePFX() const { return Arquivo("cliente.pfx"); }
    static std::string SenhaPFX() { return "senha-pfx-1234"; }
    // Subject common name of the client certificate.
    static std::string NomeCliente() { return "tecoro-cliente"; }

    // A CA nobody trusts, with a server certificate (same names as above) and a client certificate it signed.
    std::string ArquivoCAEstranha() const { return Arquivo("ca-estranha.pem"); }
    std::string ArquivoServidorEstranhoCertificado() const { return Arquivo("servidor-estranho.pem"); }
    std::string ArquivoServidorEstranhoChave() const { return Arquivo("servidor-estranho-chave.pem"); }
    std::string ArquivoClienteEstranhoCertificado() const { return Arquivo("cliente-estranho.pem"); }
    std::string ArquivoClienteEstranhoChave() const { return Arquivo("cliente-estranho-chave.pem"); }

    // A client certificate signed by the trusted CA that expired on 10/03/2026 at noon UTC, and its key.
    std::string ArquivoClienteVencidoCertificado() const { return Arquivo("cliente-vencido.pem"); }
    std::string ArquivoClienteVencidoChave() const { return Arquivo("cliente-vencido-chave.pem"); }
    // A self-signed server certificate for 127.0.0.1 (no CA vouches for it), and its key.
    std::string ArquivoServidorAutoassinadoCertificado() const { return Arquivo("servidor-autoassinado.pem"); }
    std::string ArquivoServidorAutoassinadoChave() const { return Arquivo("servidor-autoassinado-chave.pem"); }

    // Whole content of a file (binary), for tests that hand certificates over as content.
    static std::string LerArquivo(const std::string& caminho);

private:
    std::string Arquivo(const char* nome) const { return (FPasta / nome).string(); }
    std::filesystem::path FPasta;
};

} // namespace tecoro::teste
