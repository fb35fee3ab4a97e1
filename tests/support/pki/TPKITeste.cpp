/*
 * Builds a certificate hierarchy in memory with OpenSSL and writes it out as files. Emitir makes
 * each identity: a fresh EC key, a certificate whose names, validity and extensions depend on its
 * TTipo, and a signature by the issuer's key or its own. The constructor issues each authority
 * before the certificates it signs, turns every piece into text through ParaTexto and writes it
 * with Gravar. Any OpenSSL failure goes through Exigir and Falhar and becomes a std::runtime_error
 * carrying the library's reason.
 */
#include "support/pki/TPKITeste.h"

#include <atomic>
#include <fstream>
#include <memory>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sstream>
#include <stdexcept>

namespace tecoro::teste {

namespace {

// Turns a free function into a stateless deleter type, so each unique_ptr alias below frees its
// object with the matching OpenSSL call.
template <auto F> struct TLiberar
{
    template <typename T> void operator()(T* p) const { F(p); }
};
using TChave = std::unique_ptr<EVP_PKEY, TLiberar<EVP_PKEY_free>>;
using TCertificado = std::unique_ptr<X509, TLiberar<X509_free>>;
using TBio = std::unique_ptr<BIO, TLiberar<BIO_free_all>>;
using TPKCS12 = std::unique_ptr<PKCS12, TLiberar<PKCS12_free>>;
// A named function gives TLiberar an address to bind. sk_X509_free frees only the stack, not the
// certificates in it, so a certificate pushed here is still owned and freed elsewhere.
void LiberarPilha(STACK_OF(X509) * p)
{
    sk_X509_free(p);
}
using TPilhaX509 = std::unique_ptr<STACK_OF(X509), TLiberar<LiberarPilha>>;

[[noreturn]] void Falhar(const std::string& oque)
{
    // Takes the oldest queued OpenSSL error and then clears the queue, so a later failure never
    // reports a stale reason.
    const unsigned long codigo = ERR_get_error();
    char texto[256] = "sem detalhe";
    if (codigo != 0) {
        ERR_error_string_n(codigo, texto, sizeof texto);
    }
    ERR_clear_error();
    throw std::runtime_error("PKI de teste: " + oque + ": " + texto);
}

void Exigir(bool ok, const char* oque)
{
    if (!ok) {
        Falhar(oque);
    }
}

TChave NovaChave()
{
    TChave chave(EVP_EC_gen("P-256"));
    Exigir(chave != nullptr, "gerar chave");
    return chave;
}

struct TIdentidade
{
    TChave Chave;
    TCertificado Certificado;
};

void AdicionarExtensao(X509* cert, X509* emissor, int nid, const char* valor)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject must both be set, because "hash" and "keyid:always" take their key
    // identifiers from these certificates.
    X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    Exigir(ext != nullptr, "montar extensão");
    // X509_add_ext adds a copy, so the built extension is freed before the result is checked and
    // is freed on failure too.
    const int ok = X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
    Exigir(ok == 1, "adicionar extensão");
}

enum class TTipo { Autoridade, Servidor, Cliente };

// Serial numbers only need to differ within one run's trust store.
long ProximoSerial()
{
    // Shared by every TPKITeste in the process. The first call returns 1001.
    static std::atomic<long> serial{1000};
    return ++serial;
}

// Issues a certificate for a fresh key; a null issuer makes it self-signed. Validity: from one day ago for 30
// days, or between the given ASN.1 times ("YYYYMMDDHHMMSSZ").
TIdentidade Emitir(const std::string& nome, TTipo tipo, const TIdentidade* emissor, const char* inicio = nullptr,
                   const char* fim = nullptr)
{
    TIdentidade id{NovaChave(), TCertificado(X509_new())};
    X509* cert = id.Certificado.get();
    Exigir(cert != nullptr, "criar certificado");
    // The version field counts from zero, so 2 marks an X.509 v3 certificate, the version that
    // carries extensions.
    Exigir(X509_set_version(cert, 2) == 1, "versão");
    Exigir(ASN1_INTEGER_set(X509_get_serialNumber(cert), ProximoSerial()) == 1, "número de série");
    Exigir(X509_gmtime_adj(X509_getm_notBefore(cert), -24L * 3600) != nullptr, "início da validade");
    Exigir(X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600) != nullptr, "fim da validade");
    // The relative window is always set first. A fixed window replaces it only when both times are
    // given, so passing just one keeps the default.
    if (inicio && fim) {
        Exigir(ASN1_TIME_set_string(X509_getm_notBefore(cert), inicio) == 1, "início da validade");
        Exigir(ASN1_TIME_set_string(X509_getm_notAfter(cert), fim) == 1, "fim da validade");
    }
    Exigir(X509_set_pubkey(cert, id.Chave.get()) == 1, "chave pública");

    X509_NAME* sujeito = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(sujeito, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(sujeito, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tecoro Testes"), -1,
                               -1, 0);
    Exigir(X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char*>(nome.c_str()), -1, -1, 0) == 1,
           "nome do sujeito");
    // A null issuer makes the certificate its own issuer: the issuer name copies its own subject,
    // and its own key signs it below.
    X509* certEmissor = emissor ? emissor->Certificado.get() : cert;
    EVP_PKEY* chaveEmissor = emissor ? emissor->Chave.get() : id.Chave.get();
    Exigir(X509_set_issuer_name(cert, X509_get_subject_name(certEmissor)) == 1, "nome do emissor");

    // Added before the switch so that "keyid:always" finds a subject key identifier even when the
    // issuer is this same certificate, as with the self-signed server.
    AdicionarExtensao(cert, certEmissor, NID_subject_key_identifier, "hash");
    switch (tipo) {
    case TTipo::Autoridade:
        AdicionarExtensao(cert, certEmissor, NID_basic_constraints, "critical,CA:TRUE");
        AdicionarExtensao(cert, certEmissor, NID_key_usage, "critical,keyCertSign,cRLSign");
        break;
    case TTipo::Servidor:
        AdicionarExtensao(cert, certEmissor, NID_basic_constraints, "critical,CA:FALSE");
        AdicionarExtensao(cert, certEmissor, NID_authority_key_identifier, "keyid:always");
        AdicionarExtensao(cert, certEmissor, NID_key_usage, "critical,digitalSignature,keyAgreement");
        AdicionarExtensao(cert, certEmissor, NID_ext_key_usage, "serverAuth");
        AdicionarExtensao(cert, certEmissor, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost,DNS:secure.localhost");
        break;
    case TTipo::Cliente:
        AdicionarExtensao(cert, certEmissor, NID_basic_constraints, "critical,CA:FALSE");
        AdicionarExtensao(cert, certEmissor, NID_authority_key_identifier, "keyid:always");
        AdicionarExtensao(cert, certEmissor, NID_key_usage, "critical,digitalSignature,keyAgreement");
        AdicionarExtensao(cert, certEmissor, NID_ext_key_usage, "clientAuth");
        break;
    }
    // Signing comes last because the signature covers every field and extension set above.
    Exigir(X509_sign(cert, chaveEmissor, EVP_sha256()) > 0, "assinar certificado");
    return id;
}

void Gravar(const std::string& caminho, const std::string& conteudo)
{
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    // One check after the write also catches a failed open, for example when the folder does not
    // exist.
    if (!f) {
        throw std::runtime_error("PKI de teste: não foi possível gravar " + caminho);
    }
}

// escrever must return 1 on success, as the PEM and i2d BIO writers used here do.
template <typename F> std::string ParaTexto(F escrever, const char* oque)
{
    TBio bio(BIO_new(BIO_s_mem()));
    Exigir(bio != nullptr && escrever(bio.get()) == 1, oque);
    char* dados = nullptr;
    // The pointer refers to the BIO's own buffer, so the bytes are copied into the string before
    // the BIO is freed on return.
    const long tamanho = BIO_get_mem_data(bio.get(), &dados);
    return std::string(dados, static_cast<size_t>(tamanho));
}

std::string CertificadoPEM(X509* c)
{
    return ParaTexto([c](BIO* b) { return PEM_write_bio_X509(b, c); }, "certificado PEM");
}

std::string CertificadoDER(X509* c)
{
    return ParaTexto([c](BIO* b) { return i2d_X509_bio(b, c); }, "certificado DER");
}

std::string ChavePEM(EVP_PKEY* k)
{
    // The traditional form writes an EC key in its SEC1 layout instead of PKCS#8. The null cipher
    // leaves it unencrypted.
    return ParaTexto(
        [k](BIO* b) { return PEM_write_bio_PrivateKey_traditional(b, k, nullptr, nullptr, 0, nullptr, nullptr); },
        "chave PEM");
}

std::string ChaveDER(EVP_PKEY* k)
{
    return ParaTexto([k](BIO* b) { return i2d_PKCS8PrivateKey_bio(b, k, nullptr, nullptr, 0, nullptr, nullptr); },
                     "chave DER");
}

std::string PFX(const TIdentidade& cliente, const TIdentidade& ca, const std::string& senha)
{
    // The CA certificate goes in as the extra chain certificate. ca keeps ownership, since freeing
    // the stack leaves its elements alone.
    TPilhaX509 cadeia(sk_X509_new_null());
    Exigir(cadeia != nullptr && sk_X509_push(cadeia.get(), ca.Certificado.get()) > 0, "cadeia do PKCS#12");
    // The zeros let the library choose its default algorithms, iteration counts and key type.
    TPKCS12 p12(PKCS12_create(senha.c_str(), "tecoro-cliente", cliente.Chave.get(), cliente.Certificado.get(),
                              cadeia.get(), 0, 0, 0, 0, 0));
    Exigir(p12 != nullptr, "montar PKCS#12");
    return ParaTexto([&p12](BIO* b) { return i2d_PKCS12_bio(b, p12.get()); }, "PKCS#12");
}

} // namespace

TPKITeste::TPKITeste(const std::filesystem::path& pasta) : FPasta(pasta)
{
    // Each Emitir call draws its own key and serial number. Each issuer is issued before the
    // certificates it signs.
    const TIdentidade ca = Emitir("Tecoro Teste CA", TTipo::Autoridade, nullptr);
    const TIdentidade servidor = Emitir("127.0.0.1", TTipo::Servidor, &ca);
    const TIdentidade cliente = Emitir(NomeCliente(), TTipo::Cliente, &ca);
    const TIdentidade estranha = Emitir("Tecoro CA Estranha", TTipo::Autoridade, nullptr);
    const TIdentidade servidorEstranho = Emitir("127.0.0.1", TTipo::Servidor, &estranha);
    const TIdentidade clienteEstranho = Emitir("tecoro-cliente-estranho", TTipo::Cliente, &estranha);
    // Same issuer and type as the regular client. Only the fixed validity window sets it apart.
    const TIdentidade clienteVencido =
        Emitir("tecoro-cliente-vencido", TTipo::Cliente, &ca, "20250310120000Z", "20260310120000Z");
    // With no issuer, this server certificate signs itself, and its authority key identifier
    // points back to its own key.
    const TIdentidade autoassinado = Emitir("127.0.0.1", TTipo::Servidor, nullptr);

    // If a write fails it throws, and the files already written stay in place.
    Gravar(ArquivoCA(), CertificadoPEM(ca.Certificado.get()));
    Gravar(ArquivoCADER(), CertificadoDER(ca.Certificado.get()));
    Gravar(ArquivoServidorCertificado(), CertificadoPEM(servidor.Certificado.get()));
    Gravar(ArquivoServidorChave(), ChavePEM(servidor.Chave.get()));
    Gravar(ArquivoClienteCertificado(), CertificadoPEM(cliente.Certificado.get()));
    Gravar(ArquivoClienteChave(), ChavePEM(cliente.Chave.get()));
    Gravar(ArquivoClienteCertificadoDER(), CertificadoDER(cliente.Certificado.get()));
    Gravar(ArquivoClienteChaveDER(), ChaveDER(cliente.Chave.get()));
    Gravar(ArquivoClientePFX(), PFX(cliente, ca, SenhaPFX()));
    Gravar(ArquivoCAEstranha(), CertificadoPEM(estranha.Certificado.get()));
    Gravar(ArquivoServidorEstranhoCertificado(), CertificadoPEM(servidorEstranho.Certificado.get()));
    Gravar(ArquivoServidorEstranhoChave(), ChavePEM(servidorEstranho.Chave.get()));
    Gravar(ArquivoClienteEstranhoCertificado(), CertificadoPEM(clienteEstranho.Certificado.get()));
    Gravar(ArquivoClienteEstranhoChave(), ChavePEM(clienteEstranho.Chave.get()));
    Gravar(ArquivoClienteVencidoCertificado(), CertificadoPEM(clienteVencido.Certificado.get()));
    Gravar(ArquivoClienteVencidoChave(), ChavePEM(clienteVencido.Chave.get()));
    Gravar(ArquivoServidorAutoassinadoCertificado(), CertificadoPEM(autoassinado.Certificado.get()));
    Gravar(ArquivoServidorAutoassinadoChave(), ChavePEM(autoassinado.Chave.get()));
}

std::string TPKITeste::LerArquivo(const std::string& caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    // A missing or unreadable file throws instead of giving empty content.
    if (!f) {
        throw std::runtime_error("PKI de teste: não foi possível ler " + caminho);
    }
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace tecoro::teste
