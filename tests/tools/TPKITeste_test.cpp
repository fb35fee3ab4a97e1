/*
 * Checks the test PKI against OpenSSL directly, without any server. One temporary folder and one
 * TPKITeste are built for the whole suite and shared by all four tests. The tests check four
 * things. Each certificate verifies only against the CA that issued it. The server certificate
 * covers the loopback names. The client certificate and key agree in PEM, DER and PFX form. The
 * PFX opens only with TPKITeste::SenhaPFX().
 */
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TPKITeste.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace tecoro::teste {
namespace {

struct TFecharArquivo
{
    void operator()(FILE* f) const { fclose(f); }
};
struct TLiberarX509
{
    void operator()(X509* c) const { X509_free(c); }
};
struct TLiberarChave
{
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using TCert = std::unique_ptr<X509, TLiberarX509>;
using TChave = std::unique_ptr<EVP_PKEY, TLiberarChave>;

// Returns a null TCert when the file cannot be opened or holds no PEM certificate; callers assert
// on that or let Confia turn it into false.
TCert LerPEM(const std::string& caminho)
{
    std::unique_ptr<FILE, TFecharArquivo> f(fopen(caminho.c_str(), "rb"));
    return TCert(f ? PEM_read_X509(f.get(), nullptr, nullptr, nullptr) : nullptr);
}

// Verifies the certificate in `arquivo` against the single CA in `ca`, as a TLS peer would.
bool Confia(const std::string& arquivo, const std::string& ca)
{
    TCert cert = LerPEM(arquivo);
    // The store holds only what `ca` contains and no chain is passed to X509_STORE_CTX_init, so a
    // certificate passes only if that one CA signed it directly.
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> loja(X509_STORE_new(), X509_STORE_free);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    // A missing certificate, an unloadable CA file or a failed context set-up all count as "not
    // trusted" rather than aborting the test.
    if (!cert || X509_STORE_load_file(loja.get(), ca.c_str()) != 1 ||
        X509_STORE_CTX_init(ctx.get(), loja.get(), cert.get(), nullptr) != 1) {
        return false;
    }
    return X509_verify_cert(ctx.get()) == 1;
}

class TPKITesteTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The PKI is generated once per suite inside the temporary folder; TearDownTestSuite
        // deletes it before the folder that holds its files.
        FPasta = new TPastaTemporaria();
        FPKI = new TPKITeste(FPasta->Caminho());
    }
    static void TearDownTestSuite()
    {
        delete FPKI;
        delete FPasta;
    }
    static TPastaTemporaria* FPasta;
    static TPKITeste* FPKI;
};
TPastaTemporaria* TPKITesteTest::FPasta = nullptr;
TPKITeste* TPKITesteTest::FPKI = nullptr;

TEST_F(TPKITesteTest, OnlyTheTrustedCAVouchesForItsOwnCertificates)
{
    const TPKITeste& p = *FPKI;
    const struct
    {
        std::string Certificado, CA;
        bool Confiavel;
    } casos[] = {
        {p.ArquivoServidorCertificado(), p.ArquivoCA(), true},
        {p.ArquivoClienteCertificado(), p.ArquivoCA(), true},
        {p.ArquivoServidorEstranhoCertificado(), p.ArquivoCA(), false},
        {p.ArquivoClienteEstranhoCertificado(), p.ArquivoCA(), false},
        {p.ArquivoServidorCertificado(), p.ArquivoCAEstranha(), false},
        {p.ArquivoServidorEstranhoCertificado(), p.ArquivoCAEstranha(), true},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Confia(c.Certificado, c.CA), c.Confiavel) << c.Certificado << " com " << c.CA;
    }
}

TEST_F(TPKITesteTest, ServerCertificateNamesTheLoopbackHost)
{
    TCert cert = LerPEM(FPKI->ArquivoServidorCertificado());
    ASSERT_TRUE(cert);
    // The host checks return 1 only on a match. For example.com any other result (0 or an error)
    // is accepted, so the check is EXPECT_NE rather than EXPECT_EQ 0.
    EXPECT_EQ(X509_check_ip_asc(cert.get(), "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_host(cert.get(), "localhost", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_host(cert.get(), "secure.localhost", 0, 0, nullptr), 1);
    EXPECT_NE(X509_check_host(cert.get(), "example.com", 0, 0, nullptr), 1);
}

TEST_F(TPKITesteTest, ClientMaterialIsTheSameInEveryForm)
{
    TCert pem = LerPEM(FPKI->ArquivoClienteCertificado());
    ASSERT_TRUE(pem);

    const std::string der = TPKITeste::LerArquivo(FPKI->ArquivoClienteCertificadoDER());
    // d2i_X509 advances `p` past what it parsed, so `p` is reset to the start of each buffer
    // before the next d2i call.
    auto p = reinterpret_cast<const unsigned char*>(der.data());
    TCert doDER(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    ASSERT_TRUE(doDER);
    EXPECT_EQ(X509_cmp(pem.get(), doDER.get()), 0);

    const std::string chaveDER = TPKITeste::LerArquivo(FPKI->ArquivoClienteChaveDER());
    p = reinterpret_cast<const unsigned char*>(chaveDER.data());
    TChave chave(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(chaveDER.size())));
    ASSERT_TRUE(chave);
    // X509_check_private_key returns 1 only when the key is the certificate's own, which shows
    // that the DER key and the PEM certificate belong together.
    EXPECT_EQ(X509_check_private_key(pem.get(), chave.get()), 1);

    std::unique_ptr<FILE, TFecharArquivo> f(fopen(FPKI->ArquivoClienteChave().c_str(), "rb"));
    ASSERT_TRUE(f);
    TChave chavePEM(PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(chavePEM);
    EXPECT_EQ(X509_check_private_key(pem.get(), chavePEM.get()), 1);
}

TEST_F(TPKITesteTest, PfxOpensOnlyWithItsPassword)
{
    const std::string pfx = TPKITeste::LerArquivo(FPKI->ArquivoClientePFX());
    TCert pem = LerPEM(FPKI->ArquivoClienteCertificado());
    for (const std::string& senha : {TPKITeste::SenhaPFX(), std::string("senha-errada")}) {
        // The PFX is parsed afresh on each pass because d2i_PKCS12 moves `p` and PKCS12_parse runs
        // once per object.
        auto p = reinterpret_cast<const unsigned char*>(pfx.data());
        std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12(nullptr, &p, static_cast<long>(pfx.size())),
                                                            PKCS12_free);
        ASSERT_TRUE(p12);
        EVP_PKEY* chave = nullptr;
        X509* cert = nullptr;
        STACK_OF(X509)* ca = nullptr;
        const bool aberto = PKCS12_parse(p12.get(), senha.c_str(), &chave, &cert, &ca) == 1;
        // The guards take ownership of whatever PKCS12_parse produced, so the key and certificate
        // are freed on both the success and the failure path.
        TChave guardaChave(chave);
        TCert guardaCert(cert);
        sk_X509_pop_free(ca, X509_free);
        if (senha == TPKITeste::SenhaPFX()) {
            ASSERT_TRUE(aberto);
            EXPECT_EQ(X509_cmp(cert, pem.get()), 0);
            EXPECT_EQ(X509_check_private_key(cert, chave), 1);
        }
        else {
            EXPECT_FALSE(aberto);
        }
    }
}

} // namespace
} // namespace tecoro::teste
