// The demonstration client when the service is silent, absent or talks nonsense: it gives up within its
// configured time-outs and says why in Portuguese.
#include "TServicoDemoTeste.h"

#include "app/TkoTecoroCobrancaDemo.h"
#include "domain/TkoExcecao.h"
#include "support/TPortaLoopback.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <httplib.h>
#include <thread>

namespace tecoro {
namespace {

using teste::ConfigurarDemo;
using teste::TPortaLoopback;

// The message CriarCobranca raised, run aside so that a client that never gives up fails the test instead of
// hanging it (the silent peer's destructor then ends the transfer).
std::string ErroAoCriar()
{
    // Runs the client on its own thread. A future made by std::async with launch::async waits for
    // its task when it is destroyed. So after a time-out, returning still waits until the client's
    // call ends.
    auto futuro = std::async(std::launch::async, [] {
        TkoTecoroCobrancaDemo c;
        c.TxID = "a1b2c3d4-0000-4000-8000-0000000000aa";
        c.Valor = TkoMoeda::DeCentavos(990);
        try {
            c.CriarCobranca();
            // A call that returns without throwing gives this marker text, which fails every
            // starts_with check in the tests.
            return std::string("sem exceção");
        }
        catch (const ETecoro& e) {
            // Only ETecoro is caught. Its what() carries the Portuguese message that the tests
            // compare.
            return std::string(e.what());
        }
    });
    // Twenty seconds is far above the 300 and 700 time-outs the first test writes, so only a
    // client that never gives up reaches this branch.
    if (futuro.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "o cliente não desistiu do serviço calado";
        return {};
    }
    return futuro.get();
}

TEST(TDemoTransporte, ServicoCaladoOuAusenteNaoPrendeAJanela)
{
    teste::TPastaTemporaria pasta;
    // The expectations below pair the Mudo peer with a time-out while waiting for the reply, and
    // the Lotado peer with a time-out while connecting.
    TPortaLoopback mudo(TPortaLoopback::TModo::Mudo);
    TPortaLoopback lotado(TPortaLoopback::TModo::Lotado);
    const std::string fechada = std::to_string(teste::PortaFechada());
    const struct
    {
        std::string Servico, Inicio;
    } casos[] = {
        {"http://127.0.0.1:" + std::to_string(mudo.Porta()),
         "Sem conexão com o serviço de demonstração: tempo esgotado aguardando a resposta de 127.0.0.1 ("},
        {"http://127.0.0.1:" + std::to_string(lotado.Porta()),
         "Sem conexão com o serviço de demonstração: tempo esgotado ao conectar em 127.0.0.1 ("},
        {"http://127.0.0.1:" + fechada,
         "Sem conexão com o serviço de demonstração: conexão recusada por 127.0.0.1:" + fechada + " ("},
        {"http://servico.invalid:8686",
         "Sem conexão com o serviço de demonstração: não foi possível encontrar o endereço servico.invalid ("},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Servico);
        // config.ini is rewritten for each case so it points at that case's address. The two extra
        // lines land after the [Demonstracao] section.
        ConfigurarDemo(pasta.Caminho().string(), c.Servico, "wTempoConexao=300\r\nwTempoLimite=700\r\n");
        const std::string m = ErroAoCriar();
        // Only the prefix is compared; the detail in parentheses after it is left open.
        EXPECT_TRUE(m.starts_with(c.Inicio)) << m;
        EXPECT_NE(m.find("\r\nAo autenticar: " + c.Servico + "/v1/autenticar"), std::string::npos) << m;
    }
}

TEST(TDemoTransporte, LoginQueNaoEJSONDizIssoEmPortugues)
{
    teste::TPastaTemporaria pasta;
    httplib::Server servidor;
    servidor.Post("/v1/autenticar", [](const httplib::Request&, httplib::Response& res) {
        // Answers with an HTML body, so the failure comes from reading the login reply and not
        // from the transport.
        res.set_content("<html>Manutenção</html>", "text/html");
    });
    // The port is bound before the listening thread starts, so it is known without racing that
    // thread.
    const int porta = servidor.bind_to_any_port("127.0.0.1");
    std::thread t([&] { servidor.listen_after_bind(); });
    // Waits until the server runs, so the client's first request is not refused.
    while (!servidor.is_running()) {
        std::this_thread::yield();
    }
    ConfigurarDemo(pasta.Caminho().string(), "http://127.0.0.1:" + std::to_string(porta));
    const std::string m = ErroAoCriar();
    servidor.stop();
    t.join();
    EXPECT_TRUE(m.starts_with("Resposta inválida do serviço de demonstração ao autenticar: o conteúdo recebido não "
                              "é um JSON válido (parse error at line 1, column 1"))
        << m;
}

} // namespace
} // namespace tecoro
