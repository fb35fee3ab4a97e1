/*
 * Tests how TkoRestClient turns a protocol list into an offered set, and that this setting caps
 * the TLS version a real handshake reaches. The first test passes protocol-name strings to
 * LerProtocolosTLS. The second runs a local httplib HTTPS server on the test PKI and records the
 * version SSL_version reports for each request. For each case it rewrites config.ini before
 * building a fresh client.
 */
#include "TServicoDemoTeste.h"

#include "app/TkoRestClient.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TPKITeste.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <httplib.h>
#include <mutex>
#include <openssl/ssl.h>

namespace tecoro {
namespace {

using teste::ConfigurarDemo;

TEST(TkoRestClient, ProtocolNamesBecomeTheOfferedSet)
{
    // "[null]" gives an empty set, and names are trimmed and case-insensitive (" tls12 ; TLS13 ").
    // SSL2 and SSL3 are dropped, so "SSL3" alone also gives 0.
    const struct
    {
        std::string Texto;
        unsigned Esperado;
    } casos[] = {
        {"[null]", 0},
        {"TLS12", ptlsTLS12},
        {"TLS1;TLS11;TLS12", ptlsTLS1 | ptlsTLS11 | ptlsTLS12},
        {" tls12 ; TLS13 ", ptlsTLS12 | ptlsTLS13},
        {"SSL3", 0},
        {"SSL2;SSL3;TLS12", ptlsTLS12},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(LerProtocolosTLS(c.Texto), c.Esperado) << c.Texto;
    }
}

TEST(TkoRestClient, TlsSettingLimitsTheNegotiatedVersion)
{
    teste::TPastaTemporaria FPasta;
    teste::TPKITeste pki(FPasta.Caminho());
    httplib::SSLServer servidor(pki.ArquivoServidorCertificado().c_str(), pki.ArquivoServidorChave().c_str());
    // The handler runs on the server thread while the test reads versao, so both sides take this
    // lock.
    std::mutex m;
    int versao = 0;
    servidor.Get("/", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard l(m);
        versao = SSL_version(req.ssl);
        res.set_content("ok", "text/plain");
    });
    const int porta = servidor.bind_to_any_port("127.0.0.1");
    std::thread t([&] { servidor.listen_after_bind(); });
    // Waits until the server is listening so the first request cannot race its start-up.
    while (!servidor.is_running()) {
        std::this_thread::yield();
    }
    const struct
    {
        const char* Nome;
        bool ComArquivo;
        std::string Protocolos;
        int Versao;
    } casos[] = {
        {"TLS12", true, "TLS12", TLS1_2_VERSION},
        {"padrão", true, "[null]", TLS1_3_VERSION},
        {"sem config.ini", false, "", TLS1_3_VERSION},
    };
    for (const auto& caso : casos) {
        std::error_code ec;
        // The file is removed on every pass so the "sem config.ini" case really runs without one.
        // The error_code absorbs the missing-file error on the first pass.
        std::filesystem::remove(FPasta.Arquivo("config.ini"), ec);
        if (caso.ComArquivo) {
            ConfigurarDemo(FPasta.Caminho().string(), "https://127.0.0.1",
                           "wArquivoCA=" + pki.ArquivoCA() +
                               "\r\n[TkoRestClient]\r\nFClient_SecureProtocols=" + caso.Protocolos + "\r\n");
        }
        TkoRestClient rest;
        rest.URL = "https://127.0.0.1:" + std::to_string(porta) + "/";
        // With no config file there is no wArquivoCA, so the CA is set on the client directly to
        // let verification pass.
        if (!caso.ComArquivo) {
            rest.Client().TLS.ArquivoCA = pki.ArquivoCA();
        }
        ASSERT_TRUE(rest.Executar()) << caso.Nome << ": " << rest.Client().ErroTransferencia;
        std::lock_guard l(m);
        // Both the "[null]" setting and no setting at all are expected to end at TLS 1.3, while
        // "TLS12" holds the server to 1.2.
        EXPECT_EQ(versao, caso.Versao) << caso.Nome;
    }
    servidor.stop();
    t.join();
}

} // namespace
} // namespace tecoro
