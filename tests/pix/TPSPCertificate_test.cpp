#include "pix/TPSPCertificate.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TPKITeste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <thread>

namespace tecoro {
namespace {

using teste::TPKITeste;

// HTTPS on a free loopback port; with a client CA it demands a client certificate signed by it.
class TServidorTLS
{
public:
    TServidorTLS(const std::string& certificado, const std::string& chave, const std::string& caClientes = {},
                 const std::string& endereco = "127.0.0.1")
        : FServidor(certificado.c_str(), chave.c_str(), caClientes.empty() ? nullptr : caClientes.c_str())
    {
        FServidor.Get("/", [this](const httplib::Request& req, httplib::Response& res) { Atender(req, res); });
        FServidor.Post("/", [this](const httplib::Request& req, httplib::Response& res) { Atender(req, res); });
        FPorta = FServidor.bind_to_any_port(endereco);
        FEndereco = endereco;
        FThread = std::thread([this] { FServidor.listen_after_bind(); });
        while (!FServidor.is_running()) {
            std::this_thread::yield();
        }
    }
    ~TServidorTLS()
    {
        FServidor.stop();
        FThread.join();
    }
    std::string Url() const { return "https://" + FEndereco + ":" + std::to_string(FPorta) + "/"; }
    std::vector<std::string> Clientes() const
    {
        std::lock_guard l(FMutex);
        return FClientes;
    }

private:
    void Atender(const httplib::Request& req, httplib::Response& res)
    {
        std::string nome;
        if (X509* c = req.ssl ? SSL_get1_peer_certificate(req.ssl) : nullptr) {
            char buf[256] = {};
            X509_NAME_get_text_by_NID(X509_get_subject_name(c), NID_commonName, buf, sizeof buf);
            nome = buf;
            X509_free(c);
        }
        std::lock_guard l(FMutex);
        FClientes.push_back(nome);
        res.set_content("ok", "text/plain");
    }

    httplib::SSLServer FServidor;
    int FPorta = 0;
    std::string FEndereco;
    std::thread FThread;
    mutable std::mutex FMutex;
    std::vector<std::string> FClientes; // common name each request presented ("" for none)
};

class TPSPCertificateTeste : public testing::Test
{
protected:
    teste::TPastaTemporaria FPasta;
    TPKITeste FPKI{FPasta.Caminho()};
};

struct TCasoCredencial
{
    const char* Nome;
    void (*Preparar)(TPSPCertificate& psp, const TPKITeste& pki);
    bool Aceito;
};

const TCasoCredencial kCredenciais[] = {
    {"PFX em arquivo",
     [](TPSPCertificate& p, const TPKITeste& k) {
         p.SetArquivoPFX("  " + k.ArquivoClientePFX() + " ");
         p.SetSenhaPFX(k.SenhaPFX());
     },
     true},
    {"PFX em conteúdo",
     [](TPSPCertificate& p, const TPKITeste& k) {
         p.SetPFX(TPKITeste::LerArquivo(k.ArquivoClientePFX()));
         p.SetSenhaPFX(k.SenhaPFX());
     },
     true},
    {"PFX com senha errada",
     [](TPSPCertificate& p, const TPKITeste& k) {
         p.SetArquivoPFX(k.ArquivoClientePFX());
         p.SetSenhaPFX("errada");
     },
     false},
    {"certificado e chave PEM em arquivo",
     [](TPSPCertificate& p, const TPKITeste& k) {
         p.SetArquivoCertificado(k.ArquivoClienteCertificado());
         p.SetArquivoChavePrivada(k.ArquivoClienteChave());
     },
     true},
    {"certificado e chave DER em arquivo",
     [](TPSPCertificate& p, const TPKITeste& k) {
         p.SetArquivoCertificado(k.ArquivoClienteCertificadoDER());
         p.SetArquivoChavePrivada(k.ArquivoClienteChaveDER());
     },
     true},
    {"certificado e chave PEM em conteúdo",
     [](TPSPCertificate& p, const TPKITeste& k) {
         p.SetCertificado(TPKITeste::LerArquivo(k.ArquivoClienteCertificado()));
         p.SetChavePrivada(TPKITeste::LerArquivo(k.ArquivoClienteChave()));
     },
     true},
    {"certificado e chave DER em conteúdo",
     [](TPSPCertificate& p, const TPKITeste& k) {
         p.SetCertificado(TPKITeste::LerArquivo(k.ArquivoClienteCertificadoDER()));
         p.SetChavePrivada(TPKITeste::LerArquivo(k.ArquivoClienteChaveDER()));
     },
     true},
    {"arquivo de chave ausente",
     [](TPSPCertificate& p, const TPKITeste& k) {
         p.SetArquivoCertificado(k.ArquivoClienteCertificado());
         p.SetArquivoChavePrivada((k.Pasta() / "nao-existe.pem").string());
     },
     false},
    {"chave de outro certificado",
     [](TPSPCertificate& p, const TPKITeste& k) {
         p.SetArquivoCertificado(k.ArquivoClienteCertificado());
         p.SetArquivoChavePrivada(k.ArquivoClienteEstranhoChave());
     },
     false},
    {"certificado de autoridade estranha",
     [](TPSPCertificate& p, const TPKITeste& k) {
         p.SetArquivoCertificado(k.ArquivoClienteEstranhoCertificado());
         p.SetArquivoChavePrivada(k.ArquivoClienteEstranhoChave());
     },
     false},
    {"sem certificado", [](TPSPCertificate&, const TPKITeste&) {}, false},
};

TEST_F(TPSPCertificateTeste, MutualTLSAcceptsOnlyAValidCredential)
{
    TServidorTLS servidor(FPKI.ArquivoServidorCertificado(), FPKI.ArquivoServidorChave(), FPKI.ArquivoCA());
    size_t atendidos = 0;
    for (const auto& caso : kCredenciais) {
        TPSPCertificate psp;
        caso.Preparar(psp, FPKI);
        THttpCliente http;
        http.TLS.ArquivoCA = FPKI.ArquivoCA();
        psp.ConfigurarCertificado(http, "POST", servidor.Url());
        const bool ok = http.Executar("GET", servidor.Url());
        EXPECT_EQ(ok, caso.Aceito) << caso.Nome << ": " << http.ErroTransferencia;
        if (caso.Aceito) {
            EXPECT_EQ(http.Status, 200) << caso.Nome;
            ++atendidos;
            ASSERT_EQ(servidor.Clientes().size(), atendidos) << caso.Nome;
            EXPECT_EQ(servidor.Clientes().back(), TPKITeste::NomeCliente()) << caso.Nome;
        }
        else {
            EXPECT_EQ(http.Status, 500) << caso.Nome;
            EXPECT_TRUE(http.Razao.empty() && http.Resposta.empty()) << caso.Nome;
            EXPECT_EQ(servidor.Clientes().size(), atendidos) << caso.Nome;
        }
    }
}

TEST_F(TPSPCertificateTeste, ServerCertificateIsAlwaysVerified)
{
    TServidorTLS confiavel(FPKI.ArquivoServidorCertificado(), FPKI.ArquivoServidorChave());
    TServidorTLS estranho(FPKI.ArquivoServidorEstranhoCertificado(), FPKI.ArquivoServidorEstranhoChave());
    TServidorTLS outroEndereco(FPKI.ArquivoServidorCertificado(), FPKI.ArquivoServidorChave(), {}, "127.0.0.2");
    struct TCaso
    {
        const char* Nome;
        std::string Url, ArquivoCA;
        bool Aceito;
    };
    const TCaso casos[] = {
        {"autoridade extra conhecida", confiavel.Url(), FPKI.ArquivoCA(), true},
        {"só as autoridades do sistema", confiavel.Url(), "", false},
        {"servidor de autoridade estranha", estranho.Url(), FPKI.ArquivoCA(), false},
        {"endereço que o certificado não cobre", outroEndereco.Url(), FPKI.ArquivoCA(), false},
    };
    for (const auto& caso : casos) {
        THttpCliente http;
        http.TempoLimite = 5000;
        http.TLS.ArquivoCA = caso.ArquivoCA;
        EXPECT_EQ(http.Executar("GET", caso.Url), caso.Aceito) << caso.Nome << ": " << http.ErroTransferencia;
        EXPECT_EQ(http.Status, caso.Aceito ? 200 : 500) << caso.Nome;
    }
}

TEST_F(TPSPCertificateTeste, ChangedMaterialIsUsedOnTheSameClient)
{
    TServidorTLS servidor(FPKI.ArquivoServidorCertificado(), FPKI.ArquivoServidorChave(), FPKI.ArquivoCA());
    for (const std::string versao : {"1.0", "1.1"}) {
        THttpCliente http;
        http.VersaoProtocolo = versao;
        http.TLS.ArquivoCA = FPKI.ArquivoCA();
        http.TLS.ArquivoPFX = FPKI.ArquivoClientePFX();
        http.TLS.Senha = TPKITeste::SenhaPFX();
        // Several requests in a row, as a token request and the call after it.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(http.Executar("POST", servidor.Url())) << versao << ": " << http.ErroTransferencia;
        }
        // A session resumed from the earlier connections would still carry the good credential.
        http.TLS.Senha = "errada";
        EXPECT_FALSE(http.Executar("POST", servidor.Url())) << versao;
    }
    EXPECT_EQ(servidor.Clientes().size(), 6u);
}

TEST_F(TPSPCertificateTeste, CredentialsAreReadOnceWhileAClientHoldsThemAndAgainWhenAFileChanges)
{
    namespace fs = std::filesystem;
    TServidorTLS servidor(FPKI.ArquivoServidorCertificado(), FPKI.ArquivoServidorChave(), FPKI.ArquivoCA());
    const std::string certificado = FPasta.Arquivo("meu.pem"), chave = FPasta.Arquivo("minha-chave.pem");
    fs::copy_file(FPKI.ArquivoClienteCertificado(), certificado);
    fs::copy_file(FPKI.ArquivoClienteChave(), chave);
    const std::string chaveBoa = TPKITeste::LerArquivo(chave);
    // The key file's bytes spoiled in place, leaving its size, inode and time as they were: only a client that
    // reads the file again sees it.
    const auto estragarEscondido = [&] {
        const auto quando = fs::last_write_time(chave);
        std::ofstream(chave, std::ios::binary | std::ios::trunc) << std::string(chaveBoa.size(), 'x');
        fs::last_write_time(chave, quando);
    };
    auto novoCliente = [&] {
        auto http = std::make_unique<THttpCliente>();
        http->VersaoProtocolo = "1.0"; // a connection, and its handshake, per request
        http->TLS.ArquivoCA = FPKI.ArquivoCA();
        http->TLS.ArquivoCertificado = certificado;
        http->TLS.ArquivoChavePrivada = chave;
        return http;
    };

    auto metodo = novoCliente();
    ASSERT_TRUE(metodo->Executar("GET", servidor.Url())) << metodo->ErroTransferencia;
    estragarEscondido();
    // The method's client and another one for the same method take what was read at the first connection.
    ASSERT_TRUE(metodo->Executar("GET", servidor.Url())) << metodo->ErroTransferencia;
    auto outro = novoCliente();
    ASSERT_TRUE(outro->Executar("GET", servidor.Url())) << outro->ErroTransferencia;
    EXPECT_EQ(servidor.Clientes(), std::vector<std::string>(3, TPKITeste::NomeCliente()));

    // A file written anew is read anew.
    fs::last_write_time(chave, fs::last_write_time(chave) + std::chrono::seconds(2));
    EXPECT_FALSE(metodo->Executar("GET", servidor.Url()));
    EXPECT_EQ(metodo->Falha, TFalhaTransporte::ftCredencialCliente) << metodo->MotivoFalha;
    std::ofstream(chave, std::ios::binary | std::ios::trunc) << chaveBoa;
    ASSERT_TRUE(metodo->Executar("GET", servidor.Url())) << metodo->ErroTransferencia;

    // Once no client holds them (the method saved with other values drops its client), they are read again.
    estragarEscondido();
    metodo.reset();
    outro.reset();
    auto depois = novoCliente();
    EXPECT_FALSE(depois->Executar("GET", servidor.Url()));
    EXPECT_EQ(depois->Falha, TFalhaTransporte::ftCredencialCliente) << depois->MotivoFalha;
}

// Records what it decides instead of consulting the PSP's environment.
class TPSPComRegras : public TPSPCertificate
{
public:
    bool PermitirPFX = true, PermitirCertificado = true, PermitirChave = true;
    bool UsaPFX(const std::string& m, const std::string& u) const override
    {
        return PermitirPFX && TPSPCertificate::UsaPFX(m, u);
    }
    bool UsaCertificado(const std::string& m, const std::string& u) const override
    {
        return PermitirCertificado && TPSPCertificate::UsaCertificado(m, u);
    }
    bool UsaChavePrivada(const std::string& m, const std::string& u) const override
    {
        return PermitirChave && TPSPCertificate::UsaChavePrivada(m, u);
    }
};

TEST_F(TPSPCertificateTeste, HandOffPresentsPFXOrElseCertificateAndKey)
{
    const std::string pem = TPKITeste::LerArquivo(FPKI.ArquivoClienteCertificado());
    const std::string der = TPKITeste::LerArquivo(FPKI.ArquivoClienteCertificadoDER());
    const std::string chaveDer = TPKITeste::LerArquivo(FPKI.ArquivoClienteChaveDER());
    struct TCaso
    {
        const char* Nome;
        bool PFX, Certificado, Chave;
        TConfiguracaoTLS Esperado;
    };
    TConfiguracaoTLS soPFX, certificadoEChave, soCertificado, soChave;
    soPFX.ArquivoPFX = "a.pfx";
    soPFX.Senha = "s";
    soCertificado.Certificado = certificadoEChave.Certificado = der;
    soChave.ArquivoChavePrivada = certificadoEChave.ArquivoChavePrivada = "k.pem";
    const TCaso casos[] = {
        {"PFX vence", true, true, true, soPFX},
        {"sem PFX: certificado e chave", false, true, true, certificadoEChave},
        {"só certificado", false, true, false, soCertificado},
        {"só chave", false, false, true, soChave},
        {"nada", false, false, false, {}},
    };
    for (const auto& caso : casos) {
        TPSPComRegras psp;
        psp.SetArquivoPFX("a.pfx");
        psp.SetSenhaPFX("s");
        psp.SetCertificado(pem);
        psp.SetArquivoChavePrivada("k.pem");
        psp.PermitirPFX = caso.PFX;
        psp.PermitirCertificado = caso.Certificado;
        psp.PermitirChave = caso.Chave;
        THttpCliente http;
        psp.ConfigurarCertificado(http, "GET", "https://psp/cob");
        EXPECT_TRUE(http.TLS == caso.Esperado) << caso.Nome;
    }

    // DER content passes as it is; settings given earlier stay on the client.
    TPSPCertificate psp;
    psp.SetChavePrivada(chaveDer);
    THttpCliente http;
    http.TLS.ArquivoCertificado = "anterior.pem";
    psp.ConfigurarCertificado(http, "GET", "https://psp/cob");
    EXPECT_EQ(http.TLS.ChavePrivada, chaveDer);
    EXPECT_EQ(http.TLS.ArquivoCertificado, "anterior.pem");
}

TEST(TPSPCertificate, ContentAndFileNeverCoexistAndPasswordRoundTrips)
{
    teste::TRelogioFalso relogio; // the masking key comes from the clock: "100000000"
    TPSPCertificate p;
    p.SetCertificado("c");
    p.SetArquivoCertificado(" arq.pem ");
    EXPECT_EQ(p.ArquivoCertificado(), "arq.pem");
    EXPECT_EQ(p.Certificado(), "");
    p.SetCertificado("c");
    EXPECT_EQ(p.ArquivoCertificado(), "");
    p.SetArquivoChavePrivada("k");
    p.SetChavePrivada("K");
    EXPECT_EQ(p.ArquivoChavePrivada(), "");
    p.SetPFX(" P ");
    EXPECT_EQ(p.PFX(), "P");
    p.SetArquivoPFX("a.pfx");
    EXPECT_EQ(p.PFX(), "");
    for (const std::string senha : {"1000x0", "s\xe9nh@", ""}) {
        p.SetSenhaPFX(senha);
        EXPECT_EQ(p.SenhaPFX(), senha);
    }
}

TEST(TPSPCertificate, PemBodyBecomesDer)
{
    const struct
    {
        std::string Texto, Esperado;
    } casos[] = {
        {"-----BEGIN CERTIFICATE-----\r\nTWFu\r\nYQ==\r\n-----END CERTIFICATE-----\r\n", "Mana"},
        {"lixo\n-----BEGIN x-----\nTWFu\n-----END x-----\nTWFu\n", "Man"},
        {std::string("\x30\x82\x01\x00", 4), std::string("\x30\x82\x01\x00", 4)},
        {"END antes de BEGIN", "END antes de BEGIN"},
        // Base64 lines spelling "END", "end" or "End" are body like any other; only the armour line closes it.
        {"-----BEGIN PRIVATE KEY-----\nTWFuZEND\nendAYmFz\nQUJDRW5k\n-----END PRIVATE KEY-----\n",
         std::string("\x4d\x61\x6e\x64\x43\x43\x7a\x77\x40\x62\x61\x73\x41\x42\x43\x45\x6e\x64", 18)},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ConverterPEMParaDER(c.Texto), c.Esperado) << c.Texto;
    }
}

} // namespace
} // namespace tecoro
