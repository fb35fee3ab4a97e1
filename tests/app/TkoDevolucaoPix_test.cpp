// A received PIX is refunded exactly once: full, partial, over the limit, repeated, refused, not made and with the
// answer lost, each ending with one refund at the PSP simulator (or none, when it never got there) and the store
// saying what the PSP says.
#include "TServicoDemoTeste.h"
#include "TServicoPSPTeste.h"

#include "app/TkoConsultaCobranca.h"
#include "app/TkoDevolucaoPix.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "app/TkoTecoroCobrancaDemo.h"
#include "domain/TkoClients.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <httplib.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Declared here so that posix_spawn below can hand the child program this process's own
// environment.
extern char** environ;

namespace tecoro {
namespace {

using namespace std::chrono_literals;

// Reads back every stored refund and returns the one with this id. If none matches, it records a
// non-fatal failure and returns a default refund, so the calling test goes on and its later checks
// on that value fail too.
TkoDevolucao Guardada(const std::string& id)
{
    for (auto& d : TkoSQLite().CarregarDevolucoes("")) {
        if (d.Id == id) {
            return d;
        }
    }
    ADD_FAILURE() << "devolução " << id << " não gravada";
    return {};
}

// Fixture for refunds made against the PSP simulator. Each test picks a bank with Iniciar, makes
// received PIX with Recebida and refunds them through a new channel from Canal. It then counts the
// requests the simulator logged.
class TDevolucaoTeste : public teste::TServicoPSPTeste
{
protected:
    // A charge made at the simulator, paid there (diasAtras back) and stored as received with its e2e id.
    TkoTransacao Recebida(int centavos, int diasAtras = 0)
    {
        // Creates the charge through the service first, because the simulator can only pay a txid
        // it issued.
        auto s = Servico();
        s->Valor = TkoMoeda::DeCentavos(centavos);
        EXPECT_EQ(s->CriarCobranca(), TkoDesfecho::dsCriada) << s->Motivo;
        // The diasAtras value dates the payment back, which lets the refusal test reach a PIX past
        // the refund deadline.
        const auto paga = FSimulador->Pagar(s->TxID, "", "", diasAtras);
        TkoTransacao t;
        t.PK = NovoGuid();
        t.CodMeio = "m";
        t.DataHora = Agora();
        t.Valor = s->Valor;
        t.TxID = s->TxID;
        // The refund is addressed by this end-to-end id, taken from the first entry of the
        // payment's pix list. The full-refund test checks that it appears in the PUT path.
        t.E2E = paga["pix"][0]["endToEndId"].get<std::string>();
        t.Status = kStatusRecebido;
        TkoSQLite().GravarTransacao(t);
        // Clears the charge and payment traffic, so that Pedidos and Requisicoes count only what
        // the refund itself sends.
        FSimulador->LimparRequisicoes();
        return t;
    }
    // Each call builds a new channel, so a channel's Motivo reflects only the refund it was used
    // for.
    std::unique_ptr<TkoCanalDevolucao> Canal() { return CanalDevolucaoPSP(&FMeio, 1500); }
    TkoFabricaCanalDevolucao Fabrica()
    {
        // The factory ignores the payment method it is given and returns the fixture's channel
        // each time. It captures this, so it must not outlive the fixture.
        return [this](TkoMeioPgto*) { return Canal(); };
    }
    // The refund requests (PUT) the simulator received.
    int Pedidos() { return static_cast<int>(Requisicoes("PUT", "/devolucao/").size()); }
    // Runs the monitor's pass until a refund changes (at most 5 s).
    int AcompanharAteMudar()
    {
        const auto limite = std::chrono::steady_clock::now() + 5s;
        int mudaram = 0;
        // Sleeps before each pass, so a change made just before the call still gets 100 ms to
        // land. The loop stops at the first pass that reports a change, and returns 0 if none does
        // within 5 s.
        while (mudaram == 0 && std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(100ms);
            mudaram = AcompanharDevolucoesPendentes(Fabrica(), {}, [](const std::string&) {});
        }
        return mudaram;
    }
    // The monitor's pass an hour later (by the clock): whatever it does, no timer may decide a refund.
    int AcompanharUmaHoraDepois()
    {
        // The fake clock is a local, so it lasts only through this one pass. The next pass runs on
        // the real time again.
        teste::TRelogioFalso relogio(Agora().IncMinutos(60));
        return AcompanharDevolucoesPendentes(Fabrica(), {}, [](const std::string&) {});
    }
    // The refund requests (PUT) the simulator received for the refund id.
    int PedidosDe(const std::string& id) { return static_cast<int>(Requisicoes("PUT", "/devolucao/" + id).size()); }
};

// Empty subclass so the full-refund test can run once per bank through TEST_P, with GetParam
// giving the bank code.
class TDevolucaoCadaPSP : public TDevolucaoTeste
{
};

// Three hours west of Greenwich, as the counter's clock would be, while the PSP answers in UTC.
class TFusoDoBalcao
{
public:
    // Saves the current TZ before replacing it, so the destructor can put back exactly what was
    // there.
    TFusoDoBalcao()
    {
        const char* tz = std::getenv("TZ");
        // Keeps "unset" apart from "set". A TZ that was unset is unset again afterwards instead of
        // being set to some value.
        FAnterior = tz ? std::optional<std::string>(tz) : std::nullopt;
        // The POSIX TZ string "BRT3" names a zone three hours behind UTC. tzset makes the C
        // library read it again, which it otherwise may not do after the change.
        setenv("TZ", "BRT3", 1);
        tzset();
    }
    ~TFusoDoBalcao()
    {
        if (FAnterior) {
            setenv("TZ", FAnterior->c_str(), 1);
        }
        else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Holds no value when TZ was unset on entry.
    std::optional<std::string> FAnterior;
};

TEST_P(TDevolucaoCadaPSP, FullRefundIsAskedOnceOnTheStoredIdAndRecorded)
{
    // With local time three hours off UTC, reading the PSP's UTC time as local would put
    // Liquidacao about 3 h away. The one-minute checks below would then fail.
    TFusoDoBalcao fuso;
    Iniciar(GetParam());
    const TkoTransacao t = Recebida(1234);
    auto canal = Canal();
    TkoDevolucao d;
    ASSERT_EQ(DevolverTransacao(*canal, t, t.Valor, "Devolução: produto com defeito", d), TkoDesfecho::dsCriada)
        << canal->Motivo;

    const auto sim = FSimulador->Devolucoes();
    ASSERT_EQ(sim.size(), 1u);
    EXPECT_EQ(sim[0]["id"], d.Id);
    EXPECT_EQ(sim[0]["endToEndId"], t.E2E);
    // 1234 cents must go out as the decimal string "12.34", not as a number of cents.
    EXPECT_EQ(sim[0]["valor"], "12.34");
    EXPECT_EQ(sim[0]["natureza"], "ORIGINAL");
    // The description sent to the PSP drops the accent, while the stored Motivo keeps "Devolução",
    // as checked further down.
    EXPECT_EQ(sim[0]["descricao"], "Devolucao: produto com defeito");
    const auto pedidos = Requisicoes("PUT", "/devolucao/");
    ASSERT_EQ(pedidos.size(), 1u);
    // The PUT path carries both the PIX's end-to-end id and the refund id chosen here. A resend
    // therefore lands on the same refund at the PSP.
    EXPECT_NE(pedidos[0].Caminho.find("/pix/" + t.E2E + "/devolucao/" + d.Id), std::string::npos);

    const TkoDevolucao g = Guardada(d.Id);
    EXPECT_EQ(g.Status, kDevolucaoDevolvida);
    EXPECT_TRUE(g.Confirmada);
    // The PSP's rtrId is kept with the refund. The stored status is set as confirmed only because
    // the PSP answered.
    EXPECT_EQ(g.RtrId, sim[0]["rtrId"].get<std::string>());
    EXPECT_EQ(g.Valor, t.Valor);
    EXPECT_EQ(g.Motivo, "Devolução: produto com defeito");
    // Both times must be within a minute of now. This can only hold if the UTC times are converted
    // to the counter's zone.
    EXPECT_LT(std::chrono::abs(g.Liquidacao - Agora()), 1min) << g.Liquidacao.FormatarISO();
    EXPECT_LT(std::chrono::abs(g.Solicitacao - Agora()), 1min) << g.Solicitacao.FormatarISO();
    // A refund of the full value leaves nothing: the summary says refunded and the rest is zero.
    const auto resumo = ResumoDevolucoes(t);
    EXPECT_EQ(resumo.Situacao, TkoSituacaoDevolucao::sdDevolvido);
    EXPECT_EQ(resumo.Restante, TkoMoeda());
}

// Runs the full-refund test once for each of the six banks.
INSTANTIATE_TEST_SUITE_P(Seis, TDevolucaoCadaPSP,
                         testing::Values("BB", "ITAU", "SANTAN", "SICRED", "SICOOB", "PAGSEG"));

TEST_F(TDevolucaoTeste, PartialRefundLeavesTheRestAndNothingAboveItIsSent)
{
    Iniciar("SICOOB");
    const TkoTransacao t = Recebida(2590);
    auto canal = Canal();
    TkoDevolucao d;
    // Refunds 1000 of 2590 cents, so 1590 must remain.
    ASSERT_EQ(DevolverTransacao(*canal, t, TkoMoeda::DeCentavos(1000), "", d), TkoDesfecho::dsCriada) << canal->Motivo;
    auto resumo = ResumoDevolucoes(t);
    EXPECT_EQ(resumo.Situacao, TkoSituacaoDevolucao::sdParcial);
    EXPECT_EQ(resumo.Restante, TkoMoeda::DeCentavos(1590));

    // Asked twice by the operator, or for more than is left: refused here, before anything is stored or sent.
    const struct
    {
        const char* Nome;
        TkoMoeda Valor;
        std::string Motivo;
        const char* Mensagem;
    } recusas[] = {
        {"acima do restante", TkoMoeda::DeCentavos(1591), "", "ainda pode ser devolvido deste PIX (R$ 15,90)"},
        {"valor zero", TkoMoeda(), "", "Informe o valor a devolver."},
        {"motivo longo", TkoMoeda::DeCentavos(100), std::string(141, 'a'), "140 caracteres"},
    };
    for (const auto& r : recusas) {
        TkoDevolucao outra;
        // Each case must throw ETecoro whose message contains the expected text. A call that
        // returns records a failure, and any other exception type ends the test.
        try {
            DevolverTransacao(*canal, t, r.Valor, r.Motivo, outra);
            ADD_FAILURE() << r.Nome << ": aceita";
        }
        catch (const ETecoro& e) {
            EXPECT_NE(std::string(e.what()).find(r.Mensagem), std::string::npos) << r.Nome << ": " << e.what();
        }
    }
    // Checks after all three refusals: still one stored refund, one at the simulator and one PUT,
    // which shows that the checks ran before anything was stored or sent.
    EXPECT_EQ(TkoSQLite().CarregarDevolucoes("").size(), 1u);
    EXPECT_EQ(FSimulador->Devolucoes().size(), 1u);
    EXPECT_EQ(Pedidos(), 1);
}

TEST_F(TDevolucaoTeste, RepeatedFullRefundIsRefusedHereWhileTheFirstIsStillInProcessing)
{
    Iniciar("ITAU");
    FSimulador->RegraDevolucoes(60000);
    const TkoTransacao t = Recebida(1000);
    auto canal = Canal();
    TkoDevolucao d;
    ASSERT_EQ(DevolverTransacao(*canal, t, t.Valor, "troca", d), TkoDesfecho::dsCriada) << canal->Motivo;
    EXPECT_EQ(Guardada(d.Id).Status, kDevolucaoEmProcessamento);
    EXPECT_EQ(ResumoDevolucoes(t).Situacao, TkoSituacaoDevolucao::sdEmProcessamento);

    TkoDevolucao repetida;
    try {
        DevolverTransacao(*canal, t, t.Valor, "troca", repetida);
        ADD_FAILURE() << "a segunda devolução foi aceita";
    }
    catch (const ETecoro& e) {
        EXPECT_NE(std::string(e.what()).find("em processamento"), std::string::npos) << e.what();
    }
    // The second "Devolver" and the monitor's pass consult the refund; neither asks for it again.
    EXPECT_EQ(AcompanharDevolucoesPendentes(Fabrica(), {}, [](const std::string&) {}), 0);
    // Two look-ups: one from the refused second request and one from the monitor's pass, and no
    // second PUT.
    EXPECT_EQ(Requisicoes("GET", "/devolucao/").size(), 2u);
    EXPECT_EQ(FSimulador->Devolucoes().size(), 1u);
    EXPECT_EQ(Pedidos(), 1);
    EXPECT_EQ(TkoSQLite().CarregarDevolucoes("").size(), 1u);
}

TEST_F(TDevolucaoTeste, RefusalsByThePSPAreToldInPortugueseWithItsDetail)
{
    Iniciar("SANTAN");
    struct TCaso
    {
        const char* Nome;
        int DiasAtras;
        const char* Saldo;
        bool DevolvidaNoBanco; // part already refunded outside Tecoro, in the bank's own application
        const char* Inicio;
        const char* Detalhe;
    };
    const TCaso casos[] = {
        {"acima do disponível no banco", 0, "", true, "O valor pedido passa do que ainda pode ser devolvido",
         "excederia o valor do pix"},
        {"depois do prazo", 91, "", false, "O prazo para devolver este PIX já passou", "90 dias"},
        {"sem saldo", 0, "1.00", false, "A conta não tem saldo para esta devolução", "Saldo insuficiente"},
    };
    for (const auto& c : casos) {
        FSimulador->DefinirSaldo(c.Saldo);
        const TkoTransacao t = Recebida(5000, c.DiasAtras);
        if (c.DevolvidaNoBanco) {
            TkoDevolucao fora;
            fora.Id = "AppDoBanco1";
            fora.E2E = t.E2E;
            fora.Valor = TkoMoeda::DeCentavos(4000);
            ASSERT_EQ(Canal()->Solicitar(t, fora), TkoDesfecho::dsCriada) << c.Nome;
            // Forgets the outside refund's request, so Pedidos counts only the refused one.
            FSimulador->LimparRequisicoes();
        }
        const auto antes = FSimulador->Devolucoes().size();
        auto canal = Canal();
        TkoDevolucao d;
        EXPECT_EQ(DevolverTransacao(*canal, t, TkoMoeda::DeCentavos(2000), "", d), TkoDesfecho::dsRecusada) << c.Nome;
        // rfind with position 0 tests whether Motivo starts with the Portuguese opening line.
        EXPECT_EQ(canal->Motivo.rfind(c.Inicio, 0), 0u) << c.Nome << ": " << canal->Motivo;
        EXPECT_NE(canal->Motivo.find(c.Detalhe), std::string::npos) << c.Nome << ": " << canal->Motivo;
        const TkoDevolucao g = Guardada(d.Id);
        EXPECT_EQ(g.Status, kDevolucaoNaoRealizada) << c.Nome;
        EXPECT_NE(g.MotivoRecusa.find(c.Detalhe), std::string::npos) << c.Nome << ": " << g.MotivoRecusa;
        // A refund the PSP did not make takes nothing from what remains, so the full value is
        // still refundable.
        EXPECT_EQ(ResumoDevolucoes(t).Restante, t.Valor) << c.Nome;
        // A refusal adds no refund at the simulator.
        EXPECT_EQ(FSimulador->Devolucoes().size(), antes) << c.Nome;
        EXPECT_EQ(Pedidos(), 1) << c.Nome;
    }
}

TEST_F(TDevolucaoTeste, RefundInProcessingIsFollowedToItsEnd)
{
    Iniciar("BB");
    const struct
    {
        const char* Resultado;
        const char* MotivoDoBanco;
        TkoSituacaoDevolucao Situacao;
    } casos[] = {
        {"DEVOLVIDO", "", TkoSituacaoDevolucao::sdDevolvido},
        {"NAO_REALIZADO", "Conta do pagador encerrada", TkoSituacaoDevolucao::sdNaoRealizada},
    };
    for (const auto& c : casos) {
        // The simulator keeps each refund in processing first and then ends it with the given
        // result and reason.
        FSimulador->RegraDevolucoes(400, c.Resultado, c.MotivoDoBanco);
        const TkoTransacao t = Recebida(800);
        auto canal = Canal();
        TkoDevolucao d;
        ASSERT_EQ(DevolverTransacao(*canal, t, t.Valor, "", d), TkoDesfecho::dsCriada) << canal->Motivo;
        EXPECT_EQ(Guardada(d.Id).Status, kDevolucaoEmProcessamento) << c.Resultado;

        // Exactly one refund changes in the pass that sees the end.
        EXPECT_EQ(AcompanharAteMudar(), 1) << c.Resultado;
        const TkoDevolucao g = Guardada(d.Id);
        // The stored status is compared with the PSP's own word for the result.
        EXPECT_EQ(g.Status, c.Resultado);
        EXPECT_EQ(g.MotivoRecusa, c.MotivoDoBanco);
        EXPECT_EQ(ResumoDevolucoes(t).Situacao, c.Situacao) << c.Resultado;
        EXPECT_EQ(Pedidos(), 1) << c.Resultado;
    }
    // One refund per case reached the simulator, including the one that ended as not made.
    EXPECT_EQ(FSimulador->Devolucoes().size(), 2u);
}

TEST_F(TDevolucaoTeste, UnknownOutcomeIsSettledByLookingUpTheSameIdNeverBySendingAgain)
{
    Iniciar("SICRED");
    struct TCaso
    {
        const char* Nome;
        teste::TRespostaForcada Falha;
        int Vezes; // the look-ups that fail too
    };
    // Value-initialised, so Vezes is 0 and the forced answer is a default one until a case sets
    // it.
    std::vector<TCaso> casos(4);
    casos[0].Nome = "resposta derrubada depois de devolver";
    casos[0].Falha.Derrubar = true;
    casos[0].Falha.DepoisDeProcessar = true;
    casos[1].Nome = "500 depois de processar";
    casos[1].Falha.Status = 500;
    casos[2].Nome = "resposta atrasada além do tempo limite";
    casos[2].Falha.AtrasoMs = 3000;
    casos[2].Falha.DepoisDeProcessar = true;
    // As if the program had been killed while waiting: nothing settled until the monitor's pass.
    casos[3].Nome = "sem resposta nem à consulta";
    casos[3].Falha.Derrubar = true;
    casos[3].Falha.DepoisDeProcessar = true;
    // Every try of the look-up fails, the library's own second try on a kept connection included.
    casos[3].Vezes = 100;
    for (auto& c : casos) {
        FSimulador->Reiniciar();
        DescartarServicos(); // a fresh simulator knows none of the tokens the kept clients hold
        const TkoTransacao t = Recebida(1500);
        c.Falha.Caminho = "/devolucao/";
        // Cases with Vezes 0 fail only the first refund request. The fourth case fails the PUT and
        // up to 99 look-ups after it.
        c.Falha.Vezes = std::max(1, c.Vezes);
        FSimulador->ResponderProxima(c.Falha);
        auto canal = Canal();
        TkoDevolucao d;
        const TkoDesfecho desfecho = DevolverTransacao(*canal, t, TkoMoeda::DeCentavos(500), "", d);
        // Only the fourth case has no working look-up. The other cases are settled inside
        // DevolverTransacao by looking up the same id, and the test expects them to end as
        // created.
        if (c.Vezes > 1) {
            EXPECT_EQ(desfecho, TkoDesfecho::dsIncerta) << c.Nome;
            // The operator is told not to ask again, because the refund may already have been
            // made.
            EXPECT_NE(canal->Motivo.find("não peça outra devolução"), std::string::npos) << canal->Motivo;
            EXPECT_EQ(Guardada(d.Id).Status, kDevolucaoEmProcessamento) << c.Nome;
            EXPECT_FALSE(Guardada(d.Id).Confirmada) << c.Nome;
            FSimulador->DescartarRespostas(); // the PSP answers again
            EXPECT_EQ(AcompanharAteMudar(), 1) << c.Nome;
        }
        else {
            EXPECT_EQ(desfecho, TkoDesfecho::dsCriada) << c.Nome << ": " << canal->Motivo;
        }
        const TkoDevolucao g = Guardada(d.Id);
        EXPECT_EQ(g.Status, kDevolucaoDevolvida) << c.Nome;
        EXPECT_TRUE(g.Confirmada) << c.Nome;
        const auto sim = FSimulador->Devolucoes();
        ASSERT_EQ(sim.size(), 1u) << c.Nome;
        EXPECT_EQ(sim[0]["id"], d.Id) << c.Nome;
        EXPECT_EQ(Pedidos(), 1) << c.Nome;
        // 1500 received minus the 500 refunded leaves 1000.
        EXPECT_EQ(ResumoDevolucoes(t).Restante, TkoMoeda::DeCentavos(1000)) << c.Nome;
    }
}

TEST_F(TDevolucaoTeste, ARefundThePSPTakesLateIsNeverRecordedAsNotMadeByATimer)
{
    Iniciar("SICOOB");
    const TkoTransacao t = Recebida(1000);
    // The PSP takes the refund only long after the counter stopped waiting, and after its first look-up.
    teste::TRespostaForcada tarde;
    // The delay comes before the simulator processes the request, so the refund does not exist
    // there when the counter gives up waiting.
    tarde.AtrasoMs = 4000;
    tarde.Caminho = "/devolucao/";
    FSimulador->ResponderProxima(tarde);
    auto canal = Canal();
    TkoDevolucao d;
    EXPECT_EQ(DevolverTransacao(*canal, t, TkoMoeda::DeCentavos(500), "", d), TkoDesfecho::dsIncerta);
    EXPECT_TRUE(FSimulador->Devolucoes().empty());

    // Unknown to the PSP an hour later by the clock: still in processing, still counted against what remains.
    EXPECT_EQ(AcompanharUmaHoraDepois(), 0);
    EXPECT_EQ(Guardada(d.Id).Status, kDevolucaoEmProcessamento);
    EXPECT_EQ(ResumoDevolucoes(t).Restante, TkoMoeda::DeCentavos(500));

    // The PSP does it: the refund is settled by its id, and nothing beyond the rest can be asked for.
    const auto fim = std::chrono::steady_clock::now() + 20s;
    while (FSimulador->Devolucoes().empty() && std::chrono::steady_clock::now() < fim) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(FSimulador->Devolucoes().size(), 1u);
    EXPECT_EQ(AcompanharAteMudar(), 1);
    EXPECT_EQ(Guardada(d.Id).Status, kDevolucaoDevolvida);
    TkoDevolucao outra;
    // Asking for the full 1000 when only 500 remain is refused before it is sent, so Pedidos stays
    // at 1.
    EXPECT_THROW(DevolverTransacao(*canal, t, t.Valor, "", outra), ETecoro);
    EXPECT_EQ(ResumoDevolucoes(t).Restante, TkoMoeda::DeCentavos(500));
    EXPECT_EQ(Pedidos(), 1);
}

TEST_F(TDevolucaoTeste, ANewRefundFirstSettlesTheUnresolvedOneResendingItOnItsOwnId)
{
    Iniciar("SICOOB");
    const TkoTransacao t = Recebida(1500);
    teste::TRespostaForcada perdida;
    perdida.Derrubar = true;
    perdida.Caminho = "/devolucao/";
    FSimulador->ResponderProxima(perdida);
    auto canal = Canal();
    TkoDevolucao d;
    EXPECT_EQ(DevolverTransacao(*canal, t, t.Valor, "", d), TkoDesfecho::dsIncerta);
    EXPECT_EQ(AcompanharUmaHoraDepois(), 0);
    EXPECT_EQ(Guardada(d.Id).Status, kDevolucaoEmProcessamento);
    EXPECT_TRUE(FSimulador->Devolucoes().empty());

    // The operator asks again: the earlier refund goes out once more on its own id, and nothing remains.
    TkoDevolucao nova;
    try {
        // Before a new refund is taken, the unresolved one is sent again on its own id. That uses
        // up all 1500, so the new request is over the rest and throws.
        DevolverTransacao(*canal, t, t.Valor, "", nova);
        ADD_FAILURE() << "uma segunda devolução foi aceita";
    }
    catch (const ETecoro& e) {
        EXPECT_NE(std::string(e.what()).find("passa do que ainda pode ser devolvido"), std::string::npos) << e.what();
    }
    const TkoDevolucao g = Guardada(d.Id);
    EXPECT_EQ(g.Status, kDevolucaoDevolvida);
    EXPECT_TRUE(g.Confirmada);
    ASSERT_EQ(FSimulador->Devolucoes().size(), 1u);
    EXPECT_EQ(FSimulador->Devolucoes()[0]["id"], d.Id);
    // Two PUTs on the same id: the lost one and the resend. There is no request for a second
    // refund.
    EXPECT_EQ(PedidosDe(d.Id), 2);
    EXPECT_EQ(Pedidos(), 2);
    // The refused request leaves no stored refund, only the original one.
    EXPECT_EQ(DevolucoesDaTransacao(t.PK).size(), 1u);
}

TEST_F(TDevolucaoTeste, AnAnswerOfTokenRefusedOrIdUsedAfterThePSPTookTheRefundIsSettledByLookUp)
{
    Iniciar("ITAU");
    // The PSP does the work and then answers so (a token that expired in the middle of the request, or a
    // repeat of a request that did land).
    for (const int status : {401, 400}) {
        SCOPED_TRACE(status);
        const TkoTransacao t = Recebida(1200);
        teste::TRespostaForcada resposta;
        resposta.Status = status;
        resposta.Caminho = "/devolucao/";
        FSimulador->ResponderProxima(resposta);
        auto canal = Canal();
        TkoDevolucao d;
        EXPECT_EQ(DevolverTransacao(*canal, t, TkoMoeda::DeCentavos(700), "", d), TkoDesfecho::dsCriada)
            << canal->Motivo;
        const TkoDevolucao g = Guardada(d.Id);
        EXPECT_EQ(g.Status, kDevolucaoDevolvida);
        EXPECT_TRUE(g.Confirmada);
        // A single PUT: the answer is settled by looking up the id and is not sent again.
        EXPECT_EQ(PedidosDe(d.Id), 1);
        // 1200 minus 700 leaves 500.
        EXPECT_EQ(ResumoDevolucoes(t).Restante, TkoMoeda::DeCentavos(500));
    }
    // One refund at the simulator for each status tried.
    EXPECT_EQ(FSimulador->Devolucoes().size(), 2u);
}

TEST_F(TDevolucaoTeste, TheChargeMonitorFollowsARefundInProcessingAndCountsItsEnd)
{
    Iniciar("SICRED");
    GravarMeioSicredi();
    FSimulador->RegraDevolucoes(500);
    const TkoTransacao t = Recebida(990);
    auto canal = Canal();
    TkoDevolucao d;
    ASSERT_EQ(DevolverTransacao(*canal, t, t.Valor, "", d), TkoDesfecho::dsCriada) << canal->Motivo;
    ASSERT_EQ(Guardada(d.Id).Status, kDevolucaoEmProcessamento);

    TkoConsultaCobranca monitor(false, FabricaPixDin(), TkoTemposMonitor{5, 20, 20, 20, 1});
    const auto limite = std::chrono::steady_clock::now() + 10s;
    // Polls the monitor's count for up to 10 s, until it reports something.
    while (monitor.Qtde() == 0 && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(50ms);
    }
    // ZerarQuantidade gives back the count. The test expects 1, for the one refund that ended.
    EXPECT_EQ(monitor.ZerarQuantidade(), 1);
    EXPECT_EQ(Guardada(d.Id).Status, kDevolucaoDevolvida);
    EXPECT_EQ(FSimulador->Devolucoes().size(), 1u);
    EXPECT_EQ(Pedidos(), 1);
}

TEST_F(TDevolucaoTeste, AProgramKilledWhileWaitingForTheRefundLeavesItToTheMonitorNeverToASecondRefund)
{
    Iniciar("SICRED");
    GravarMeioSicredi();
    const TkoTransacao t = Recebida(2000);
    teste::TRespostaForcada lenta;
    // The simulator makes the refund and then holds the answer for 60 s. The child is therefore
    // still waiting when it is killed.
    lenta.AtrasoMs = 60000;
    lenta.DepoisDeProcessar = true;
    lenta.Caminho = "/devolucao/";
    FSimulador->ResponderProxima(lenta);

    char programa[] = TECORO_FILHO_DEVOLUCAO;
    std::string pk = t.PK;
    char valor[] = "800";
    char* argumentos[] = {programa, pk.data(), valor, nullptr};
    pid_t filho = -1;
    ASSERT_EQ(posix_spawn(&filho, programa, nullptr, nullptr, argumentos, environ), 0);
    // The PSP has made the refund and the child waits for the answer: kill it there.
    const auto fim = std::chrono::steady_clock::now() + 60s;
    // Kills the child only once the simulator has the refund, so the store holds a refund the PSP
    // made but the child never heard about.
    while (FSimulador->Devolucoes().empty() && std::chrono::steady_clock::now() < fim) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(kill(filho, SIGKILL), 0);
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    // Checks that the child died from the kill and did not end on its own first.
    ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << "o filho terminou antes: " << estado;
    auto guardadas = DevolucoesDaTransacao(t.PK);
    ASSERT_EQ(guardadas.size(), 1u);
    EXPECT_EQ(guardadas[0].Status, kDevolucaoEmProcessamento);
    EXPECT_FALSE(guardadas[0].Confirmada);
    // Nothing more may be refunded while the first one is unknown.
    EXPECT_EQ(ResumoDevolucoes(t).Restante, TkoMoeda::DeCentavos(1200));

    // The next start's monitor settles it by its id.
    {
        TkoConsultaCobranca monitor(false, FabricaPixDin(), TkoTemposMonitor{5, 20, 20, 20, 1});
        const auto limite = std::chrono::steady_clock::now() + 30s;
        // Waits up to 30 s for the monitor to settle the refund left behind.
        while (monitor.Qtde() < 1 && std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(20ms);
        }
    }
    const TkoDevolucao g = Guardada(guardadas[0].Id);
    EXPECT_EQ(g.Status, kDevolucaoDevolvida);
    EXPECT_TRUE(g.Confirmada);
    EXPECT_EQ(g.Valor, TkoMoeda::DeCentavos(800));
    ASSERT_EQ(FSimulador->Devolucoes().size(), 1u);
    EXPECT_EQ(FSimulador->Devolucoes()[0]["id"], g.Id);
    EXPECT_EQ(Pedidos(), 1);
}

TEST(TDevolucaoDemonstracao, PaidDemonstrationChargeIsRefundedOnceAndNotBeyondItsAmount)
{
    // The demonstration service and its configuration both live in a temporary folder.
    teste::TPastaTemporaria pasta;
    teste::TServicoDemoTeste servico(pasta.Arquivo("servico.sqlite"));
    teste::ConfigurarDemo(pasta.Caminho().string(), servico.Url());
    TkoTransacao t;
    t.PK = NovoGuid();
    t.TxID = NovoGuid();
    t.Valor = TkoMoeda::DeCentavos(2000);
    t.Status = kStatusRecebido;
    t.DataHora = Agora();
    // The transaction is stored as received locally, but the demonstration service has not been
    // told of any payment yet.
    TkoSQLite().GravarTransacao(t);
    TkoTecoroCobrancaDemo demo;
    demo.TxID = t.TxID;
    demo.Valor = t.Valor;
    ASSERT_TRUE(demo.CriarCobranca()) << demo.Erro;
    auto canal = CanalDevolucaoDemonstracao();
    TkoDevolucao antes;
    antes.Id = "Antes1";
    antes.Valor = TkoMoeda::DeCentavos(100);
    // Before the payment is made, the service itself refuses any refund.
    EXPECT_EQ(canal->Solicitar(t, antes), TkoDesfecho::dsRecusada);
    EXPECT_NE(canal->Motivo.find("Só uma cobrança paga"), std::string::npos) << canal->Motivo;

    httplib::Client cli("127.0.0.1", servico.Porta());
    // Pays the demonstration charge through the service's own endpoint.
    auto paga = cli.Post("/v1/demonstracao/pagamento", "{\"txid\":\"" + t.TxID + "\"}", "application/json");
    ASSERT_TRUE(paga && paga->status == 200);

    TkoDevolucao d;
    // Refunds 1500 of 2000, which leaves 500.
    ASSERT_EQ(DevolverTransacao(*canal, t, TkoMoeda::DeCentavos(1500), "troca", d), TkoDesfecho::dsCriada)
        << canal->Motivo;
    EXPECT_EQ(Guardada(d.Id).Status, kDevolucaoDevolvida);
    auto situacao = cli.Get("/v1/demonstracao/situacao?txid=" + t.TxID);
    ASSERT_TRUE(situacao && situacao->status == 200);
    // The service's own record shows 15.00 refunded.
    EXPECT_NE(situacao->body.find("\"devolvido\":\"15.00\""), std::string::npos) << situacao->body;
    TkoDevolucao consultada;
    consultada.Id = d.Id;
    EXPECT_EQ(canal->Consultar(t, consultada), TkoDesfecho::dsCriada);
    EXPECT_EQ(consultada.Status, kDevolucaoDevolvida);
    EXPECT_TRUE(consultada.Confirmada);

    // The service keeps its own count: more than the rest, or the same id again, is refused there too.
    TkoDevolucao demais;
    demais.Id = "Demais1";
    // 501 cents is one over the 500 left. The service's message names 5.00.
    demais.Valor = TkoMoeda::DeCentavos(501);
    EXPECT_EQ(canal->Solicitar(t, demais), TkoDesfecho::dsRecusada);
    EXPECT_NE(canal->Motivo.find("5.00"), std::string::npos) << canal->Motivo;
    // Reuses the refunded id with a new value, and the service refuses it as a repeat.
    TkoDevolucao mesma = d;
    mesma.Valor = TkoMoeda::DeCentavos(100);
    EXPECT_EQ(canal->Solicitar(t, mesma), TkoDesfecho::dsRecusada);
    TkoDevolucao desconhecida;
    desconhecida.Id = "Nenhuma1";
    // Looking up an id the service never saw is refused as well.
    EXPECT_EQ(canal->Consultar(t, desconhecida), TkoDesfecho::dsRecusada);
}

} // namespace
} // namespace tecoro
