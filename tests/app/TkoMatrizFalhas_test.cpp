// Creates and refunds under every kind of failure the PSP simulator can inject, and under kill -9 of the program
// while it waits for the PSP: each ends, once the operator retried and the monitor passed, with what the PSP
// holds equal to what the store says. Prints the table of counts (at the PSP against recorded) of each case.
#include "TServicoPSPTeste.h"

#include "app/TkoConsultaCobranca.h"
#include "app/TkoCriacaoCobranca.h"
#include "app/TkoDevolucaoPix.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Passed unchanged to posix_spawn below, so each child inherits this process's environment, and
// with it the same store settings as the test.
extern char** environ;

namespace tecoro {
namespace {

using namespace std::chrono_literals;

// Short delays for the monitors that the kill cases start, so that they settle a row well inside
// the 30 s that Aguardar allows.
constexpr TkoTemposMonitor kRapido{
    .Rodada = 5, .AposErro = 20, .SemPendentes = 20, .EmEspera = 20, .EntreLinhas = 1, .Prioritaria = 5};

// Polls pronto every 20 ms and returns false once limite has passed without it becoming true.
// pronto is always evaluated at least once, so a condition that already holds succeeds even with a
// zero limit.
bool Aguardar(const std::function<bool()>& pronto, std::chrono::milliseconds limite = 30s)
{
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!pronto()) {
        if (std::chrono::steady_clock::now() > fim) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Starts programa with its arguments, waits until pronto (at most 60 s) and kills it with SIGKILL.
void MatarQuando(std::vector<std::string> argumentos, const std::function<bool()>& pronto)
{
    // The pointers point into argumentos, which is taken by value and outlives the spawn; data()
    // gives the mutable char* that posix_spawn expects, and the final nullptr ends the list.
    std::vector<char*> argv;
    for (auto& a : argumentos) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t filho = -1;
    // posix_spawn, unlike posix_spawnp, does not search PATH, so argv[0] must be a path to the
    // program. A failed ASSERT here returns from this function before anything is started.
    ASSERT_EQ(posix_spawn(&filho, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    const bool chegou = Aguardar(pronto, 60s);
    // The kill comes before the checks, even after a timeout, so no child outlives the case;
    // waitpid then reaps it.
    kill(filho, SIGKILL);
    int estado = 0;
    waitpid(filho, &estado, 0);
    ASSERT_TRUE(chegou);
    // A child that exited on its own finished its request unharmed, so the case would not have
    // tested a kill at all.
    ASSERT_TRUE(WIFSIGNALED(estado)) << "o filho terminou antes de ser morto: " << estado;
}

class TMatrizFalhas : public teste::TServicoPSPTeste
{
protected:
    void SetUp() override
    {
        Iniciar("SICRED");
        GravarMeioSicredi(10);
    }
    std::unique_ptr<TkoCanalCobranca> Canal() { return CanalPSP(&FMeio, "Padaria", "Sao Paulo", 1500); }
    static TkoTransacoes Todas()
    {
        TkoTransacoes lista;
        // An empty filter loads every row of the store.
        TkoSQLite().CarregarTransacoes(lista, "");
        return lista;
    }
    // What the PSP holds against what the store says of the charges made so far; one line of the table.
    void ConferirCobrancas(const std::string& caso)
    {
        // Keyed by txid, so each charge counts once, with the last status the simulator lists for
        // it.
        std::map<std::string, std::string> noPSP; // txid -> status
        for (const auto& c : FSimulador->Cobrancas()) {
            noPSP[c["txid"].get<std::string>()] = c["status"].get<std::string>();
        }
        int ativas = 0, canceladas = 0, pendentes = 0, falhas = 0, abertas = 0;
        for (const auto& [txid, status] : noPSP) {
            ativas += status == "ATIVA" ? 1 : 0;
            canceladas += status == "REMOVIDA_PELO_USUARIO_RECEBEDOR" ? 1 : 0;
        }
        const auto linhas = Todas();
        for (const auto& t : linhas) {
            pendentes += t->Status == kStatusPendente ? 1 : 0;
            falhas += t->Status == kStatusFalhou ? 1 : 0;
            abertas += t->Status == kStatusNaoConfirmado ? 1 : 0;
            // A row the store calls payable must be one that a customer could still pay at the
            // PSP.
            if (t->Status == kStatusPendente) {
                const auto it = noPSP.find(t->TxID);
                EXPECT_TRUE(it != noPSP.end() && it->second == "ATIVA")
                    << caso << ": linha pendente sem cobrança ativa " << t->TxID;
            }
        }
        // Every charge at the PSP is a row of the store, and only the pending ones are payable there.
        for (const auto& [txid, status] : noPSP) {
            const bool guardada =
                std::any_of(linhas.begin(), linhas.end(), [&](const auto& t) { return t->TxID == txid; });
            EXPECT_TRUE(guardada) << caso << ": cobrança sem linha " << txid;
        }
        // With the check above, this rules out an active charge at the PSP without a pending row.
        // For example, a charge the PSP made late while its row became "Falhou" gives 1 active
        // against 0 pending, unless it was cancelled there.
        EXPECT_EQ(ativas, pendentes) << caso;
        // Retrying and monitoring must leave no row in the unconfirmed state.
        EXPECT_EQ(abertas, 0) << caso;
        std::cout << "  criação | " << caso << " | no PSP: " << noPSP.size() << " (" << ativas << " ativas, "
                  << canceladas << " canceladas) | gravadas: " << linhas.GetCount() << " (" << pendentes
                  << " pendentes, " << falhas << " falhas)\n";
    }
    // Makes a paid transaction to refund: the charge is created directly through the service,
    // without a store row, paid at the simulator, and only then stored as received, with the E2E
    // that the refunds refer to.
    TkoTransacao Recebida(int centavos)
    {
        auto s = std::make_unique<TkoPixDinCriarCobranca>();
        s->MeioDePagamento = &FMeio;
        s->Valor = TkoMoeda::DeCentavos(centavos);
        EXPECT_EQ(s->CriarCobranca(), TkoDesfecho::dsCriada) << s->Motivo;
        const auto paga = FSimulador->Pagar(s->TxID);
        TkoTransacao t;
        t.PK = NovoGuid();
        t.CodMeio = "m";
        t.DataHora = Agora();
        t.Valor = s->Valor;
        t.TxID = s->TxID;
        // Takes the first payment listed in the simulator's answer; one Pagar gives one payment.
        t.E2E = paga["pix"][0]["endToEndId"].get<std::string>();
        t.Status = kStatusRecebido;
        TkoSQLite().GravarTransacao(t);
        return t;
    }
    // Refunds at the PSP against refunds recorded for t: their sums, and the refunds of either side.
    void ConferirDevolucoes(const std::string& caso, const TkoTransacao& t)
    {
        // A default TkoMoeda is the zero that both sums start from.
        TkoMoeda noPSP, gravado;
        int nPSP = 0, nGravadas = 0;
        for (const auto& d : FSimulador->Devolucoes()) {
            // Refunds are matched by the payment's E2E. Those the PSP reports NAO_REALIZADO are
            // left out here, just as refused ones are left out of the store's side below.
            if (d["endToEndId"] == t.E2E && d["status"] != "NAO_REALIZADO") {
                // The PSP sends the amount as a decimal string; for example "6.00" gives 6.0 * 100
                // = 600 cents, and llround absorbs binary error such as 599.9999.
                noPSP += TkoMoeda::DeCentavos(std::llround(std::stod(d["valor"].get<std::string>()) * 100));
                ++nPSP;
            }
        }
        for (const auto& d : DevolucoesDaTransacao(t.PK)) {
            // Every recorded refund must have reached an outcome; one still in processing means
            // the follow-up did not settle it.
            EXPECT_NE(d.Status, kDevolucaoEmProcessamento) << caso << ": devolução " << d.Id << " sem desfecho";
            if (d.Status != kDevolucaoNaoRealizada) {
                gravado += d.Valor;
                ++nGravadas;
            }
        }
        EXPECT_EQ(noPSP, gravado) << caso;
        EXPECT_EQ(nPSP, nGravadas) << caso;
        // Whatever happened, no more than was paid may have been refunded at the PSP.
        EXPECT_LE(noPSP, t.Valor) << caso;
        std::cout << "  devolução | " << caso << " | no PSP: " << nPSP << " = R$ " << noPSP.Formatar()
                  << " | gravadas: " << nGravadas << " = R$ " << gravado.Formatar() << " | pago R$ "
                  << t.Valor.Formatar() << "\n";
    }
    // The operator presses "Devolver" again for all that remains, and the monitor passes, until nothing is in
    // processing.
    void Insistir(const TkoTransacao& t)
    {
        const auto fim = std::chrono::steady_clock::now() + 30s;
        auto canal = CanalDevolucaoPSP(&FMeio, 1500);
        while (std::chrono::steady_clock::now() < fim) {
            const auto resumo = ResumoDevolucoes(t);
            // Done only when both are zero: nothing waits for an answer and nothing of the amount
            // is left to refund.
            if (resumo.EmProcessamento == TkoMoeda() && resumo.Restante == TkoMoeda()) {
                return;
            }
            TkoDevolucao d;
            try {
                // While some amount remains, the operator refunds all of it; once only refunds in
                // processing remain, they are checked with the PSP instead.
                if (resumo.Restante > TkoMoeda()) {
                    DevolverTransacao(*canal, t, resumo.Restante, "", d);
                }
                else {
                    ConferirDevolucoesAnteriores(*canal, t);
                }
            }
            catch (const ETecoro&) {
                // Nothing left once the earlier ones were settled.
            }
            // The monitor's refund follow-up, given a new channel for whatever method it asks
            // about; the last callback ignores the text it receives.
            AcompanharDevolucoesPendentes([&](TkoMeioPgto*) { return CanalDevolucaoPSP(&FMeio, 1500); }, {},
                                          [](const std::string&) {});
            // The pause gives a delayed answer from the PSP time to land before the next pass.
            std::this_thread::sleep_for(300ms);
        }
        ADD_FAILURE() << "devoluções sem desfecho";
    }
};

TEST_F(TMatrizFalhas, EveryCreateFaultEndsWithTheChargesAtThePSPAsRecorded)
{
    // Location stays 0 in every case but the last, which sets it for the simulator.
    struct TCaso
    {
        const char* Nome;
        teste::TRespostaForcada Falha;
        std::size_t Location = 0;
    };
    std::vector<TCaso> casos(10);
    casos[0].Nome = "sem falha";
    // Setting a path keeps the loop below from putting "/cob/" here.
    casos[0].Falha.Caminho = "nenhum";
    casos[1].Nome = "conexão derrubada antes de criar";
    casos[1].Falha.Derrubar = true;
    casos[2].Nome = "conexão derrubada depois de criar";
    casos[2].Falha.Derrubar = true;
    casos[2].Falha.DepoisDeProcessar = true;
    casos[3].Nome = "500 depois de criar";
    casos[3].Falha.Status = 500;
    casos[4].Nome = "503 sem criar";
    casos[4].Falha.Status = 503;
    casos[4].Falha.Corpo = R"({"title":"Indisponível","status":503})";
    casos[5].Nome = "resposta depois do tempo limite";
    casos[5].Falha.AtrasoMs = 3000;
    casos[5].Falha.DepoisDeProcessar = true;
    casos[6].Nome = "criada depois do tempo limite";
    casos[6].Falha.AtrasoMs = 3000;
    casos[7].Nome = "401 depois de criar";
    casos[7].Falha.Status = 401;
    casos[8].Nome = "400 depois de criar (txid usado)";
    casos[8].Falha.Status = 400;
    casos[9].Nome = "location sem BR Code";
    casos[9].Falha.Caminho = "nenhum";
    casos[9].Location = 78;
    std::cout << "Matriz de falhas nas criações (SICRED):\n";
    for (auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        // Set again for every case, so the last case's value does not leak into the others.
        FSimulador->DefinirTamanhoLocation(c.Location);
        // Cases without a path of their own get their fault on the create request.
        if (c.Falha.Caminho.empty()) {
            c.Falha.Caminho = "/cob/";
        }
        FSimulador->ResponderProxima(c.Falha);
        auto canal = Canal();
        TkoTransacao t;
        t.PK = NovoGuid();
        t.CodMeio = "m";
        t.DataHora = Agora();
        t.Valor = TkoMoeda::DeCentavos(1000);
        t.Comentario = c.Nome;
        TkoDesfecho d = CriarTransacao(*canal, t);
        // The operator presses "Criar QRCode" again while the answer is unclear.
        for (int i = 0; d == TkoDesfecho::dsIncerta && i < 20; ++i) {
            std::this_thread::sleep_for(300ms);
            d = RetomarTransacao(*canal, t, true);
        }
        EXPECT_NE(d, TkoDesfecho::dsIncerta);
        // A forced answer that no request used must not strike the next case.
        FSimulador->DescartarRespostas();
        // A request still held by the PSP lands meanwhile.
        std::this_thread::sleep_for(c.Falha.AtrasoMs > 0 ? 3500ms : 0ms);
        ConferirCobrancas(c.Nome);
    }
}

TEST_F(TMatrizFalhas, AKillDuringACreateEndsWithTheChargeAtThePSPAsRecorded)
{
    // In the first case the PSP makes the charge and then holds its answer for 60 s, so the child
    // dies waiting; in the second it waits 2 s before processing, so the charge is made after the
    // child is dead.
    const struct
    {
        const char* Nome;
        bool DepoisDeProcessar;
        int AtrasoMs;
    } casos[] = {
        {"morto esperando a resposta (cobrança criada)", true, 60000},
        {"morto antes de o PSP criar (criada depois)", false, 2000},
    };
    std::cout << "Matriz de kill -9 nas criações (SICRED):\n";
    // Three rounds of each case; the amounts 100, 101 and 102 cents tell the rounds apart.
    for (int rodada = 0; rodada < 3; ++rodada) {
        for (const auto& c : casos) {
            const std::string nome = std::string(c.Nome) + " #" + std::to_string(rodada + 1);
            SCOPED_TRACE(nome);
            // Taken before the spawn, so the condition below sees only the child's own request.
            const auto antes = FSimulador->Requisicoes().size();
            teste::TRespostaForcada falha;
            falha.AtrasoMs = c.AtrasoMs;
            falha.DepoisDeProcessar = c.DepoisDeProcessar;
            falha.Caminho = "/cob/";
            FSimulador->ResponderProxima(falha);
            const auto cobrancas = FSimulador->Cobrancas().size();
            MatarQuando({TECORO_FILHO_CRIACAO, std::to_string(100 + rodada)}, [&] {
                if (c.DepoisDeProcessar) {
                    return FSimulador->Cobrancas().size() > cobrancas;
                }
                const auto r = FSimulador->Requisicoes();
                // The request that has arrived last is the child's PUT, so the kill lands before
                // the PSP acts on it.
                return r.size() > antes && r.back().Metodo == "PUT";
            });
            // The next start's monitor settles the row by its txid.
            TkoConsultaCobranca monitor(false, FabricaPixDin(), kRapido);
            // Waits up to 30 s for the monitor to settle every row still unconfirmed.
            EXPECT_TRUE(Aguardar([&] {
                const auto linhas = Todas();
                return std::none_of(linhas.begin(), linhas.end(),
                                    [](const auto& t) { return t->Status == kStatusNaoConfirmado; });
            })) << nome;
            ConferirCobrancas(nome);
        }
    }
}

TEST_F(TMatrizFalhas, EveryRefundFaultEndsWithTheRefundsAtThePSPAsRecorded)
{
    struct TCaso
    {
        const char* Nome;
        teste::TRespostaForcada Falha;
    };
    std::vector<TCaso> casos(9);
    casos[0].Nome = "sem falha";
    casos[0].Falha.Caminho = "nenhum";
    casos[1].Nome = "conexão derrubada antes de devolver";
    casos[1].Falha.Derrubar = true;
    casos[2].Nome = "conexão derrubada depois de devolver";
    casos[2].Falha.Derrubar = true;
    casos[2].Falha.DepoisDeProcessar = true;
    casos[3].Nome = "500 depois de devolver";
    casos[3].Falha.Status = 500;
    casos[4].Nome = "503 sem devolver";
    casos[4].Falha.Status = 503;
    casos[4].Falha.Corpo = R"({"title":"Indisponível","status":503})";
    casos[5].Nome = "resposta depois do tempo limite";
    casos[5].Falha.AtrasoMs = 3000;
    casos[5].Falha.DepoisDeProcessar = true;
    casos[6].Nome = "devolvida depois do tempo limite";
    casos[6].Falha.AtrasoMs = 3000;
    casos[7].Nome = "401 depois de devolver";
    casos[7].Falha.Status = 401;
    casos[8].Nome = "400 depois de devolver (id usado)";
    casos[8].Falha.Status = 400;
    std::cout << "Matriz de falhas nas devoluções (SICRED), R$ 6,00 e depois o resto de R$ 10,00:\n";
    for (auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        // A new paid transaction per case, so that the refunds of earlier cases are not counted
        // again.
        const TkoTransacao t = Recebida(1000);
        if (c.Falha.Caminho.empty()) {
            c.Falha.Caminho = "/devolucao/";
        }
        FSimulador->ResponderProxima(c.Falha);
        auto canal = CanalDevolucaoPSP(&FMeio, 1500);
        TkoDevolucao d;
        // The outcome is ignored; Insistir settles whatever this first attempt left behind.
        DevolverTransacao(*canal, t, TkoMoeda::DeCentavos(600), "", d);
        FSimulador->DescartarRespostas();
        Insistir(t);
        // Gives a refund the PSP made after its 3000 ms delay time to land before the counts are
        // taken.
        std::this_thread::sleep_for(c.Falha.AtrasoMs > 0 ? 3500ms : 0ms);
        ConferirDevolucoes(c.Nome, t);
    }
}

TEST_F(TMatrizFalhas, AKillDuringARefundEndsWithTheRefundsAtThePSPAsRecorded)
{
    const struct
    {
        const char* Nome;
        bool DepoisDeProcessar;
        int AtrasoMs;
    } casos[] = {
        {"morto esperando a resposta (devolução feita)", true, 60000},
        {"morto antes de o PSP devolver (feita depois)", false, 2000},
    };
    std::cout << "Matriz de kill -9 nas devoluções (SICRED), R$ 6,00 e depois o resto de R$ 10,00:\n";
    for (int rodada = 0; rodada < 3; ++rodada) {
        for (const auto& c : casos) {
            const std::string nome = std::string(c.Nome) + " #" + std::to_string(rodada + 1);
            SCOPED_TRACE(nome);
            const TkoTransacao t = Recebida(1000);
            const auto antes = FSimulador->Requisicoes().size();
            teste::TRespostaForcada falha;
            falha.AtrasoMs = c.AtrasoMs;
            falha.DepoisDeProcessar = c.DepoisDeProcessar;
            falha.Caminho = "/devolucao/";
            FSimulador->ResponderProxima(falha);
            const auto devolucoes = FSimulador->Devolucoes().size();
            // 600 cents is the R$ 6,00 refund; Insistir then refunds what remains of the R$ 10,00.
            MatarQuando({TECORO_FILHO_DEVOLUCAO, t.PK, "600"}, [&] {
                if (c.DepoisDeProcessar) {
                    return FSimulador->Devolucoes().size() > devolucoes;
                }
                const auto r = FSimulador->Requisicoes();
                return r.size() > antes && r.back().Metodo == "PUT";
            });
            FSimulador->DescartarRespostas();
            Insistir(t);
            // In the second case the PSP makes the refund 2000 ms after it arrived, so the counts
            // wait for it; in the first case it is already made when the kill comes.
            std::this_thread::sleep_for(c.DepoisDeProcessar ? 0ms : 2500ms);
            ConferirDevolucoes(nome, t);
        }
    }
}

} // namespace
} // namespace tecoro
