/*
 * Exercises TkoTecoroCobrancaDemo against two kinds of service: the real demo service
 * (TServicoDemoTeste, over HTTP and HTTPS) and TServicoRoteirizado. TServicoRoteirizado is a
 * scripted httplib server that records every request by route name and answers with responses each
 * test sets. CriarCobranca logs in for a token, then posts the charge as JSON. Pagou logs in and
 * queries by txid. The tests check what goes over the wire, which statuses count as success, false
 * or an ETecoro throw, and how EnderecoPaginaDemonstracao builds the page address. Every test
 * writes its settings with ConfigurarDemo into the fixture's temporary folder.
 */
#include "TServicoDemoTeste.h"

#include "app/TkoTecoroCobrancaDemo.h"
#include "domain/TkoExcecao.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TPKITeste.h"

#include <gtest/gtest.h>

#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>

namespace tecoro {
namespace {

using teste::ConfigurarDemo;
using teste::TServicoDemoTeste;

class TDemoTeste : public testing::Test
{
protected:
    // Port 0 leaves the choice of port to the service, and tests read the real one back with
    // Porta(). The database lives in the temporary folder, so a second service built from these
    // options reopens the same data.
    demo::TOpcoesServico Opcoes()
    {
        demo::TOpcoesServico o;
        o.Porta = 0;
        o.Dados = FPasta.Arquivo("servico.sqlite");
        return o;
    }
    TkoTecoroCobrancaDemo Cobranca(const std::string& txid, std::int64_t centavos, const std::string& comentario)
    {
        TkoTecoroCobrancaDemo c;
        c.TxID = txid;
        c.Valor = TkoMoeda::DeCentavos(centavos);
        c.Comentario = comentario;
        return c;
    }
    // Holds both config.ini and the service database for one test, and is removed with the
    // fixture.
    teste::TPastaTemporaria FPasta;
};

// What a customer's phone does on the page.
int ConfirmarNaPagina(int porta, const std::string& txid)
{
    // Plays the customer's confirmation on the page. It returns the HTTP status, or -1 when no
    // response arrived at all.
    httplib::Client cli("127.0.0.1", porta);
    auto r = cli.Post("/v1/demonstracao/pagamento", nlohmann::json{{"txid", txid}}.dump(), "application/json");
    return r ? r->status : -1;
}

TEST_F(TDemoTeste, ChargeRegisteredConfirmedOnThePageAndFoundPaidAfterARestart)
{
    int porta;
    {
        // This service lives in its own scope so it is destroyed before the "restart" below
        // reopens the same database file.
        TServicoDemoTeste servico(Opcoes());
        porta = servico.Porta();
        ConfigurarDemo(FPasta.Caminho().string(), servico.Url());
        auto c = Cobranca("a1b2c3d4-0000-4000-8000-000000000001", 1250, "Café com leite");
        ASSERT_TRUE(c.CriarCobranca()) << c.Erro;
        EXPECT_FALSE(c.Pagou());
        // A txid that was never registered reads as not paid rather than raising.
        EXPECT_FALSE(Cobranca("outra", 100, "").Pagou());

        httplib::Client cli("127.0.0.1", porta);
        auto pagina = cli.Get("/demonstracao/");
        ASSERT_TRUE(pagina);
        EXPECT_EQ(pagina->status, 200);
        EXPECT_NE(pagina->body.find("Confirmar pagamento"), std::string::npos);

        EXPECT_EQ(ConfirmarNaPagina(porta, c.TxID), 200);
        EXPECT_TRUE(c.Pagou());
        EXPECT_EQ(ConfirmarNaPagina(porta, "desconhecida"), 404);
        // The same txid cannot be registered twice.
        EXPECT_FALSE(c.CriarCobranca());
        EXPECT_FALSE(c.Erro.empty());
    }
    // The restarted service may get a different port, so the settings are rewritten with its URL.
    TServicoDemoTeste reiniciado(Opcoes());
    ConfigurarDemo(FPasta.Caminho().string(), reiniciado.Url());
    // Amount and comment are irrelevant to Pagou: only the txid is looked up. This shows the paid
    // state survived the restart.
    EXPECT_TRUE(Cobranca("a1b2c3d4-0000-4000-8000-000000000001", 0, "").Pagou());
}

TEST_F(TDemoTeste, UnreachableServiceRaises)
{
    int portaFechada;
    {
        TServicoDemoTeste temporario(Opcoes());
        // The port of a service that has just been destroyed, so nothing listens there any more.
        portaFechada = temporario.Porta();
    }
    ConfigurarDemo(FPasta.Caminho().string(), "http://127.0.0.1:" + std::to_string(portaFechada));
    // A transport failure raises ETecoro from both calls instead of returning false.
    EXPECT_THROW(Cobranca("t", 100, "").CriarCobranca(), ETecoro);
    EXPECT_THROW(Cobranca("t", 100, "").Pagou(), ETecoro);
}

// A scripted service: records what arrives and answers what the test says.
class TServicoRoteirizado
{
public:
    struct TResposta
    {
        int Status;
        std::string Corpo;
    };
    // Defaults give a successful login with token "tk-1", a 201 registration and an empty listing.
    // Tests overwrite these per case.
    TResposta Login{200, R"({"token":"tk-1"})"};
    TResposta Registro{201, "{}"};
    TResposta Consulta{200, R"({"dados":[]})"};

    TServicoRoteirizado()
    {
        // Each route gets a handler that holds a pointer-to-member, so it reads Login, Registro or
        // Consulta when a request arrives. That is why tests can change the answers after the
        // constructor has already started the server.
        auto responder = [this](const char* nome, TResposta TServicoRoteirizado::*resposta) {
            return [this, nome, resposta](const httplib::Request& req, httplib::Response& res) {
                // Handlers run on httplib worker threads while the test reads through Pedidos, so
                // both sides share FMutex.
                std::lock_guard l(FMutex);
                // FPedidos and FNomes grow together, so index i in one matches index i in the
                // other.
                FPedidos.push_back(req);
                FNomes.push_back(nome);
                res.status = (this->*resposta).Status;
                res.set_content((this->*resposta).Corpo, "text/plain");
            };
        };
        FServidor.Post("/v1/autenticar", responder("login", &TServicoRoteirizado::Login));
        FServidor.Post("/v1/demonstracao", responder("registro", &TServicoRoteirizado::Registro));
        FServidor.Get("/v1/demonstracao", responder("consulta", &TServicoRoteirizado::Consulta));
        FPorta = FServidor.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServidor.listen_after_bind(); });
        // Waits until the server is listening so no request races its start-up.
        while (!FServidor.is_running()) {
            std::this_thread::yield();
        }
    }
    ~TServicoRoteirizado()
    {
        // stop() must come first: listen_after_bind only returns once the server is stopped, and
        // join would otherwise block forever.
        FServidor.stop();
        FThread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(FPorta); }
    // Returns copies of the requests for one route name, in arrival order. The result is empty
    // when none arrived, so callers that use back() or [0] rely on at least one request having
    // come in.
    std::vector<httplib::Request> Pedidos(const std::string& nome) const
    {
        std::lock_guard l(FMutex);
        std::vector<httplib::Request> r;
        for (size_t i = 0; i < FNomes.size(); ++i) {
            if (FNomes[i] == nome) {
                r.push_back(FPedidos[i]);
            }
        }
        return r;
    }

private:
    httplib::Server FServidor;
    int FPorta = 0;
    std::thread FThread;
    mutable std::mutex FMutex;
    std::vector<httplib::Request> FPedidos;
    std::vector<std::string> FNomes;
};

TEST_F(TDemoTeste, RegistrationSendsLoginFormAndJsonBody)
{
    TServicoRoteirizado servico;
    ConfigurarDemo(FPasta.Caminho().string(), servico.Url());
    const struct
    {
        std::int64_t Centavos;
        std::string Valor;
    } valores[] = {{1250, "12.5"}, {1000, "10"}, {1, "0.01"}, {123456, "1234.56"}};
    for (const auto& v : valores) {
        auto c = Cobranca("T1", v.Centavos, "Café \"forte\"");
        ASSERT_TRUE(c.CriarCobranca());
        // The same server collects every loop pass, so back() is the registration from this pass.
        const auto registro = servico.Pedidos("registro").back();
        // The quotes inside the comment arrive JSON-escaped.
        EXPECT_EQ(registro.body, "{\"txid\":\"T1\",\"valor\":" + v.Valor + ",\"comentario\":\"Café \\\"forte\\\"\"}");
        // The token header carries the token field of the login response body.
        EXPECT_EQ(registro.get_header_value("token"), "tk-1");
        EXPECT_EQ(registro.get_header_value("Accept"), "application/json");
        EXPECT_EQ(registro.get_header_value("Content-Type"), "application/json");
    }
    const auto login = servico.Pedidos("login").back();
    // The login goes as form parameters. Without settings, the built-in demo account is used.
    EXPECT_EQ(login.get_param_value("email"), "demonstracao@tecoro.example");
    EXPECT_EQ(login.get_param_value("senha"), "Qm7Tr#Lx2Wp$Zk9Vb4Nd8Hc6!");
    EXPECT_EQ(login.get_param_value("chave"), "d3a9e71c0b5f28e4c6a17d9b30f2e58c4a16b7d09e3f52c8a61d4b07e9c2f35");
    EXPECT_EQ(login.get_header_value("Accept"), "application/json");

    // The account comes from the settings when they are given.
    ConfigurarDemo(FPasta.Caminho().string(), servico.Url(), "wEmail=outra@loja.example\r\nwSenha=s&=2\r\n");
    ASSERT_TRUE(Cobranca("T2", 100, "").CriarCobranca());
    EXPECT_EQ(servico.Pedidos("login").back().get_param_value("email"), "outra@loja.example");
    EXPECT_EQ(servico.Pedidos("login").back().get_param_value("senha"), "s&=2");
}

TEST_F(TDemoTeste, RegistrationOutcomes)
{
    const struct
    {
        const char* Nome;
        TServicoRoteirizado::TResposta Login, Registro;
        bool Criada, Lanca;
        std::string Erro, TokenEnviado;
    } casos[] = {
        {"201", {200, R"({"token":"t"})"}, {201, "{}"}, true, false, "", "t"},
        {"200", {200, R"({"token":"t"})"}, {200, "{}"}, true, false, "", "t"},
        {"400 com texto", {200, R"({"token":"t"})"}, {400, "txid inválido"}, false, false, "txid inválido", "t"},
        {"500 não lança", {200, R"({"token":"t"})"}, {500, "pane"}, false, false, "pane", "t"},
        {"login recusado: token vazio", {401, "não"}, {401, "sem token"}, false, false, "sem token", ""},
        {"login 500 lança", {500, "pane"}, {201, "{}"}, false, true, "", ""},
    };
    for (const auto& caso : casos) {
        // A fresh server per case keeps the request counts at exactly one registration.
        TServicoRoteirizado servico;
        servico.Login = caso.Login;
        servico.Registro = caso.Registro;
        ConfigurarDemo(FPasta.Caminho().string(), servico.Url());
        auto c = Cobranca("T", 500, "");
        if (caso.Lanca) {
            EXPECT_THROW(c.CriarCobranca(), ETecoro) << caso.Nome;
            EXPECT_TRUE(servico.Pedidos("registro").empty()) << caso.Nome;
            continue;
        }
        EXPECT_EQ(c.CriarCobranca(), caso.Criada) << caso.Nome;
        EXPECT_EQ(c.Erro, caso.Erro) << caso.Nome;
        ASSERT_EQ(servico.Pedidos("registro").size(), 1u) << caso.Nome;
        EXPECT_EQ(servico.Pedidos("registro")[0].get_header_value("token"), caso.TokenEnviado) << caso.Nome;
    }
}

TEST_F(TDemoTeste, PaidOnlyWhenTheFirstChargeHasAPaymentDate)
{
    const struct
    {
        const char* Nome;
        int Status;
        std::string Corpo;
        bool Pago, Lanca;
    } casos[] = {
        {"data", 200, R"({"dados":[{"txid":"T","datapaga":"2026-12-13 10:00:00"}]})", true, false},
        {"201 com data", 201, R"({"dados":[{"datapaga":"x"}]})", true, false},
        {"nulo", 200, R"({"dados":[{"txid":"T","datapaga":null}]})", false, false},
        {"sem datapaga", 200, R"({"dados":[{"txid":"T"}]})", false, false},
        {"lista vazia", 200, R"({"dados":[]})", false, false},
        {"só o segundo pago", 200, R"({"dados":[{"datapaga":null},{"datapaga":"x"}]})", false, false},
        {"dados não é lista", 200, R"({"dados":{"datapaga":"x"}})", false, false},
        {"não é JSON", 200, "<html>", false, false},
        {"recusado", 401, R"({"dados":[{"datapaga":"x"}]})", false, false},
        {"500 lança", 500, "pane", false, true},
    };
    for (const auto& caso : casos) {
        TServicoRoteirizado servico;
        servico.Consulta = {caso.Status, caso.Corpo};
        ConfigurarDemo(FPasta.Caminho().string(), servico.Url());
        // The space in "T 1" checks that the txid round-trips through query-string encoding.
        auto c = Cobranca("T 1", 0, "");
        if (caso.Lanca) {
            EXPECT_THROW(c.Pagou(), ETecoro) << caso.Nome;
        }
        else {
            EXPECT_EQ(c.Pagou(), caso.Pago) << caso.Nome;
        }
        // Exactly one query goes out in every case, including the one that throws.
        ASSERT_EQ(servico.Pedidos("consulta").size(), 1u) << caso.Nome;
        const auto pedido = servico.Pedidos("consulta")[0];
        EXPECT_EQ(pedido.get_param_value("txid"), "T 1") << caso.Nome;
        EXPECT_EQ(pedido.get_header_value("token"), "tk-1") << caso.Nome;
    }
}

TEST_F(TDemoTeste, PageAddressCarriesTxidAmountAndEncodedComment)
{
    ConfigurarDemo(FPasta.Caminho().string(), "https://demo.example");
    const std::string base = "https://demo.example/demonstracao/#/TX/";
    const struct
    {
        std::int64_t Centavos;
        std::string Comentario, Fim;
    } casos[] = {
        {1250, "Café com leite", "12,50/Cafe%20com%20leite"},
        {1000, "", "10,00"},
        {5, "   ", "0,05"},
        {99900, "Mesa #4 / 50% ? ok", "999,00/Mesa%20%234%20%2F%2050%25%20%3F%20ok"},
        {100, "Ação ñ", "1,00/Acao%20n"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(EnderecoPaginaDemonstracao("TX", TkoMoeda::DeCentavos(c.Centavos), c.Comentario), base + c.Fim);
    }
}

TEST_F(TDemoTeste, WholeFlowOverHttps)
{
    teste::TPKITeste pki(FPasta.Caminho());
    auto o = Opcoes();
    // Giving a certificate and key makes the demo service serve HTTPS on the test PKI.
    o.Certificado = pki.ArquivoServidorCertificado();
    o.Chave = pki.ArquivoServidorChave();
    TServicoDemoTeste servico(o);
    // wArquivoCA lets the demo client verify the service's certificate. The httplib client below
    // uses the same CA file.
    ConfigurarDemo(FPasta.Caminho().string(), servico.Url(), "wArquivoCA=" + pki.ArquivoCA() + "\r\n");
    TkoTecoroCobrancaDemo c;
    c.TxID = "seguro";
    c.Valor = TkoMoeda::DeReais(3);
    ASSERT_TRUE(c.CriarCobranca()) << c.Erro;
    httplib::SSLClient cli("127.0.0.1", servico.Porta());
    cli.set_ca_cert_path(pki.ArquivoCA().c_str());
    auto r = cli.Post("/v1/demonstracao/pagamento", R"({"txid":"seguro"})", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_TRUE(c.Pagou());
}

} // namespace
} // namespace tecoro
