// The payer's page of the demonstration service, read as a phone's browser reads it: a real headless browser
// loads it from the service and the test reads the document it built.
#include "TServicoDemoTeste.h"
#include "TServicoDemonstracao.h"

#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace tecoro {
namespace {

// The browser's program, or empty when none is installed.
std::string Navegador()
{
    // Only these three fixed paths are tried, and the first one that exists is used.
    for (const char* caminho : {"/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"}) {
        if (std::filesystem::exists(caminho)) {
            return caminho;
        }
    }
    return {};
}

// The document as the browser holds it once the page's script has asked the service (the virtual time budget
// lets its requests finish before the dump).
std::string DocumentoNoNavegador(const std::string& navegador, const std::string& perfil, const std::string& url)
{
    // The paths and the URL are single-quoted for the shell. --user-data-dir puts the browser's
    // profile inside the test's own folder, and stderr is discarded, so only the DOM is read.
    const std::string comando = "'" + navegador + "' --headless --no-sandbox --disable-gpu --no-first-run " +
                                "--user-data-dir='" + perfil + "' --virtual-time-budget=10000 --dump-dom '" + url +
                                "' 2>/dev/null";
    // pclose runs when saida leaves scope. If popen fails, the loop does not run and the document
    // is empty.
    std::unique_ptr<FILE, decltype(&pclose)> saida(popen(comando.c_str(), "r"), &pclose);
    std::string dom;
    std::array<char, 4096> buf{};
    // Reads blocks of 4096 bytes until fread returns 0.
    for (std::size_t n; saida && (n = std::fread(buf.data(), 1, buf.size(), saida.get())) > 0;) {
        dom.append(buf.data(), n);
    }
    return dom;
}

// The text of the element with this id (the browser writes the text nodes the script filled).
std::string TextoDoElemento(const std::string& dom, const std::string& id)
{
    // Looks for id="…" as the browser serializes it. When the id is absent, a marker comes back,
    // so equality checks fail with a readable value.
    const auto abre = dom.find("id=\"" + id + "\"");
    if (abre == std::string::npos) {
        return "<sem elemento>";
    }
    const auto inicio = dom.find('>', abre) + 1;
    // The text runs from the tag's '>' to the next '<', so only the first text node is returned.
    // For example, <p id="valor">R$ 12.345,67</p> gives "R$ 12.345,67".
    return dom.substr(inicio, dom.find('<', inicio) - inicio);
}

class TPaginaTeste : public testing::Test
{
protected:
    void SetUp() override
    {
        FNavegador = Navegador();
        if (FNavegador.empty()) {
            // Skipping from SetUp skips the test body, and no service is started.
            GTEST_SKIP() << "nenhum navegador instalado";
        }
        demo::TOpcoesServico o;
        o.Porta = 0;
        o.Dados = FPasta.Arquivo("servico.sqlite");
        FServico = std::make_unique<teste::TServicoDemoTeste>(o);
        FCli = std::make_unique<httplib::Client>("127.0.0.1", FServico->Porta());
        httplib::Params p{{"email", demo::kEmailDemonstracao},
                          {"senha", demo::kSenhaDemonstracao},
                          {"chave", demo::kChaveDemonstracao}};
        auto r = FCli->Post("/v1/autenticar", p);
        // An ASSERT here ends SetUp and fails the test before its body runs.
        ASSERT_TRUE(r && r->status == 200);
        FToken = nlohmann::json::parse(r->body)["token"].get<std::string>();
    }

    int Enviar(const std::string& metodo, const std::string& caminho, const nlohmann::json& corpo)
    {
        const httplib::Headers h{{"token", FToken}};
        // Any method other than "PUT" is sent as POST.
        auto r = metodo == "PUT" ? FCli->Put(caminho, h, corpo.dump(), "application/json")
                                 : FCli->Post(caminho, h, corpo.dump(), "application/json");
        // -1 stands for no response, which matches no expected status.
        return r ? r->status : -1;
    }

    std::string Pagina(const std::string& endereco)
    {
        return DocumentoNoNavegador(FNavegador, FPasta.Arquivo("perfil"),
                                    FServico->Url() + "/demonstracao/#/" + endereco);
    }

    teste::TPastaTemporaria FPasta;
    std::string FNavegador;
    std::unique_ptr<teste::TServicoDemoTeste> FServico;
    std::unique_ptr<httplib::Client> FCli;
    std::string FToken;
};

TEST_F(TPaginaTeste, ShowsWhatTheServiceHoldsNotWhatTheLinkSays)
{
    ASSERT_EQ(
        Enviar("POST", "/v1/demonstracao",
               {{"txid", "cob-1"}, {"valor", 12345.67}, {"comentario", "Pão de queijo e café"}, {"expiracao", 600}}),
        201);
    // The date shape is 16 characters with separators at positions 2, 5, 10 and 13, and no '-',
    // which an ISO date would contain.
    const auto data = [](const std::string& texto) {
        // dd/mm/aaaa hh:mm
        return texto.size() == 16 && texto[2] == '/' && texto[5] == '/' && texto[10] == ' ' && texto[13] == ':' &&
               texto.find('-') == std::string::npos;
    };

    // A link edited to a smaller amount and another comment.
    std::string dom = Pagina("cob-1/1%2C00/Outra%20coisa");
    // The service holds 12345.67, shown with Brazilian separators; the link's 1,00 must appear
    // nowhere.
    EXPECT_EQ(TextoDoElemento(dom, "valor"), "R$ 12.345,67") << dom;
    EXPECT_EQ(TextoDoElemento(dom, "comentario"), "Pão de queijo e café");
    EXPECT_TRUE(data(TextoDoElemento(dom, "criada"))) << TextoDoElemento(dom, "criada");
    EXPECT_TRUE(data(TextoDoElemento(dom, "expira"))) << TextoDoElemento(dom, "expira");
    EXPECT_EQ(dom.find("1,00"), std::string::npos);
    EXPECT_EQ(dom.find("Outra coisa"), std::string::npos);
    // The confirm button must not carry the disabled attribute while the charge is open.
    EXPECT_EQ(dom.find("confirmar\" disabled"), std::string::npos) << "o pagamento devia estar disponível";

    // Paid, then refunded in part: the page says both, and no longer that the cashier will see it received.
    ASSERT_EQ(FCli->Post("/v1/demonstracao/pagamento", R"({"txid":"cob-1"})", "application/json")->status, 200);
    // The link's amount again differs from the one the service holds.
    dom = Pagina("cob-1/5000%2C00/x");
    const std::string paga = TextoDoElemento(dom, "situacao");
    EXPECT_TRUE(paga.starts_with("Pagamento confirmado em ")) << paga;
    // The 16 characters after the prefix must form a date.
    EXPECT_TRUE(data(paga.substr(std::string("Pagamento confirmado em ").size(), 16))) << paga;
    EXPECT_NE(paga.find("O caixa verá a cobrança como recebida"), std::string::npos) << paga;

    // A refund of 5000.00 on a 12345.67 charge is only partial.
    ASSERT_EQ(Enviar("PUT", "/v1/devolucao", {{"txid", "cob-1"}, {"id", "D1"}, {"valor", "5000.00"}}), 201);
    dom = Pagina("cob-1");
    const std::string devolvida = TextoDoElemento(dom, "situacao");
    EXPECT_NE(devolvida.find("Devolvido ao pagador: R$ 5.000,00."), std::string::npos) << devolvida;
    EXPECT_EQ(devolvida.find("recebida"), std::string::npos) << devolvida;
    // After the refund, the amount shown stays the charge's original one.
    EXPECT_EQ(TextoDoElemento(dom, "valor"), "R$ 12.345,67");
}

TEST_F(TPaginaTeste, RefusesWhatCannotBePaid)
{
    ASSERT_EQ(Enviar("POST", "/v1/demonstracao", {{"txid", "cancelada"}, {"valor", 10}}), 201);
    // DELETE with the token cancels the charge just created.
    ASSERT_EQ(FCli->Delete("/v1/demonstracao?txid=cancelada", httplib::Headers{{"token", FToken}})->status, 200);
    const struct
    {
        std::string Endereco;
        std::string Situacao;
    } casos[] = {
        {"cancelada/10%2C00", "Esta cobrança foi cancelada pelo caixa. Nenhum pagamento foi registrado."},
        {"nao-existe/99%2C00/Inventada", "Cobrança não encontrada."},
        {"", "Endereço incompleto: abra esta página pelo QR Code da cobrança."},
    };
    for (const auto& c : casos) {
        const std::string dom = Pagina(c.Endereco);
        EXPECT_EQ(TextoDoElemento(dom, "situacao"), c.Situacao) << c.Endereco;
        // Every case must leave the confirm button disabled.
        EXPECT_NE(dom.find("id=\"confirmar\" disabled"), std::string::npos) << c.Endereco;
        // The 99,00 from the invented link must not appear in any case.
        EXPECT_EQ(dom.find("99,00"), std::string::npos) << c.Endereco;
    }
}

} // namespace
} // namespace tecoro
