/*
 * Tests the demonstration service's guards: login, validation of new charges, the page's security
 * header, construction options it refuses, and the Portuguese messages of its command line. Each
 * fixture test starts an in-process service on a free loopback port with its own SQLite file. It
 * logs in for a token before sending requests.
 */
#include "TServicoDemoTeste.h"
#include "TServicoDemonstracao.h"

#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace tecoro {
namespace {

using teste::TServicoDemoTeste;

class TServicoTeste : public testing::Test
{
protected:
    demo::TOpcoesServico Opcoes()
    {
        demo::TOpcoesServico o;
        o.Porta = 0;
        o.Dados = FPasta.Arquivo("servico.sqlite");
        return o;
    }
    teste::TPastaTemporaria FPasta;
};

std::string Token(httplib::Client& cli)
{
    httplib::Params p{
        {"email", demo::kEmailDemonstracao}, {"senha", demo::kSenhaDemonstracao}, {"chave", demo::kChaveDemonstracao}};
    auto r = cli.Post("/v1/autenticar", p);
    // Returns empty on a failed login, so ASSERT_FALSE(token.empty()) catches it.
    return r && r->status == 200 ? nlohmann::json::parse(r->body)["token"].get<std::string>() : "";
}

TEST_F(TServicoTeste, RefusesWhatItCannotTrust)
{
    TServicoDemoTeste servico(Opcoes());
    httplib::Client cli("127.0.0.1", servico.Porta());
    const std::string token = Token(cli);
    ASSERT_FALSE(token.empty());

    httplib::Params senhaErrada{
        {"email", demo::kEmailDemonstracao}, {"senha", "x"}, {"chave", demo::kChaveDemonstracao}};
    auto login = cli.Post("/v1/autenticar", senhaErrada);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 401);

    // A 501-character comment must be refused with 400.
    const std::string longo(501, 'a');
    const struct
    {
        const char* Nome;
        std::string Token, Corpo;
        int Status;
    } casos[] = {
        {"sem token", "", R"({"txid":"a","valor":1})", 401},
        {"token desconhecido", "abc", R"({"txid":"a","valor":1})", 401},
        {"não é JSON", token, "txid=a", 400},
        {"txid com barra", token, R"({"txid":"a/b","valor":1})", 400},
        {"txid ausente", token, R"({"valor":1})", 400},
        {"valor em texto", token, R"({"txid":"a","valor":"12"})", 400},
        {"valor zero", token, R"({"txid":"a","valor":0})", 400},
        {"comentário longo", token, R"({"txid":"a","valor":1,"comentario":")" + longo + "\"}", 400},
        {"aceita", token, R"({"txid":"a-1","valor":2.5,"comentario":"x"})", 201},
        {"repetida", token, R"({"txid":"a-1","valor":2.5})", 409},
    };
    // The cases run in order: "aceita" creates a-1, so "repetida" must come after it to get 409.
    for (const auto& caso : casos) {
        httplib::Headers h;
        if (!caso.Token.empty()) {
            h.emplace("token", caso.Token);
        }
        auto r = cli.Post("/v1/demonstracao", h, caso.Corpo, "application/json");
        ASSERT_TRUE(r) << caso.Nome;
        EXPECT_EQ(r->status, caso.Status) << caso.Nome << ": " << r->body;
    }
    // Reading the charge back without a token is refused as well.
    auto consulta = cli.Get("/v1/demonstracao?txid=a-1");
    ASSERT_TRUE(consulta);
    EXPECT_EQ(consulta->status, 401);
    consulta = cli.Get("/v1/demonstracao?txid=a-1", httplib::Headers{{"token", token}});
    ASSERT_TRUE(consulta);
    const auto dados = nlohmann::json::parse(consulta->body)["dados"];
    ASSERT_EQ(dados.size(), 1u);
    EXPECT_EQ(dados[0]["valor"], 2.5);
    EXPECT_EQ(dados[0]["comentario"], "x");
    // An unpaid charge has a null datapaga.
    EXPECT_TRUE(dados[0]["datapaga"].is_null());

    auto pagina = cli.Get("/demonstracao/");
    ASSERT_TRUE(pagina);
    // The payer's page must be sent with a Content-Security-Policy that starts from default-src
    // 'none'.
    EXPECT_NE(pagina->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
}

TEST_F(TServicoTeste, OptionsThatWouldExposeItPlainlyAreRefused)
{
    auto foraDoComputador = Opcoes();
    foraDoComputador.Endereco = "0.0.0.0";
    // Listening on every interface is refused when the service is constructed.
    EXPECT_THROW(demo::TServicoDemonstracao{foraDoComputador}, std::runtime_error);
    auto soCertificado = Opcoes();
    soCertificado.Certificado = "servidor.pem";
    // A certificate without a key is refused.
    EXPECT_THROW(demo::TServicoDemonstracao{soCertificado}, std::runtime_error);
    auto semDados = Opcoes();
    semDados.Dados = FPasta.Arquivo("nao-existe/servico.sqlite");
    // A data file inside a folder that does not exist is refused.
    EXPECT_THROW(demo::TServicoDemonstracao{semDados}, std::runtime_error);
}

TEST(TServicoDemonstracao, CommandLineSpeaksPortuguese)
{
    const struct
    {
        std::string Argumentos;
        int Saida;
        std::string Trecho;
    } casos[] = {
        {"--help", 0, "--listen ENDEREÇO"},
        {"--porta 1", 2, "Opção desconhecida: --porta"},
        {"--port 70000", 2, "Porta inválida"},
        {"--cert x.pem --port 1", 1, "Informe --cert e --key juntos."},
    };
    for (const auto& c : casos) {
        // TECORO_DEMO_SERVICE is the program's path, given as a macro. stderr is merged into the
        // output that is read.
        const std::string comando = std::string(TECORO_DEMO_SERVICE) + " " + c.Argumentos + " 2>&1";
        FILE* p = popen(comando.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string saida;
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) {
            saida.append(buf, n);
        }
        const int status = pclose(p);
        // WEXITSTATUS takes the exit code from pclose's status: 0 for help, 2 for bad options, and
        // 1 for a certificate given without its key.
        EXPECT_EQ(WEXITSTATUS(status), c.Saida) << c.Argumentos;
        EXPECT_NE(saida.find(c.Trecho), std::string::npos) << c.Argumentos << ": " << saida;
    }
}

} // namespace
} // namespace tecoro
