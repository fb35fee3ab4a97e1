/*
 * Exercises the background charge monitor, TkoConsultaCobranca, against a store in a temporary
 * folder, a fake clock, and either a scripted PSP or the demonstration service. The scripted PSP
 * is TPSPRoteiro, reached through TServicoRoteirizado objects that Fabrica builds per txid. Each
 * test saves payment methods and pending rows, starts a monitor with fast timings, and polls with
 * Aguardar until the PSP counters, Qtde or the log show the expected work. Most tests then destroy
 * the monitor, which stops its thread, before checking rows, the log and the outcomes taken with
 * TomarConclusoes.
 */
#include "TServicoDemoTeste.h"

#include "app/TkoConsultaCobranca.h"
#include "app/TkoTecoroCobrancaDemo.h"
#include "domain/TkoClients.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <functional>
#include <httplib.h>
#include <map>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace tecoro {
namespace {

using namespace std::chrono_literals;

// When the scripted PSP says each payment was made (already on the counter's clock).
const TDataHora kHorarioPagamento = TDataHora::Criar(2026, 12, 13, 9, 59, 30);

// What a PSP answers about each txid, and what the monitor asked.
struct TPSPRoteiro
{
    // One scripted answer per txid; the defaults make an active charge with no payment and a
    // refused cancel.
    struct TCobranca
    {
        TPIXStatusCobranca Status = TPIXStatusCobranca::stcATIVA;
        std::string E2E, InfoPagador;
        bool Cancela = false; // answer of CancelarCobranca
    };
    // Guards the three maps, since the monitor's thread writes them while the test thread reads
    // the counters.
    std::mutex Mutex;
    std::map<std::string, TCobranca> Cobrancas;
    // Runs at each consult of a charge, before its answer (another counter acting meanwhile).
    std::function<void(const std::string& txid)> AoConsultar;
    // Per-txid counts of ConsultarCobranca and CancelarCobranca calls, whatever the answer.
    std::map<std::string, int> Consultas, Cancelamentos;

    // operator[] under the lock yields 0 for a txid that was never asked.
    int ConsultasDe(const std::string& txid)
    {
        std::lock_guard l(Mutex);
        return Consultas[txid];
    }
    int CancelamentosDe(const std::string& txid)
    {
        std::lock_guard l(Mutex);
        return Cancelamentos[txid];
    }
};

// A PSP without the listing: the monitor asks charge by charge (TxID names the charge of each call).
class TServicoRoteirizado : public TkoServicoCobranca
{
public:
    explicit TServicoRoteirizado(TPSPRoteiro& r) : FRoteiro(r) {}
    // Copies the scripted answer into the service's result fields. A non-empty E2E means exactly
    // one payment at kHorarioPagamento worth 12,34; an empty one means no payment, no time and
    // zero value. A whitespace-only E2E such as "  " still counts as one payment here.
    TPIXStatusCobranca ConsultarCobranca() override
    {
        // Runs before the lock is taken, so the callback can write to the store or read the
        // counters without blocking on Mutex.
        if (FRoteiro.AoConsultar) {
            FRoteiro.AoConsultar(TxID);
        }
        std::lock_guard l(FRoteiro.Mutex);
        ++FRoteiro.Consultas[TxID];
        // operator[] creates a default entry for an unscripted txid, so it answers as an active
        // charge with no payment.
        const auto& c = FRoteiro.Cobrancas[TxID];
        E2E = c.E2E;
        InfoPagador = c.InfoPagador;
        Pagamentos = c.E2E.empty() ? 0 : 1;
        HorarioPagamento = Pagamentos > 0 ? kHorarioPagamento : TDataHora();
        // Pagamentos is 0 or 1, so the value is 0 or 12,34, matching the 1234 cents GravarPendente
        // gives every row.
        ValorRecebido = TkoMoeda::DeCentavos(Pagamentos * 1234); // the amount of every charge here
        return c.Status;
    }
    bool CancelarCobranca() override
    {
        std::lock_guard l(FRoteiro.Mutex);
        ++FRoteiro.Cancelamentos[TxID];
        // The attempt is counted even when the scripted answer is false, which is how a failed
        // cancel shows one cancellation.
        return FRoteiro.Cobrancas[TxID].Cancela;
    }

private:
    TPSPRoteiro& FRoteiro;
};

// The lambda captures roteiro by reference, so the roteiro must outlive every monitor using this
// factory. A missing method or an empty Convenio throws ETecoro, whose message the tests look for
// in the log.
TkoFabricaServico Fabrica(TPSPRoteiro& roteiro)
{
    return [&roteiro](TkoMeioPgto* meio, const std::string& txid) -> std::unique_ptr<TkoServicoCobranca> {
        if (!meio || meio->Convenio.empty()) {
            throw ETecoro("Convenio não previsto");
        }
        auto s = std::make_unique<TServicoRoteirizado>(roteiro);
        s->TxID = txid;
        return s;
    };
}

// Small values so the monitor passes often enough for tests that wait a few seconds;
// AnIdleMonitorStandsStillAtOnce raises three of them to 60000.
constexpr TkoTemposMonitor kRapido{.Rodada = 5,
                                   .AposErro = 20,
                                   .SemPendentes = 20,
                                   .EmEspera = 20,
                                   .EntreLinhas = 1,
                                   .Prioritaria = 5,
                                   .TentativasSemPix = 1000};

class TMonitorTeste : public testing::Test
{
protected:
    void GravarMeio(const std::string& cod, const std::string& convenio)
    {
        // FMeios is one table kept for the whole test, so each call appends a further row before
        // saving it through TkoSQLite.
        FMeios->Append();
        FMeios->FieldByName("cod").SetAsString(cod);
        FMeios->FieldByName("descricao").SetAsString("Meio " + cod);
        FMeios->FieldByName("convenio").SetAsString(convenio);
        FMeios->FieldByName("timeout").SetAsInteger(10);
        FMeios->Post();
        TkoSQLite().GravarMeioPgto(*FMeios);
    }
    // A pending charge whose local expiry lies the given minutes from now (negative: already past).
    void GravarPendente(const std::string& txid, const std::string& codMeio, int minutosParaExpirar = 10)
    {
        TkoTransacao t;
        t.PK = "pk-" + txid;
        t.CodMeio = codMeio;
        t.DataHora = Agora();
        t.Valor = TkoMoeda::DeCentavos(1234);
        t.Comentario = "teste";
        t.TxID = txid;
        t.DataExpiracao = Agora().IncMinutos(minutosParaExpirar);
        t.Status = kStatusPendente;
        TkoSQLite().GravarTransacao(t);
    }
    // Rows are found by the "pk-" prefix GravarPendente uses; with no match a default-constructed
    // TkoTransacao comes back rather than a failure.
    TkoTransacao Ler(const std::string& txid)
    {
        TkoTransacoes lista;
        const auto filtro = FiltroPorPK("pk-" + txid);
        TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
        return lista.GetCount() ? *lista.GetIndice(0) : TkoTransacao{};
    }
    std::string LerLog() { return FPasta.Ler("LogTecoroThread.txt"); }
    // Checks pronto every 5 ms and returns false once limite has passed. Callers wrap it in
    // ASSERT_TRUE to fail on time-out, or ignore the result to wait at most limite.
    template <typename P> static bool Aguardar(P pronto, std::chrono::milliseconds limite = 10s)
    {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (!pronto()) {
            if (std::chrono::steady_clock::now() > fim) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // LerLog reads LogTecoroThread.txt from this folder.
    teste::TPastaTemporaria FPasta;
    // Tests move the monitor's time forward with Avancar.
    teste::TRelogioFalso FRelogio;
    std::unique_ptr<TkoTabela> FMeios = TkoClients::CriaCliMeioPgto();
    TPSPRoteiro FPSP;
};

// One table row: Convenio and scripted Resposta set the input, MinutosParaExpirar places the local
// expiry, and the rest are expected results. The test treats Status 1 as the row left pending,
// neither counted nor consulted only once.
struct TCasoStatus
{
    const char* Nome;
    std::string Convenio;
    TPSPRoteiro::TCobranca Resposta;
    int MinutosParaExpirar;
    int Status;
    std::string E2E, InfoPagador;
    int Cancelamentos;
    const char* Linha;
};

// For example, "BB vencida cancelada" is active, expired a minute ago and cancellable, so one
// cancel is asked and the row stored as 3. The ITAU row differs only in Cancela false: one cancel
// attempt, and the row stays 1. The PAGSEG and SANTAN rows are never asked to cancel at all.
const TCasoStatus kCasosStatus[] = {
    {"paga",
     "BB",
     {TPIXStatusCobranca::stcCONCLUIDA, "E2E-1", "obrigado", false},
     10,
     2,
     "E2E-1",
     "obrigado",
     0,
     "  Concluido"},
    // The PSP says it was paid: the charge waits for its payment list instead of being recorded as expired.
    {"concluida sem pagamento",
     "SICOOB",
     {TPIXStatusCobranca::stcCONCLUIDA, "  ", "x", false},
     10,
     1,
     "",
     "",
     0,
     "  Concluido sem lista de pagamentos: nova consulta"},
    {"removida pelo recebedor",
     "ITAU",
     {TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR, "", "", false},
     10,
     3,
     "",
     "",
     0,
     "  Removida"},
    {"removida pelo PSP",
     "PAGSEG",
     {TPIXStatusCobranca::stcREMOVIDA_PELO_PSP, "", "", false},
     10,
     3,
     "",
     "",
     0,
     "  Removida"},
    {"ativa no prazo", "BB", {TPIXStatusCobranca::stcATIVA, "", "", false}, 10, 1, "", "", 0, "  Ativa"},
    {"BB vencida cancelada", "BB", {TPIXStatusCobranca::stcATIVA, "", "", true}, -1, 3, "", "", 1, "  Ativa"},
    {"SICOOB vencida cancelada", "SICOOB", {TPIXStatusCobranca::stcATIVA, "", "", true}, -1, 3, "", "", 1, "  Ativa"},
    {"SICRED vencida cancelada", "SICRED", {TPIXStatusCobranca::stcATIVA, "", "", true}, -1, 3, "", "", 1, "  Ativa"},
    {"ITAU vencida, cancelamento falha",
     "ITAU",
     {TPIXStatusCobranca::stcATIVA, "", "", false},
     -1,
     1,
     "",
     "",
     1,
     "  Ativa"},
    {"PagSeguro vencida não cancela",
     "PAGSEG",
     {TPIXStatusCobranca::stcATIVA, "", "", true},
     -1,
     1,
     "",
     "",
     0,
     "  Ativa"},
    {"Santander vencida não cancela",
     "SANTAN",
     {TPIXStatusCobranca::stcATIVA, "", "", true},
     -1,
     1,
     "",
     "",
     0,
     "  Ativa"},
    {"sem status", "BB", {TPIXStatusCobranca::stcNENHUM, "E2E-9", "", false}, -1, 1, "", "", 0, "VERIFICAR"},
};

class TMonitorStatus : public TMonitorTeste, public testing::WithParamInterface<TCasoStatus>
{
};

TEST_P(TMonitorStatus, RecordsWhatThePSPReports)
{
    const auto& caso = GetParam();
    GravarMeio("m", caso.Convenio);
    GravarPendente("tx", "m", caso.MinutosParaExpirar);
    FPSP.Cobrancas["tx"] = caso.Resposta;
    int contadas = 0;
    {
        TkoConsultaCobranca monitor(false, Fabrica(FPSP), kRapido);
        // Either a second consult, showing the row stayed pending, or a counted outcome, showing
        // it was recorded, ends the first wait.
        ASSERT_TRUE(Aguardar([&] { return FPSP.ConsultasDe("tx") >= 2 || monitor.Qtde() > 0; }));
        // Result ignored: for recorded rows no second consult should come, and this gives one up
        // to 300 ms to show up wrongly.
        Aguardar([&] { return FPSP.ConsultasDe("tx") >= 2; }, 300ms);
        // Read while the monitor still exists; the closing brace then destroys it before the row
        // and log are read.
        contadas = monitor.Qtde();
    }
    const TkoTransacao t = Ler("tx");
    EXPECT_EQ(t.Status, caso.Status);
    EXPECT_EQ(t.E2E, caso.E2E);
    EXPECT_EQ(t.infoPagador, caso.InfoPagador);
    // A payment's receipts tell when it was paid: the time the PSP gave.
    EXPECT_EQ(t.DataPagamento, caso.E2E.empty() ? TDataHora() : kHorarioPagamento);
    // Only a recorded outcome counts: 0 for a row left pending, 1 otherwise.
    EXPECT_EQ(contadas, caso.Status == 1 ? 0 : 1);
    // A recorded charge is no longer pending, so it is consulted (and cancelled) once only.
    EXPECT_EQ(FPSP.ConsultasDe("tx") >= 2, caso.Status == 1);
    EXPECT_EQ(FPSP.CancelamentosDe("tx") > 0, caso.Cancelamentos > 0);
    if (caso.Status != 1) {
        EXPECT_EQ(FPSP.CancelamentosDe("tx"), caso.Cancelamentos);
    }
    const std::string log = LerLog();
    // The charge line gives fake-clock time, the method description, txid, value 12,34 and
    // comment, with CRLF endings.
    EXPECT_NE(log.find("13/12/26 10:00:00   Meio m | tx | 12,34 | teste\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(" ") + caso.Linha + "\r\n"), std::string::npos) << log;
}

// Test names allow only letters, digits and '_', so each other byte becomes '_'. "BB vencida
// cancelada" becomes "BB_vencida_cancelada", and the two UTF-8 bytes of "ã" become "__".
INSTANTIATE_TEST_SUITE_P(Tabela, TMonitorStatus, testing::ValuesIn(kCasosStatus),
                         [](const testing::TestParamInfo<TCasoStatus>& i) {
                             std::string n;
                             for (char c : std::string(i.param.Nome)) {
                                 n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return n;
                         });

TEST_F(TMonitorTeste, AFailingChargeDoesNotHoldBackTheOthers)
{
    GravarMeio("m", "BB");
    // Method "apagado" is never saved, so the factory throws for this row while "paga" is still
    // recorded.
    GravarPendente("orfa", "apagado"); // its payment method no longer exists
    GravarPendente("paga", "m");
    FPSP.Cobrancas["paga"] = {TPIXStatusCobranca::stcCONCLUIDA, "E2E-2", "", false};
    {
        TkoConsultaCobranca monitor(false, Fabrica(FPSP), kRapido);
        // The paid one may be taken first (the newest goes to the priority lane): wait for both to be tried.
        ASSERT_TRUE(Aguardar(
            [&] { return monitor.Qtde() == 1 && LerLog().find("Convenio não previsto") != std::string::npos; }));
    }
    EXPECT_EQ(Ler("paga").Status, kStatusRecebido);
    EXPECT_EQ(Ler("orfa").Status, kStatusPendente);
    EXPECT_NE(LerLog().find("Convenio não previsto"), std::string::npos);
}

TEST_F(TMonitorTeste, AChargeLongPastItsExpiryIsCheckedOnlyInTheSlowLane)
{
    // PAGSEG rows are never cancelled, so "velha" stays pending and keeps being consulted.
    GravarMeio("m", "PAGSEG"); // its charges stay active past expiry until the PSP settles them
    GravarPendente("velha", "m", -10);
    GravarPendente("nova", "m", 10);
    TkoConsultaCobranca monitor(false, Fabrica(FPSP), kRapido);
    // "nova" is consulted at least ten times while "velha", expired ten minutes earlier, has had
    // its single first consult.
    ASSERT_TRUE(Aguardar([&] { return FPSP.ConsultasDe("nova") >= 10; }));
    EXPECT_EQ(FPSP.ConsultasDe("velha"), 1);
    // Moving the fake clock 301 seconds forward is what allows the second consult of "velha".
    FRelogio.Avancar(std::chrono::seconds(301));
    ASSERT_TRUE(Aguardar([&] { return FPSP.ConsultasDe("velha") == 2; }));
    const int nova = FPSP.ConsultasDe("nova");
    ASSERT_TRUE(Aguardar([&] { return FPSP.ConsultasDe("nova") >= nova + 10; }));
    EXPECT_EQ(FPSP.ConsultasDe("velha"), 2);
    EXPECT_EQ(Ler("velha").Status, kStatusPendente);
}

TEST_F(TMonitorTeste, PauseHandshake)
{
    GravarMeio("m", "BB");
    GravarPendente("tx", "m");
    TkoConsultaCobranca monitor(false, Fabrica(FPSP), kRapido);
    // The return values make the handshake explicit. EntrarNaEspera succeeds only once, and
    // SairdaDaEspera only while waiting.
    EXPECT_FALSE(monitor.SairdaDaEspera()); // working: nothing to leave
    ASSERT_TRUE(monitor.EntrarNaEspera());
    ASSERT_TRUE(Aguardar([&] { return monitor.EmEspera(); }));
    EXPECT_FALSE(monitor.EntrarNaEspera()); // already waiting
    const int consultas = FPSP.ConsultasDe("tx");
    std::this_thread::sleep_for(150ms);
    // The count is sampled after EmEspera, so any consult in these 150 ms would come from a
    // monitor that was supposed to be still.
    EXPECT_EQ(FPSP.ConsultasDe("tx"), consultas); // no PSP traffic while the window works
    EXPECT_NE(LerLog().find("em espera"), std::string::npos);
    ASSERT_TRUE(monitor.SairdaDaEspera());
    ASSERT_TRUE(Aguardar([&] { return !monitor.EmEspera() && FPSP.ConsultasDe("tx") > consultas; }));
}

TEST_F(TMonitorTeste, AnIdleMonitorStandsStillAtOnce)
{
    // Long idle waits, as in production and longer: the pause must not wait for them to run out.
    TkoTemposMonitor lento = kRapido;
    lento.SemPendentes = 60000;
    lento.EntreLinhas = 60000;
    lento.AposErro = 60000;
    const struct
    {
        const char* Nome;
        bool Pendente;
    } casos[] = {{"nada pendente", false}, {"entre linhas", true}};
    // Each case builds and destroys its own monitor; the second adds a pending row, so its idle
    // wait is the one between rows.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        if (c.Pendente) {
            GravarMeio("m", "BB");
            GravarPendente("tx", "m");
        }
        TkoConsultaCobranca monitor(false, Fabrica(FPSP), lento);
        std::this_thread::sleep_for(100ms); // into its idle wait
        ASSERT_TRUE(monitor.EntrarNaEspera());
        EXPECT_TRUE(Aguardar([&] { return monitor.EmEspera(); }, 2s));
    }
}

TEST_F(TMonitorTeste, NoCompletionIsLostWhileTheWindowTakesTheCount)
{
    GravarMeio("m", "BB");
    const int total = 40;
    for (int i = 0; i < total; ++i) {
        const std::string txid = "tx" + std::to_string(i);
        GravarPendente(txid, "m");
        FPSP.Cobrancas[txid] = {TPIXStatusCobranca::stcCONCLUIDA, "E2E-" + txid, "", false};
    }
    int tomadas = 0;
    std::set<std::string> concluidas;
    std::string erroDaJanela;
    {
        TkoConsultaCobranca monitor(false, Fabrica(FPSP), kRapido);
        // The window keeps writing while the monitor records: neither side may find the file locked.
        const std::string meio = "m";
        // A second writer on the same store, with its own rows "janela-0" to "janela-39" marked
        // cancelled, so it never touches the monitor's charges.
        std::thread janela([&] {
            try {
                for (int i = 0; i < 40; ++i) {
                    TkoTransacao t;
                    t.PK = "janela-" + std::to_string(i);
                    t.CodMeio = meio;
                    t.Status = kStatusCancelado;
                    TkoSQLite().GravarTransacao(t);
                }
            }
            catch (const std::exception& e) {
                erroDaJanela = e.what();
            }
        });
        // The count may carry one extra "reload" for a window write caught mid-pass, so the loop waits for
        // the completions themselves; the count must still cover every one of them.
        const auto fim = std::chrono::steady_clock::now() + 20s;
        // ZerarQuantidade hands over the count and resets it; the sum may exceed total, so the
        // loop stops on the PKs taken instead.
        while (concluidas.size() < total && std::chrono::steady_clock::now() < fim) {
            tomadas += monitor.ZerarQuantidade();
            for (const auto& c : monitor.TomarConclusoes()) {
                concluidas.insert(c.PK);
            }
        }
        // Collects anything counted after the last pass of the loop.
        tomadas += monitor.ZerarQuantidade();
        janela.join();
    }
    EXPECT_EQ(concluidas.size(), std::size_t(total));
    EXPECT_GE(tomadas, total);
    EXPECT_EQ(erroDaJanela, "");
    // Nothing but the pass and charge lines: no store error was logged.
    std::istringstream log(LerLog());
    for (std::string linha; std::getline(log, linha);) {
        // The first 18 characters are the timestamp and a space, as in "13/12/26 10:00:00 ";
        // getline leaves the trailing "\r" on each line.
        const std::string texto = linha.substr(std::min<size_t>(18, linha.size()));
        EXPECT_TRUE(texto == "  Inicio For\r" || texto == "  Concluido\r" || texto.rfind("  Meio m |", 0) == 0 ||
                    texto == "  BB não lista cobranças: consulta uma a uma\r")
            << linha;
    }
    TkoTransacoes pendentes;
    // The monitor's 40 rows were all recorded and the window's rows are cancelled, so none with
    // status 1 may remain.
    TkoSQLite().CarregarTransacoes(pendentes, "where status=1");
    EXPECT_EQ(pendentes.GetCount(), 0);
}

TEST_F(TMonitorTeste, DemonstrationChargesArePaidOnThePageOrExpireLocally)
{
    demo::TOpcoesServico o;
    // Port 0 lets the demonstration service pick a free port, read back through Porta and Url.
    o.Porta = 0;
    o.Dados = FPasta.Arquivo("servico.sqlite");
    teste::TServicoDemoTeste servico(o);
    teste::ConfigurarDemo(FPasta.Caminho().string(), servico.Url());
    GravarMeio("m", "BB");
    for (const std::string txid : {"demo-paga", "demo-vencida", "demo-aberta"}) {
        TkoTecoroCobrancaDemo c;
        c.TxID = txid;
        c.Valor = TkoMoeda::DeCentavos(1234);
        ASSERT_TRUE(c.CriarCobranca()) << c.Erro;
        GravarPendente(txid, "m", txid == "demo-vencida" ? -1 : 10);
    }
    httplib::Client pagina("127.0.0.1", servico.Porta());
    // Paying through the page is what makes "demo-paga" concluded at the service.
    ASSERT_TRUE(pagina.Post("/v1/demonstracao/pagamento", R"({"txid":"demo-paga"})", "application/json"));
    {
        // true with an empty factory makes the monitor consult the demonstration service
        // configured above.
        TkoConsultaCobranca monitor(true, {}, kRapido);
        // Two outcomes are expected: the paid charge and the one past its local expiry;
        // "demo-aberta" stays pending.
        ASSERT_TRUE(Aguardar([&] { return monitor.Qtde() == 2; }));
    }
    const TkoTransacao paga = Ler("demo-paga");
    EXPECT_EQ(paga.Status, kStatusRecebido);
    EXPECT_EQ(paga.E2E, "Pagto: 13/12/2026 10:00:00");
    EXPECT_EQ(paga.DataPagamento, TDataHora::Criar(2026, 12, 13, 10, 0, 0));
    EXPECT_EQ(paga.infoPagador, "demonstração de pagamento");
    EXPECT_EQ(Ler("demo-vencida").Status, kStatusExpirado);
    EXPECT_EQ(Ler("demo-aberta").Status, kStatusPendente);
}

TEST_F(TMonitorTeste, ClosingDoesNotWaitForASilentPeer)
{
    // A peer that takes the connection and never answers.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 is bound and getsockname reads the chosen port. The socket listens but never accepts,
    // so a request connects and then gets no answer.
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    listen(s, 4);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    teste::ConfigurarDemo(FPasta.Caminho().string(), "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    GravarMeio("m", "BB");
    GravarPendente("tx", "m");
    auto monitor = std::make_unique<TkoConsultaCobranca>(true, TkoFabricaServico{}, kRapido);
    // By now the monitor should be blocked on the request to the silent peer.
    std::this_thread::sleep_for(300ms); // the monitor is now inside its request
    const auto inicio = std::chrono::steady_clock::now();
    monitor.reset();
    // Destroying the monitor must interrupt that request instead of waiting for it, here within
    // 2.5 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2500ms);
    close(s);
}

TEST_F(TMonitorTeste, AMethodSavedWhileRunningIsUsedAtTheNextPass)
{
    GravarPendente("tx", "novo");
    FPSP.Cobrancas["tx"] = {TPIXStatusCobranca::stcCONCLUIDA, "E2E-1", "", false};
    TkoConsultaCobranca monitor(false, Fabrica(FPSP), kRapido);
    // With no method "novo" the factory throws before any consult, which the zero count confirms.
    ASSERT_TRUE(Aguardar([&] { return LerLog().find("Convenio não previsto") != std::string::npos; }));
    EXPECT_EQ(FPSP.ConsultasDe("tx"), 0);
    GravarMeio("novo", "BB"); // as the settings screen saves it, without restarting anything
    // The method saved meanwhile is found on a later pass, without a new monitor.
    ASSERT_TRUE(Aguardar([&] { return monitor.Qtde() == 1; }));
    EXPECT_EQ(Ler("tx").Status, kStatusRecebido);
}

TEST_F(TMonitorTeste, EachOutcomeIsHandedToTheWindowOnce)
{
    GravarMeio("m", "BB");
    GravarPendente("paga", "m");
    GravarPendente("removida", "m");
    GravarPendente("aberta", "m");
    FPSP.Cobrancas["paga"] = {TPIXStatusCobranca::stcCONCLUIDA, "E2E-1", "", false};
    FPSP.Cobrancas["removida"] = {TPIXStatusCobranca::stcREMOVIDA_PELO_PSP, "", "", false};
    std::vector<TkoConclusao> tomadas;
    {
        TkoConsultaCobranca monitor(false, Fabrica(FPSP), kRapido);
        // Drains outcomes on every poll. It stops once both recorded rows are taken and "aberta"
        // has had a second consult, so passes run after the outcomes were produced.
        ASSERT_TRUE(Aguardar([&] {
            for (auto& c : monitor.TomarConclusoes()) {
                tomadas.push_back(std::move(c));
            }
            return tomadas.size() >= 2 && FPSP.ConsultasDe("aberta") >= 2;
        }));
        // A further take after that must be empty: each outcome is handed out once.
        EXPECT_TRUE(monitor.TomarConclusoes().empty());
    }
    ASSERT_EQ(tomadas.size(), 2u);
    // Sorted by PK because the two may be recorded in either order.
    std::sort(tomadas.begin(), tomadas.end(), [](const auto& a, const auto& b) { return a.PK < b.PK; });
    EXPECT_EQ(tomadas[0].PK, "pk-paga");
    EXPECT_EQ(tomadas[0].Status, kStatusRecebido);
    EXPECT_EQ(tomadas[0].Valor, TkoMoeda::DeCentavos(1234));
    EXPECT_EQ(tomadas[0].Comentario, "teste");
    EXPECT_EQ(tomadas[1].PK, "pk-removida");
    EXPECT_EQ(tomadas[1].Status, kStatusExpirado);
}

TEST_F(TMonitorTeste, AnOutcomeRecordedElsewhereFirstIsNeitherOverwrittenNorAnnounced)
{
    GravarMeio("m", "BB");
    GravarPendente("cancelada", "m");
    GravarPendente("aberta", "m");
    FPSP.Cobrancas["cancelada"] = {TPIXStatusCobranca::stcREMOVIDA_PELO_PSP, "", "", false};
    // While the PSP is asked, another counter cancels the charge and records it.
    FPSP.AoConsultar = [](const std::string& txid) {
        if (txid == "cancelada") {
            TkoTransacao t;
            t.PK = "pk-cancelada";
            t.Status = kStatusCancelado;
            TkoSQLite().GravarConclusao(t);
        }
    };
    std::vector<TkoConclusao> tomadas;
    {
        TkoConsultaCobranca monitor(false, Fabrica(FPSP), kRapido);
        ASSERT_TRUE(Aguardar([&] {
            for (auto& c : monitor.TomarConclusoes()) {
                tomadas.push_back(std::move(c));
            }
            // Waiting for three consults of "aberta" leaves passes after the cancelled charge's
            // consult, time for an outcome to appear wrongly.
            return FPSP.ConsultasDe("cancelada") >= 1 && FPSP.ConsultasDe("aberta") >= 3;
        }));
        for (auto& c : monitor.TomarConclusoes()) {
            tomadas.push_back(std::move(c));
        }
    }
    // The message after << is built only on failure, when tomadas is non-empty, so front() is
    // reached only then.
    EXPECT_TRUE(tomadas.empty()) << tomadas.front().PK << " anunciada";
    TkoTransacoes linhas;
    const auto filtro = FiltroPorPK("pk-cancelada");
    TkoSQLite().CarregarTransacoes(linhas, filtro.Texto, filtro.Parametros);
    ASSERT_EQ(linhas.GetCount(), 1);
    // The cancellation recorded by the callback stays; the monitor's removal did not replace it.
    EXPECT_EQ(linhas.GetIndice(0)->Status, kStatusCancelado);
}

} // namespace
} // namespace tecoro
