/*
 * Tests the demonstration service's charge listing and the counter monitor that reads it. The
 * fixture starts a service whose clock reads the test's fake clock through Instante, so charges
 * registered through TkoTecoroCobrancaDemo get creation times the test chooses. The first test
 * registers four charges an hour apart and settles them in different ways. It then queries
 * /v1/demonstracoes with whole and partial periods, pages, a missing token and bad parameters,
 * checking order, situation and page count. The second test stores fifty pending local
 * transactions and expects one monitor round to mark the paid ones received.
 */
#include "TServicoDemoTeste.h"
#include "TServicoDemonstracao.h"

#include "app/TkoConsultaCobranca.h"
#include "app/TkoTecoroCobrancaDemo.h"
#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace tecoro {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// The moment of the test's clock, as the service's clock reads it (local wall time).
std::chrono::system_clock::time_point Instante(TDataHora d)
{
    // tm_year counts from 1900 and tm_mon from 0, so 2026-12-13 becomes year 126, month 11, day
    // 13.
    std::tm tm{};
    tm.tm_year = d.Ano() - 1900;
    tm.tm_mon = d.Mes() - 1;
    tm.tm_mday = d.Dia();
    tm.tm_hour = d.Hora();
    tm.tm_min = d.Minuto();
    tm.tm_sec = d.Segundo();
    // With tm_isdst set to -1, mktime decides whether daylight saving applies, so the result is
    // the instant of that local wall time in the system's zone.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

class TListagemDemo : public testing::Test
{
protected:
    demo::TOpcoesServico Opcoes()
    {
        demo::TOpcoesServico o;
        // Port 0 makes the service take a free port; TServicoDemoTeste reads back the real one.
        o.Porta = 0;
        // Each test's service keeps its charges in its own SQLite file inside the temporary
        // folder.
        o.Dados = FPasta.Arquivo("servico.sqlite");
        o.Relogio = [this] { return Instante(Agora()); }; // the service and the counter share the test's clock
        return o;
    }
    // Registers a charge at the service at the clock's time, as the window does.
    void Registrar(const std::string& txid, int expiracao = 0)
    {
        // Uses the client class the window uses, so it reaches the service through the config.ini
        // that ConfigurarDemo writes. ConfigurarDemo must therefore run first.
        TkoTecoroCobrancaDemo c;
        c.TxID = txid;
        c.Valor = TkoMoeda::DeCentavos(1250);
        c.Comentario = "Pão de queijo";
        c.Expiracao = expiracao;
        // An ASSERT inside a void helper ends only the helper; the calling test carries on.
        ASSERT_TRUE(c.CriarCobranca()) << c.Erro;
    }

    teste::TPastaTemporaria FPasta;
    // Starting at 10:00 puts the four registrations of the first test at 10:00, 11:00, 12:00 and
    // 13:00.
    teste::TRelogioFalso FRelogio{TDataHora::Criar(2026, 12, 13, 10, 0, 0)};
};

std::string Token(httplib::Client& cli)
{
    httplib::Params p{
        {"email", demo::kEmailDemonstracao}, {"senha", demo::kSenhaDemonstracao}, {"chave", demo::kChaveDemonstracao}};
    auto r = cli.Post("/v1/autenticar", p);
    // Returns empty on a failed request or a non-200 status, which the callers assert against.
    return r && r->status == 200 ? Json::parse(r->body)["token"].get<std::string>() : "";
}

TEST_F(TListagemDemo, OServicoListaAsCobrancasDoPeriodoPorPaginaComASituacaoDeCada)
{
    teste::TServicoDemoTeste servico(Opcoes());
    teste::ConfigurarDemo(FPasta.Caminho().string(), servico.Url());
    // One charge an hour from 10:00: paid, cancelled, expired at the service, still open.
    for (const char* txid : {"paga", "cancelada", "vencida", "aberta"}) {
        // Only "vencida" gets a 60-second expiry. The later hourly advances carry the clock past
        // it, so the service reports it as "expirada".
        Registrar(txid, std::string(txid) == "vencida" ? 60 : 0);
        FRelogio.Avancar(1h);
    }
    httplib::Client cli("127.0.0.1", servico.Porta());
    // The payment goes through the service's demonstration endpoint, sent without a token.
    ASSERT_TRUE(cli.Post("/v1/demonstracao/pagamento", R"({"txid":"paga"})", "application/json"));
    TkoTecoroCobrancaDemo cancelar;
    cancelar.TxID = "cancelada";
    // Cancelling goes through the client, using the address in config.ini.
    ASSERT_TRUE(cancelar.Cancelar());
    const std::string token = Token(cli);
    ASSERT_FALSE(token.empty());

    // Tracing the cases: 10:30 to 12:00 keeps cancelada (11:00) and vencida (12:00), so the end
    // bound is inclusive. paginaAtual=1 with two per page returns the last two of four, so pages
    // count from zero.
    const struct
    {
        const char* Nome;
        std::string Token, Consulta;
        int Status;
        std::vector<std::string> Cobrancas; // "txid situacao", oldest first
        int Paginas;
    } casos[] = {
        {"o dia todo",
         token,
         "inicio=2026-12-13T00:00:00&fim=2026-12-13T23:59:59",
         200,
         {"paga paga", "cancelada cancelada", "vencida expirada", "aberta pendente"},
         1},
        {"só o meio, sem zona: hora local",
         token,
         "inicio=2026-12-13T10:30:00&fim=2026-12-13T12:00:00",
         200,
         {"cancelada cancelada", "vencida expirada"},
         1},
        {"segunda página de duas",
         token,
         "inicio=2026-12-13T00:00:00&fim=2026-12-14T00:00:00&paginacao.paginaAtual=1&paginacao.itensPorPagina=2",
         200,
         {"vencida expirada", "aberta pendente"},
         2},
        {"período vazio", token, "inicio=2026-12-12T00:00:00&fim=2026-12-12T23:59:59", 200, {}, 0},
        {"sem token", "", "inicio=2026-12-13T00:00:00&fim=2026-12-13T23:59:59", 401, {}, 0},
        {"sem início", token, "fim=2026-12-13T23:59:59", 400, {}, 0},
        {"fim antes do início", token, "inicio=2026-12-13T12:00:00&fim=2026-12-13T10:00:00", 400, {}, 0},
        {"data que não é data", token, "inicio=ontem&fim=2026-12-13T10:00:00", 400, {}, 0},
        {"página sem itens",
         token,
         "inicio=2026-12-13T00:00:00&fim=2026-12-13T23:59:59&paginacao.itensPorPagina=0",
         400,
         {},
         0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        httplib::Headers cabecalhos;
        if (!c.Token.empty()) {
            cabecalhos.emplace("token", c.Token);
        }
        const auto r = cli.Get("/v1/demonstracoes?" + c.Consulta, cabecalhos);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, c.Status) << r->body;
        // Error cases are checked only by status; their bodies are not parsed.
        if (c.Status != 200) {
            continue;
        }
        const Json j = Json::parse(r->body);
        std::vector<std::string> vistas;
        for (const auto& cob : j["dados"]) {
            vistas.push_back(cob["txid"].get<std::string>() + " " + cob["situacao"].get<std::string>());
            // 1250 cents appears in the JSON as 12.5.
            EXPECT_EQ(cob["valor"], 12.5);
            EXPECT_EQ(cob["comentario"], "Pão de queijo");
        }
        EXPECT_EQ(vistas, c.Cobrancas);
        EXPECT_EQ(j["parametros"]["paginacao"]["quantidadeDePaginas"], c.Paginas);
    }
    // The same period with an explicit zone: 13:00 UTC is the instant of local 13:00 only where the zone is UTC;
    // the answer must follow the instant, not the digits.
    const std::time_t t = std::chrono::system_clock::to_time_t(Instante(TDataHora::Criar(2026, 12, 13, 11, 0, 0)));
    std::tm utc{};
    gmtime_r(&t, &utc);
    char inicio[32];
    std::strftime(inicio, sizeof inicio, "%Y-%m-%dT%H:%M:%SZ", &utc);
    const auto r = cli.Get("/v1/demonstracoes?inicio=" + std::string(inicio) + "&fim=" + inicio,
                           httplib::Headers{{"token", token}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const Json j = Json::parse(r->body);
    // Exactly one charge must match: the one created at that instant.
    ASSERT_EQ(j["dados"].size(), 1u) << r->body;
    EXPECT_EQ(j["dados"][0]["txid"], "cancelada");
}

TEST_F(TListagemDemo, UmaListagemCobreNumaRodadaTodasAsCobrancasAntigas)
{
    teste::TServicoDemoTeste servico(Opcoes());
    teste::ConfigurarDemo(FPasta.Caminho().string(), servico.Url());
    // Stores the payment method "demo" that each local transaction below refers to through
    // CodMeio.
    auto meios = TkoClients::CriaCliMeioPgto();
    meios->Append();
    meios->FieldByName("cod").SetAsString("demo");
    meios->FieldByName("descricao").SetAsString("Demonstração");
    meios->FieldByName("convenio").SetAsString("BB");
    meios->FieldByName("timeout").SetAsInteger(60);
    meios->Post();
    TkoSQLite().GravarMeioPgto(*meios);
    // Fifty charges made over the last hour and a half, none in the priority lane; a few paid on the page, the
    // oldest among them.
    constexpr int kCobrancas = 50;
    const TDataHora agora = Agora();
    std::vector<std::string> pagas;
    for (int i = 0; i < kCobrancas; ++i) {
        const std::string txid = "demo-" + std::to_string(i);
        // Charge i is created at agora minus 90 plus i minutes: demo-0 at -90, demo-49 at -41.
        FRelogio.Definir(agora.IncMinutos(-90 + i));
        Registrar(txid);
        TkoTransacao t;
        t.PK = "pk-" + txid;
        t.CodMeio = "demo";
        t.DataHora = Agora();
        t.Valor = TkoMoeda::DeCentavos(1250);
        t.Comentario = "Pão de queijo";
        t.TxID = txid;
        // Every local record expires an hour after agora, so none has lapsed while the monitor
        // runs.
        t.DataExpiracao = agora.IncMinutos(60);
        t.Status = kStatusPendente;
        TkoSQLite().GravarTransacao(t);
        // i % 17 == 0 picks demo-0, demo-17 and demo-34: three charges, the oldest among them.
        if (i % 17 == 0) {
            pagas.push_back(txid);
        }
    }
    // Puts the clock back at agora before the payments and the monitor.
    FRelogio.Definir(agora);
    httplib::Client pagina("127.0.0.1", servico.Porta());
    for (const auto& txid : pagas) {
        ASSERT_TRUE(pagina.Post("/v1/demonstracao/pagamento", R"({"txid":")" + txid + R"("})", "application/json"));
    }
    // One step of the round at the start, the next a minute later: whatever is settled now came from the first.
    TkoTemposMonitor tempos{.Rodada = 60000, .AposErro = 20, .SemPendentes = 20, .EmEspera = 20, .EntreLinhas = 1};
    TkoConsultaCobranca monitor(true, {}, tempos);
    const auto fim = std::chrono::steady_clock::now() + 10s;
    // Polls Qtde for up to 10 seconds until it reaches the three payments.
    while (monitor.Qtde() < static_cast<int>(pagas.size()) && std::chrono::steady_clock::now() < fim) {
        std::this_thread::sleep_for(10ms);
    }
    // Checked after the loop, so a time-out still reports the count reached.
    EXPECT_EQ(monitor.Qtde(), static_cast<int>(pagas.size()));
    for (const auto& txid : pagas) {
        TkoTransacoes lista;
        const auto filtro = FiltroPorPK("pk-" + txid);
        TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
        ASSERT_EQ(lista.GetCount(), 1);
        EXPECT_EQ(lista.GetIndice(0)->Status, kStatusRecebido) << txid;
        EXPECT_EQ(lista.GetIndice(0)->infoPagador, "demonstração de pagamento");
    }
    // The log must show a single listing that covered all 50 charges.
    EXPECT_NE(FPasta.Ler("LogTecoroThread.txt").find("Listagem demonstração | 50 cobranças"), std::string::npos);
}

} // namespace
} // namespace tecoro
