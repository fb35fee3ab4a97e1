// A charge is never lost nor made twice: creates whose answer the PSP simulator drops, fails with a 5xx after
// doing the work, delays past the time-out, or that are killed while waiting, end with exactly one charge at
// the PSP and one row in the store.
#include "TServicoDemoTeste.h"
#include "TServicoPSPTeste.h"

#include "app/TkoConsultaCobranca.h"
#include "app/TkoCriacaoCobranca.h"
#include "app/TkoTecoroCobrancaDemo.h"
#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace tecoro {
namespace {

using namespace std::chrono_literals;

constexpr TkoTemposMonitor kRapido{
    .Rodada = 5, .AposErro = 20, .SemPendentes = 20, .EmEspera = 20, .EntreLinhas = 1, .Prioritaria = 5};

class TCriacaoTeste : public teste::TServicoPSPTeste
{
protected:
    std::unique_ptr<TkoCanalCobranca> Canal(int tempoLimiteMs = 1500)
    {
        return CanalPSP(&FMeio, "Padaria Pão Quente", "São Paulo", tempoLimiteMs);
    }
    static TkoTransacao Nova(int centavos)
    {
        TkoTransacao t;
        t.PK = NovoGuid();
        t.CodMeio = "m";
        t.DataHora = Agora();
        t.Valor = TkoMoeda::DeCentavos(centavos);
        t.Comentario = "mesa 7";
        return t;
    }
    // Every stored row, with its payload.
    static std::unique_ptr<TkoTabela> Linhas()
    {
        auto tabela = TkoClients::CriaCliTransacoes();
        TkoSQLite().CarregarTransacoes(*tabela, "");
        return tabela;
    }
    // The creates the simulator received (the token and look-ups left out).
    int Criacoes() { return static_cast<int>(Requisicoes("PUT", "/cob").size() + Requisicoes("POST", "/cob").size()); }
    // Checks the one charge at the PSP against the one stored row: same txid, pending, the PSP's payload.
    void ConferirUmaCobranca(const std::string& contexto)
    {
        const auto cobrancas = FSimulador->Cobrancas();
        ASSERT_EQ(cobrancas.size(), 1u) << contexto;
        auto linhas = Linhas();
        ASSERT_EQ(linhas->RecordCount(), 1) << contexto;
        EXPECT_EQ(linhas->FieldByName("txid").AsString(), cobrancas[0]["txid"].get<std::string>()) << contexto;
        EXPECT_EQ(linhas->FieldByName("status").AsInteger(), kStatusPendente) << contexto;
        EXPECT_EQ(linhas->FieldByName("copiaecola").AsString(), cobrancas[0]["pixCopiaECola"].get<std::string>())
            << contexto;
        EXPECT_EQ(Criacoes(), 1) << contexto;
    }
    void Limpar()
    {
        FSimulador->Reiniciar();
        DescartarServicos(); // a fresh simulator is another PSP: no token or connection of the old one
        TkoSQLite banco;
        banco.Conexao().Abrir();
        banco.Conexao().Executar("delete from transacoes");
        banco.Conexao().Fechar();
    }
};

TEST_F(TCriacaoTeste, AnAnswerLostAfterTheChargeWasMadeIsSettledByTheRetryWithoutASecondCharge)
{
    Iniciar("SICRED");
    struct TCaso
    {
        const char* Nome;
        teste::TRespostaForcada Falha;
    };
    std::vector<TCaso> casos(3);
    casos[0].Nome = "resposta derrubada depois de criar";
    casos[0].Falha.Derrubar = true;
    casos[0].Falha.DepoisDeProcessar = true;
    casos[1].Nome = "500 depois de processar";
    casos[1].Falha.Status = 500;
    casos[2].Nome = "resposta atrasada além do tempo limite";
    casos[2].Falha.AtrasoMs = 4000;
    casos[2].Falha.DepoisDeProcessar = true;
    for (auto& c : casos) {
        Limpar();
        c.Falha.Caminho = "/cob";
        FSimulador->ResponderProxima(c.Falha);
        auto canal = Canal();
        TkoTransacao t = Nova(2550);
        ASSERT_EQ(CriarTransacao(*canal, t), TkoDesfecho::dsIncerta) << c.Nome;
        EXPECT_FALSE(canal->Motivo.empty()) << c.Nome;
        // Stored before the request, with the txid the PSP made the charge on, and offered to nobody yet.
        auto linhas = Linhas();
        ASSERT_EQ(linhas->RecordCount(), 1) << c.Nome;
        EXPECT_EQ(linhas->FieldByName("status").AsInteger(), kStatusNaoConfirmado) << c.Nome;
        EXPECT_EQ(linhas->FieldByName("copiaecola").AsString(), "") << c.Nome;
        ASSERT_EQ(FSimulador->Cobrancas().size(), 1u) << c.Nome;
        EXPECT_EQ(FSimulador->Cobrancas()[0]["txid"], t.TxID) << c.Nome;
        EXPECT_EQ(t.TxID.size(), 32u) << c.Nome;

        // The operator's retry looks the txid up and adopts the charge.
        EXPECT_EQ(RetomarTransacao(*canal, t, true), TkoDesfecho::dsCriada) << c.Nome << ": " << canal->Motivo;
        ConferirUmaCobranca(c.Nome);
        // A second retry finds nothing left to do.
        EXPECT_EQ(RetomarTransacao(*canal, t, true), TkoDesfecho::dsCriada) << c.Nome;
        ConferirUmaCobranca(c.Nome);
    }
}

TEST_F(TCriacaoTeste, ARequestThatNeverReachedThePSPIsSentAgainOnTheSameTxid)
{
    Iniciar("ITAU");
    teste::TRespostaForcada falha;
    falha.Derrubar = true;
    falha.Caminho = "/cob";
    FSimulador->ResponderProxima(falha);
    auto canal = Canal();
    TkoTransacao t = Nova(990);
    ASSERT_EQ(CriarTransacao(*canal, t), TkoDesfecho::dsIncerta);
    EXPECT_TRUE(FSimulador->Cobrancas().empty());
    // A look-up alone says the PSP has no such charge; the row stays for the retry.
    EXPECT_EQ(RetomarTransacao(*canal, t, false), TkoDesfecho::dsRecusada);
    EXPECT_EQ(Linhas()->FieldByName("status").AsInteger(), kStatusNaoConfirmado);

    EXPECT_EQ(RetomarTransacao(*canal, t, true), TkoDesfecho::dsCriada) << canal->Motivo;
    const auto puts = Requisicoes("PUT", "/cob");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].Caminho, puts[1].Caminho);
    EXPECT_TRUE(puts[1].Caminho.ends_with("/cob/" + t.TxID)) << puts[1].Caminho;
    ASSERT_EQ(FSimulador->Cobrancas().size(), 1u);
    EXPECT_EQ(Linhas()->FieldByName("status").AsInteger(), kStatusPendente);
}

TEST_F(TCriacaoTeste, ARefusalIsStoredAsFailedAtOnce)
{
    Iniciar("SANTAN");
    teste::TRespostaForcada recusa;
    recusa.Status = 400;
    recusa.Corpo = R"({"title":"Cobrança inválida","status":400,"detail":"chave desconhecida"})";
    recusa.Caminho = "/cob";
    FSimulador->ResponderProxima(recusa);
    auto canal = Canal();
    TkoTransacao t = Nova(100);
    EXPECT_EQ(CriarTransacao(*canal, t), TkoDesfecho::dsRecusada);
    EXPECT_NE(canal->Motivo.find("chave desconhecida"), std::string::npos) << canal->Motivo;
    EXPECT_TRUE(FSimulador->Cobrancas().empty());
    auto linhas = Linhas();
    ASSERT_EQ(linhas->RecordCount(), 1);
    EXPECT_EQ(linhas->FieldByName("status").AsInteger(), kStatusFalhou);
}

TEST_F(TCriacaoTeste, AnAnswerOfTokenRefusedOrTxidUsedAfterThePSPMadeTheChargeIsSettledByLookUp)
{
    // The PSP makes the charge and then answers so: a token that expired in the middle of the request, or a
    // txid taken by a try of ours that did land.
    const struct
    {
        const char* PSP;
        int Status;
    } casos[] = {{"SICRED", 401}, {"ITAU", 401}, {"SICRED", 400}, {"PAGSEG", 400}};
    for (const auto& c : casos) {
        const std::string nome = std::string(c.PSP) + " " + std::to_string(c.Status);
        Iniciar(c.PSP);
        Limpar();
        teste::TRespostaForcada resposta;
        resposta.Status = c.Status;
        resposta.Caminho = "/cob/";
        FSimulador->ResponderProxima(resposta);
        auto canal = Canal();
        TkoTransacao t = Nova(1999);
        EXPECT_EQ(CriarTransacao(*canal, t), TkoDesfecho::dsCriada) << nome << ": " << canal->Motivo;
        ConferirUmaCobranca(nome);
    }
}

TEST_F(TCriacaoTeste, AChargeWhoseLocationCannotFormABRCodeIsCancelledAndMarkedFailedWithItsTxid)
{
    const char* mensagem = "O banco criou a cobrança, mas o endereço do QR que devolveu não cabe no padrão BR Code";
    const struct
    {
        const char* PSP;
        bool RespostaPerdida; // the create's answer is lost: the look-up finds the charge
    } casos[] = {{"BB", false}, {"SICRED", false}, {"SICRED", true}};
    for (const auto& c : casos) {
        const std::string nome = std::string(c.PSP) + (c.RespostaPerdida ? " pela consulta" : "");
        Iniciar(c.PSP);
        Limpar();
        FSimulador->DefinirTamanhoLocation(78);
        auto canal = Canal();
        TkoTransacao t = Nova(1500);
        if (c.RespostaPerdida) {
            teste::TRespostaForcada perdida;
            perdida.Derrubar = true;
            perdida.DepoisDeProcessar = true;
            perdida.Caminho = "/cob/";
            FSimulador->ResponderProxima(perdida);
            ASSERT_EQ(CriarTransacao(*canal, t), TkoDesfecho::dsIncerta) << nome;
            EXPECT_EQ(RetomarTransacao(*canal, t, false), TkoDesfecho::dsRecusada) << nome;
        }
        else {
            EXPECT_EQ(CriarTransacao(*canal, t), TkoDesfecho::dsRecusada) << nome;
        }
        EXPECT_EQ(canal->Motivo.rfind(mensagem, 0), 0u) << nome << ": " << canal->Motivo;
        EXPECT_NE(canal->Motivo.find("cancelada no banco"), std::string::npos) << nome << ": " << canal->Motivo;
        const auto cobrancas = FSimulador->Cobrancas();
        ASSERT_EQ(cobrancas.size(), 1u) << nome;
        EXPECT_EQ(cobrancas[0]["status"], "REMOVIDA_PELO_USUARIO_RECEBEDOR") << nome;
        auto linhas = Linhas();
        ASSERT_EQ(linhas->RecordCount(), 1) << nome;
        EXPECT_EQ(linhas->FieldByName("status").AsInteger(), kStatusFalhou) << nome;
        EXPECT_EQ(linhas->FieldByName("txid").AsString(), cobrancas[0]["txid"].get<std::string>()) << nome;
        EXPECT_EQ(Criacoes(), 1) << nome;
    }
    // One character less fits: the charge is made and shown.
    Limpar();
    FSimulador->DefinirTamanhoLocation(77);
    auto canal = Canal();
    TkoTransacao t = Nova(1500);
    ASSERT_EQ(CriarTransacao(*canal, t), TkoDesfecho::dsCriada) << canal->Motivo;
    ConferirUmaCobranca("77 caracteres");
}

TEST_F(TCriacaoTeste, BancoDoBrasilChoosesTheTxidSoAnUnansweredCreateIsMarkedFailed)
{
    Iniciar("BB");
    teste::TRespostaForcada falha;
    falha.Status = 500;
    falha.Caminho = "/cob";
    FSimulador->ResponderProxima(falha);
    auto canal = Canal();
    TkoTransacao t = Nova(100);
    EXPECT_EQ(CriarTransacao(*canal, t), TkoDesfecho::dsRecusada);
    EXPECT_NE(canal->Motivo.find("não há como conferir"), std::string::npos) << canal->Motivo;
    auto linhas = Linhas();
    ASSERT_EQ(linhas->RecordCount(), 1);
    EXPECT_EQ(linhas->FieldByName("status").AsInteger(), kStatusFalhou);
    EXPECT_EQ(linhas->FieldByName("txid").AsString(), "");

    // Answered normally, the row takes the PSP's txid.
    Limpar();
    TkoTransacao ok = Nova(200);
    ASSERT_EQ(CriarTransacao(*canal, ok), TkoDesfecho::dsCriada) << canal->Motivo;
    ConferirUmaCobranca("BB");
}

TEST_F(TCriacaoTeste, TheMonitorMarksAnAttemptThePSPDoesNotKnowFailedOnlyAfterTheGrace)
{
    Iniciar("SICRED");
    GravarMeioSicredi();
    TkoTransacao t = Nova(100);
    t.TxID = "NUNCACHEGOU0123456789ABCDEFGH";
    t.DataExpiracao = t.DataHora.IncMinutos(10);
    t.Status = kStatusNaoConfirmado;
    TkoSQLite().GravarTransacao(t);
    {
        // Within the grace the request may still be on its way: pass after pass, the row waits.
        TkoTemposMonitor tempos = kRapido;
        tempos.CarenciaNaoConfirmada = 3600;
        TkoConsultaCobranca monitor(false, FabricaPixDin(), tempos);
        const auto fim = std::chrono::steady_clock::now() + 20s;
        while (Requisicoes("GET", "/cob/" + t.TxID).size() < 2 && std::chrono::steady_clock::now() < fim) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_GE(Requisicoes("GET", "/cob/" + t.TxID).size(), 2u);
    }
    EXPECT_EQ(Linhas()->FieldByName("status").AsInteger(), kStatusNaoConfirmado);
    {
        TkoTemposMonitor tempos = kRapido;
        tempos.CarenciaNaoConfirmada = 0;
        TkoConsultaCobranca monitor(false, FabricaPixDin(), tempos);
        const auto fim = std::chrono::steady_clock::now() + 20s;
        while (monitor.Qtde() < 1 && std::chrono::steady_clock::now() < fim) {
            std::this_thread::sleep_for(20ms);
        }
    }
    EXPECT_EQ(Linhas()->FieldByName("status").AsInteger(), kStatusFalhou);
    EXPECT_EQ(Criacoes(), 0);
}

TEST_F(TCriacaoTeste, AProgramKilledWhileWaitingForThePSPLosesNothingAndTheMonitorAdoptsTheCharge)
{
    Iniciar("SICRED");
    GravarMeioSicredi();
    teste::TRespostaForcada lenta;
    lenta.AtrasoMs = 60000;
    lenta.DepoisDeProcessar = true;
    lenta.Caminho = "/cob";
    FSimulador->ResponderProxima(lenta);

    char programa[] = TECORO_FILHO_CRIACAO;
    char valor[] = "4321";
    char* argumentos[] = {programa, valor, nullptr};
    pid_t filho = -1;
    ASSERT_EQ(posix_spawn(&filho, programa, nullptr, nullptr, argumentos, environ), 0);
    // The PSP has made the charge and the child waits for the answer: kill it there.
    const auto fim = std::chrono::steady_clock::now() + 60s;
    while (FSimulador->Cobrancas().empty() && std::chrono::steady_clock::now() < fim) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(kill(filho, SIGKILL), 0);
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << "o filho terminou antes: " << estado;
    ASSERT_EQ(FSimulador->Cobrancas().size(), 1u);
    ASSERT_EQ(Linhas()->FieldByName("status").AsInteger(), kStatusNaoConfirmado);

    {
        TkoConsultaCobranca monitor(false, FabricaPixDin(), kRapido);
        const auto limite = std::chrono::steady_clock::now() + 30s;
        while (monitor.Qtde() < 1 && std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(20ms);
        }
    }
    ConferirUmaCobranca("kill -9");
    EXPECT_EQ(Linhas()->FieldByName("valor").AsMoeda(), TkoMoeda::DeCentavos(4321));
}

TEST_F(TCriacaoTeste, DemonstrationChargesAreStoredFirstAndSettledByLookUpToo)
{
    demo::TOpcoesServico o;
    o.Porta = 0;
    o.Dados = FPasta.Arquivo("servico.sqlite");
    auto servico = std::make_unique<teste::TServicoDemoTeste>(o);
    teste::ConfigurarDemo(FPasta.Caminho().string(), "http://127.0.0.1:1");
    auto canal = CanalDemonstracao(&FMeio);

    // The service cannot be reached: the attempt stays not confirmed, with its txid.
    TkoTransacao t = Nova(1234);
    ASSERT_EQ(CriarTransacao(*canal, t), TkoDesfecho::dsIncerta);
    EXPECT_EQ(Linhas()->FieldByName("status").AsInteger(), kStatusNaoConfirmado);

    // Registered meanwhile (its answer lost): the retry adopts it without registering it twice.
    teste::ConfigurarDemo(FPasta.Caminho().string(), servico->Url());
    TkoTecoroCobrancaDemo registro;
    registro.TxID = t.TxID;
    registro.Valor = t.Valor;
    ASSERT_TRUE(registro.CriarCobranca());
    EXPECT_EQ(RetomarTransacao(*canal, t, true), TkoDesfecho::dsCriada) << canal->Motivo;
    auto linhas = Linhas();
    EXPECT_EQ(linhas->FieldByName("status").AsInteger(), kStatusPendente);
    EXPECT_EQ(linhas->FieldByName("copiaecola").AsString(), EnderecoPaginaDemonstracao(t.TxID, t.Valor, "mesa 7"));

    // Never registered: the retry registers it on the same txid.
    TkoTransacao outra = Nova(500);
    teste::ConfigurarDemo(FPasta.Caminho().string(), "http://127.0.0.1:1");
    ASSERT_EQ(CriarTransacao(*canal, outra), TkoDesfecho::dsIncerta);
    teste::ConfigurarDemo(FPasta.Caminho().string(), servico->Url());
    EXPECT_EQ(RetomarTransacao(*canal, outra, false), TkoDesfecho::dsRecusada);
    EXPECT_EQ(RetomarTransacao(*canal, outra, true), TkoDesfecho::dsCriada) << canal->Motivo;
    TkoTecoroCobrancaDemo consulta;
    consulta.TxID = outra.TxID;
    EXPECT_TRUE(consulta.Registrada());
}

} // namespace
} // namespace tecoro
