// The charge monitor with its real charge service against PSP simulators: the priority lane, the round that resumes,
// the listing and its fallback, the pause a PSP asks for, a pause during a silent request and a charge concluded
// without its payments. Time that matters to the monitor is the fake clock's; the simulators are asked what they got.
#include "app/TkoConsultaCobranca.h"
#include "app/TkoCriacaoCobranca.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"
#include "support/TServidorPG.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace tecoro {
namespace {

using namespace std::chrono_literals;
using teste::TRespostaForcada;
using teste::TSimuladorPSP;

const std::string kChave = "123e4567-e89b-42d3-a456-426614174000";

// Today's local time: the simulators stamp charges with the real clock, and a listing asks for a period.
TDataHora AgoraReal()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return TDataHora::Criar(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

class TMonitorPSPTeste : public testing::Test
{
protected:
    ~TMonitorPSPTeste() override { DescartarServicos(); }

    // One simulator per PSP code, "config.ini" pointing those PSPs at them and a stored method ("m-" + code) each;
    // with servidor, the store is a new database on the test run's PostgreSQL server.
    void Iniciar(const std::vector<std::string>& psps, bool servidor = false)
    {
        std::ofstream ini(FPasta.Arquivo("config.ini"));
        // The monitor here runs many times faster than at the counter: the budget a minute grows to match.
        ini << "[PSP]\r\nArquivoCA=" << FPKI.ArquivoCA() << "\r\nRequisicoesPorMinuto=100000\r\n";
        auto tabela = TkoClients::CriaCliMeioPgto();
        const std::string cert = FPKI.ArquivoClienteCertificado(), chave = FPKI.ArquivoClienteChave();
        for (const auto& psp : psps) {
            auto& sim = FSim[psp] = std::make_unique<TSimuladorPSP>(psp, FPKI);
            const std::string prefixo = psp == "SICRED" ? "sicredi" : "sicoob";
            if (psp == "SICRED") {
                ini << "Sicredi=" << sim->URL() << "\r\n";
            }
            else {
                ini << "SicoobAuth=" << sim->URL() << "\r\nSicoobApi=" << sim->URL() << "\r\n";
            }
            tabela->Append();
            tabela->FieldByName("cod").SetAsString("m-" + psp);
            tabela->FieldByName("descricao").SetAsString(psp);
            tabela->FieldByName("convenio").SetAsString(psp);
            tabela->FieldByName("timeout").SetAsInteger(10);
            tabela->FieldByName(prefixo + "ChavePIX").SetAsString(kChave);
            tabela->FieldByName(prefixo + "ClientID").SetAsString("cliente");
            if (psp == "SICRED") {
                tabela->FieldByName("sicrediClientSecret").SetAsString("segredo");
                tabela->FieldByName("sicrediArquivoChavePrivada").SetAsString(chave);
                tabela->FieldByName("sicrediCertificado").SetAsString(cert);
            }
            else {
                tabela->FieldByName("sicoobArquivoChavePrivada").SetAsString(chave);
                tabela->FieldByName("sicoobArquivoCertificado").SetAsString(cert);
            }
            tabela->Post();
        }
        ini.close();
        if (servidor) {
            auto& pg = teste::TServidorPG::DoTeste();
            pg.ApontarConfig(pg.NovoBanco());
        }
        TkoSQLite().GravarMeioPgto(*tabela);
        TkoSQLite().CarregarMeioPgto(FMeios, false);
    }

    // A charge made at the PSP and stored pending, created minutosAtras minutes ago (by the fake clock).
    std::string Cobranca(const std::string& psp, int minutosAtras, int minutosParaExpirar = 30)
    {
        auto& s = ServicoDoMeio(*FMeios.GetCod("m-" + psp));
        s.Valor = TkoMoeda::DeCentavos(1234);
        EXPECT_EQ(s.CriarCobranca(), TkoDesfecho::dsCriada) << s.Motivo;
        TkoTransacao t;
        t.PK = "pk-" + s.TxID;
        t.CodMeio = "m-" + psp;
        t.DataHora = Agora().IncMinutos(-minutosAtras);
        t.Valor = TkoMoeda::DeCentavos(1234);
        t.Comentario = "teste";
        t.TxID = s.TxID;
        t.DataExpiracao = Agora().IncMinutos(minutosParaExpirar);
        t.Status = kStatusPendente;
        TkoSQLite().GravarTransacao(t);
        return s.TxID;
    }
    TkoTransacao Ler(const std::string& txid)
    {
        TkoTransacoes lista;
        const auto filtro = FiltroPorPK("pk-" + txid);
        TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
        return lista.GetCount() ? *lista.GetIndice(0) : TkoTransacao{};
    }
    // The txids of the consults of single charges the PSP received, in order.
    std::vector<std::string> Consultas(const std::string& psp)
    {
        std::vector<std::string> r;
        for (const auto& q : FSim[psp]->Requisicoes()) {
            const auto p = q.Caminho.find("/cob/");
            if (q.Metodo == "GET" && p != std::string::npos) {
                r.push_back(q.Caminho.substr(p + 5));
            }
        }
        return r;
    }
    int Listagens(const std::string& psp)
    {
        int n = 0;
        for (const auto& q : FSim[psp]->Requisicoes()) {
            n += q.Metodo == "GET" && q.Caminho.ends_with("/cob") ? 1 : 0;
        }
        return n;
    }
    int Requisicoes(const std::string& psp) { return static_cast<int>(FSim[psp]->Requisicoes().size()); }
    int Tokens(const std::string& psp)
    {
        int n = 0;
        for (const auto& q : FSim[psp]->Requisicoes()) {
            n += q.Metodo == "POST" && q.Caminho.ends_with("/oauth/token") ? 1 : 0;
        }
        return n;
    }
    std::string LerLog() { return FPasta.Ler("LogTecoroThread.txt"); }
    template <typename P> static bool Aguardar(P pronto, std::chrono::milliseconds limite = 20s)
    {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (!pronto()) {
            if (std::chrono::steady_clock::now() > fim) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    teste::TPastaTemporaria FPasta;
    teste::TRelogioFalso FRelogio{AgoraReal()};
    teste::TPKITeste FPKI{FPasta.Caminho()};
    std::map<std::string, std::unique_ptr<TSimuladorPSP>> FSim;
    TkoMeios FMeios;
    TkoTemposMonitor FTempos{.Rodada = 20, .AposErro = 20, .SemPendentes = 20, .EmEspera = 20, .Prioritaria = 20};
};

TEST_F(TMonitorPSPTeste, TheNewestChargeIsDetectedWhileTheOlderOnesWaitForTheirRound)
{
    Iniciar({"SICRED"});
    FSim["SICRED"]->RecusarListagem(404); // one request per charge, so the order shows
    std::vector<std::string> antigas;
    for (int i = 0; i < 4; ++i) {
        antigas.push_back(Cobranca("SICRED", 40 - i));
    }
    const std::string nova = Cobranca("SICRED", 0);
    FTempos.Rodada = 60000; // the round takes one step, then waits far longer than the test
    TkoConsultaCobranca monitor(false, FabricaPixDin(), FTempos);
    ASSERT_TRUE(Aguardar([&] { return Consultas("SICRED").size() >= 3; }));
    FSim["SICRED"]->Pagar(nova, "obrigado");
    ASSERT_TRUE(Aguardar([&] { return Ler(nova).Status == kStatusRecebido; }));
    EXPECT_EQ(Ler(nova).infoPagador, "obrigado");
    // Of the older charges only the first of the round was asked about.
    std::map<std::string, int> vezes;
    for (const auto& txid : Consultas("SICRED")) {
        ++vezes[txid];
    }
    EXPECT_EQ(vezes[antigas[0]], 1);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(vezes[antigas[i]], 0) << i;
    }
}

TEST_F(TMonitorPSPTeste, ThePriorityLaneFollowsTheChargeOnScreen)
{
    Iniciar({"SICRED"});
    FSim["SICRED"]->RecusarListagem(404);
    const std::string naTela = Cobranca("SICRED", 30);
    Cobranca("SICRED", 0); // newer, but not the one the customer is looking at
    FTempos.Rodada = 60000;
    TkoConsultaCobranca monitor(false, FabricaPixDin(), FTempos);
    monitor.DefinirNaTela("pk-" + naTela);
    FSim["SICRED"]->Pagar(naTela);
    ASSERT_TRUE(Aguardar([&] { return Ler(naTela).Status == kStatusRecebido; }));
}

TEST_F(TMonitorPSPTeste, TheRoundResumesWhereItStoppedAfterAPause)
{
    Iniciar({"SICRED"});
    FSim["SICRED"]->RecusarListagem(404);
    std::vector<std::string> ordem;
    for (int i = 0; i < 4; ++i) {
        ordem.push_back(Cobranca("SICRED", 40 - i)); // all older than the priority lane's window
    }
    TkoConsultaCobranca monitor(false, FabricaPixDin(), FTempos);
    ASSERT_TRUE(Aguardar([&] { return Consultas("SICRED").size() >= 2; }));
    ASSERT_TRUE(monitor.EntrarNaEspera());
    ASSERT_TRUE(Aguardar([&] { return monitor.EmEspera(); }));
    ASSERT_TRUE(monitor.SairdaDaEspera());
    ASSERT_TRUE(Aguardar([&] { return Consultas("SICRED").size() >= 6; }));
    // Repeats of one charge (a check cut short by the pause is done again) aside, the round goes on in order.
    std::vector<std::string> vistas;
    for (const auto& txid : Consultas("SICRED")) {
        if (vistas.empty() || vistas.back() != txid) {
            vistas.push_back(txid);
        }
    }
    ASSERT_GE(vistas.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(vistas.begin(), vistas.begin() + 4), ordem);
}

TEST_F(TMonitorPSPTeste, AWarmClientKeepsItsTokenUntilItsMethodIsSavedChanged)
{
    Iniciar({"SICRED"});
    std::vector<std::string> txids;
    for (int i = 0; i < 3; ++i) {
        txids.push_back(Cobranca("SICRED", 30 - i));
    }
    DescartarServicos();
    FSim["SICRED"]->LimparRequisicoes();
    TkoConsultaCobranca monitor(false, FabricaPixDin(), FTempos);
    // Many rounds over three charges, one token.
    ASSERT_TRUE(Aguardar([&] { return Listagens("SICRED") >= 6; }));
    EXPECT_EQ(Tokens("SICRED"), 1);

    // The operator saves new credentials: the next round asks for a token with them, once.
    auto tabela = TkoClients::CriaCliMeioPgto();
    TkoSQLite().CarregarMeioPgto(*tabela, false);
    tabela->Edit();
    tabela->FieldByName("sicrediClientSecret").SetAsString("segredo-novo");
    tabela->Post();
    TkoSQLite().GravarMeioPgto(*tabela);
    const int listagens = Listagens("SICRED");
    ASSERT_TRUE(Aguardar([&] { return Listagens("SICRED") >= listagens + 6; }));
    EXPECT_EQ(Tokens("SICRED"), 2);
    FSim["SICRED"]->Pagar(txids[2], "pago");
    ASSERT_TRUE(Aguardar([&] { return Ler(txids[2]).Status == kStatusRecebido; }));
}

TEST_F(TMonitorPSPTeste, OneListingCoversAPSPUnlessItDoesNotList)
{
    const struct
    {
        const char* Nome;
        int RecusaListagem; // status of the listing; 0: the PSP lists
    } casos[] = {{"lista", 0}, {"404", 404}, {"501", 501}, {"403", 403}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        DescartarServicos();
        FSim.clear();
        Iniciar({"SICRED"});
        FSim["SICRED"]->RecusarListagem(c.RecusaListagem);
        std::vector<std::string> txids;
        for (int i = 0; i < 3; ++i) {
            txids.push_back(Cobranca("SICRED", 30 - i));
        }
        FSim["SICRED"]->Pagar(txids[1], "pago");
        FSim["SICRED"]->LimparRequisicoes();
        {
            TkoConsultaCobranca monitor(false, FabricaPixDin(), FTempos);
            ASSERT_TRUE(Aguardar([&] { return Ler(txids[1]).Status == kStatusRecebido; }));
            // Two more rounds at least.
            ASSERT_TRUE(Aguardar(
                [&] { return c.RecusaListagem ? Consultas("SICRED").size() >= 7 : Listagens("SICRED") >= 3; }));
        }
        EXPECT_EQ(Ler(txids[1]).E2E.size(), 32u);
        EXPECT_EQ(Ler(txids[0]).Status, kStatusPendente);
        const auto consultas = Consultas("SICRED");
        if (c.RecusaListagem == 0) {
            // Only the concluded charge was asked about by itself, for its payments.
            EXPECT_EQ(consultas, std::vector<std::string>{txids[1]});
        }
        else {
            // Refused once, the listing is not asked for again: every charge is asked about by itself.
            EXPECT_EQ(Listagens("SICRED"), 1);
            EXPECT_NE(std::find(consultas.begin(), consultas.end(), txids[0]), consultas.end());
            EXPECT_NE(LerLog().find("SICRED não lista cobranças"), std::string::npos);
        }
    }
}

TEST_F(TMonitorPSPTeste, APSPThatAsksForAPauseIsLeftAloneWhileTheOthersGoOn)
{
    Iniciar({"SICRED", "SICOOB"});
    const std::string sicredi = Cobranca("SICRED", 30);
    const std::string sicoob = Cobranca("SICOOB", 29);
    TRespostaForcada cheio;
    cheio.Status = 429;
    cheio.Corpo = R"({"title":"Muitas requisições","status":429,"detail":"Tente mais tarde."})";
    cheio.RetryAfter = 120;
    cheio.Caminho = "/cob";
    FSim["SICRED"]->ResponderProxima(cheio);
    TkoConsultaCobranca monitor(false, FabricaPixDin(), FTempos);
    ASSERT_TRUE(Aguardar([&] {
        for (const auto& q : FSim["SICRED"]->Requisicoes()) {
            if (q.Status == 429) {
                return true;
            }
        }
        return false;
    }));
    const int sicrediAntes = Requisicoes("SICRED");
    const int sicoobAntes = Requisicoes("SICOOB");
    ASSERT_TRUE(Aguardar([&] { return Requisicoes("SICOOB") >= sicoobAntes + 4; }));
    EXPECT_EQ(Requisicoes("SICRED"), sicrediAntes);
    FRelogio.Avancar(119s);
    ASSERT_TRUE(Aguardar([&] { return Requisicoes("SICOOB") >= sicoobAntes + 8; }));
    EXPECT_EQ(Requisicoes("SICRED"), sicrediAntes);
    FRelogio.Avancar(2s);
    FSim["SICRED"]->Pagar(sicredi);
    EXPECT_TRUE(Aguardar([&] { return Ler(sicredi).Status == kStatusRecebido; }));
    EXPECT_EQ(Ler(sicoob).Status, kStatusPendente);
}

TEST_F(TMonitorPSPTeste, APauseIsHonouredDuringASilentRequest)
{
    Iniciar({"SICRED"});
    const std::string txid = Cobranca("SICRED", 0);
    TRespostaForcada silencio;
    silencio.AtrasoMs = 8000;
    silencio.Caminho = "/cob";
    FSim["SICRED"]->ResponderProxima(silencio);
    FSim["SICRED"]->LimparRequisicoes();
    TkoConsultaCobranca monitor(false, FabricaPixDin(), FTempos);
    // The silent one is under way (requests are listed as they arrive).
    ASSERT_TRUE(Aguardar([&] {
        for (const auto& q : FSim["SICRED"]->Requisicoes()) {
            if (q.Caminho.find("/cob") != std::string::npos) {
                return true;
            }
        }
        return false;
    }));
    ASSERT_TRUE(monitor.EntrarNaEspera());
    // What the window's AguardarMonitor waits for: it must come within a second, not after the PSP's answer.
    EXPECT_TRUE(Aguardar([&] { return monitor.EmEspera(); }, 1s));
    ASSERT_TRUE(monitor.SairdaDaEspera());
    FSim["SICRED"]->Pagar(txid);
    // The charge whose check was cut short is checked again.
    EXPECT_TRUE(Aguardar([&] { return Ler(txid).Status == kStatusRecebido; }));
}

TEST_F(TMonitorPSPTeste, AChargeConcludedWithoutPaymentsIsNeverRecordedAsExpired)
{
    const struct
    {
        const char* Nome;
        int SemPix;            // consults answered CONCLUIDA without the payment list
        std::string ValorPago; // the amount of the payment, when it comes
        int Status;
        bool ComE2E;
        const char* Linha;
    } casos[] = {
        {"a lista chega depois", 2, "10.00", kStatusRecebido, true,
         "  Valor recebido 10,00 difere do valor da cobrança 12,34"},
        {"a lista nunca chega", 1000, "", kStatusRecebido, false,
         "  Concluido sem lista de pagamentos: registrado como recebido sem identificador"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        DescartarServicos();
        FSim.clear();
        Iniciar({"SICRED"});
        const std::string txid = Cobranca("SICRED", 0);
        FSim["SICRED"]->Pagar(txid, "", c.ValorPago);
        TRespostaForcada semPix;
        semPix.Corpo = R"({"txid":")" + txid +
                       R"(","revisao":0,"status":"CONCLUIDA","valor":{"original":"12.34"},"chave":")" + kChave +
                       R"("})";
        semPix.Caminho = "/cob/" + txid;
        semPix.Vezes = c.SemPix;
        FSim["SICRED"]->ResponderProxima(semPix);
        FTempos.TentativasSemPix = 4;
        {
            TkoConsultaCobranca monitor(false, FabricaPixDin(), FTempos);
            ASSERT_TRUE(Aguardar([&] { return monitor.Qtde() == 1; }));
        }
        const TkoTransacao t = Ler(txid);
        EXPECT_EQ(t.Status, c.Status);
        EXPECT_EQ(t.E2E.size(), c.ComE2E ? 32u : 0u);
        const std::string log = LerLog();
        EXPECT_NE(log.find("  Concluido sem lista de pagamentos: nova consulta"), std::string::npos) << log;
        EXPECT_NE(log.find(c.Linha), std::string::npos) << log;
        EXPECT_EQ(log.find("  Removida"), std::string::npos) << log;
    }
}

// A create whose answer was lost after the PSP made it: stored "Não confirmado" with its txid.
TkoTransacao CriadaSemResposta(TkoMeioPgto* meio, const std::string& pk, TSimuladorPSP& sim)
{
    TRespostaForcada perdida;
    perdida.Derrubar = true;
    perdida.DepoisDeProcessar = true;
    perdida.Caminho = "/cob/";
    sim.ResponderProxima(perdida);
    auto canal = CanalPSP(meio, "Padaria", "Sao Paulo", 1500);
    TkoTransacao t;
    t.PK = pk;
    t.CodMeio = meio->Cod;
    t.DataHora = Agora();
    t.Valor = TkoMoeda::DeCentavos(990);
    t.Comentario = pk;
    EXPECT_EQ(CriarTransacao(*canal, t), TkoDesfecho::dsIncerta) << canal->Motivo;
    return t;
}

TkoTransacao LerPK(const std::string& pk)
{
    TkoTransacoes lista;
    const auto filtro = FiltroPorPK(pk);
    TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
    return lista.GetCount() ? *lista.GetIndice(0) : TkoTransacao{};
}

TEST_F(TMonitorPSPTeste, ACreateWhoseAnswerWasLostIsLookedUpAtOnceWhateverElseIsPending)
{
    Iniciar({"SICRED"});
    // Older pending charges of the same method, which one listing covers.
    const std::string antiga1 = Cobranca("SICRED", 30), antiga2 = Cobranca("SICRED", 29);
    const TkoTransacao t = CriadaSemResposta(FMeios.GetCod("m-SICRED"), "pk-perdida", *FSim["SICRED"]);
    ASSERT_EQ(LerPK(t.PK).Status, kStatusNaoConfirmado);
    ASSERT_EQ(FSim["SICRED"]->Cobranca(t.TxID)["status"], "ATIVA");

    TkoConsultaCobranca monitor(false, FabricaPixDin(), FTempos);
    ASSERT_TRUE(Aguardar([&] { return LerPK(t.PK).Status == kStatusPendente; }, 5s))
        << "a cobrança ficou sem confirmação atrás da listagem:\n"
        << LerLog();
    auto tabela = TkoClients::CriaCliTransacoes();
    const auto filtro = FiltroPorPK(t.PK);
    TkoSQLite().CarregarTransacoes(*tabela, filtro.Texto, filtro.Parametros);
    EXPECT_EQ(tabela->FieldByName("copiaecola").AsString(),
              FSim["SICRED"]->Cobranca(t.TxID)["pixCopiaECola"].get<std::string>());
    EXPECT_EQ(Ler(antiga1).Status, kStatusPendente);
    EXPECT_EQ(Ler(antiga2).Status, kStatusPendente);
}

TEST_F(TMonitorPSPTeste, ACreateMarkedFailedThatThePSPMadeLateIsCancelledThere)
{
    Iniciar({"SICRED"});
    auto& sim = *FSim["SICRED"];
    // The PSP takes the create only long after the counter stopped waiting for it.
    TRespostaForcada tarde;
    tarde.AtrasoMs = 6000;
    tarde.Caminho = "/cob/";
    sim.ResponderProxima(tarde);
    auto canal = CanalPSP(FMeios.GetCod("m-SICRED"), "Padaria", "Sao Paulo", 1500);
    TkoTransacao t;
    t.PK = "pk-tarde";
    t.CodMeio = "m-SICRED";
    t.DataHora = Agora();
    t.Valor = TkoMoeda::DeCentavos(500);
    ASSERT_EQ(CriarTransacao(*canal, t), TkoDesfecho::dsIncerta);

    TkoConsultaCobranca monitor(false, FabricaPixDin(), FTempos);
    // Past the grace, the PSP does not know the txid yet: the attempt is marked failed.
    FRelogio.Avancar(121s);
    ASSERT_TRUE(Aguardar([&] { return LerPK(t.PK).Status == kStatusFalhou; }, 4s)) << LerLog();
    ASSERT_TRUE(Aguardar([&] { return sim.Cobrancas().size() == 1; }));
    ASSERT_EQ(sim.Cobranca(t.TxID)["status"], "ATIVA");

    // Looked up once more later: active, so it is cancelled, and said in the log.
    FRelogio.Avancar(240s);
    EXPECT_TRUE(Aguardar([&] { return sim.Cobranca(t.TxID)["status"] == "REMOVIDA_PELO_USUARIO_RECEBEDOR"; }, 10s))
        << LerLog();
    EXPECT_TRUE(Aguardar([&] { return LerLog().find("Estava ativa no banco: cancelada") != std::string::npos; }))
        << LerLog();
    const TkoTransacao depois = LerPK(t.PK);
    EXPECT_EQ(depois.Status, kStatusFalhou);
    EXPECT_EQ(depois.TxID, t.TxID);
}

class TMonitorLento : public TMonitorPSPTeste, public testing::WithParamInterface<bool>
{
};

// Two monitors share the store (as two counters do); the PSP takes 1.5 s per consult and a lease lasts 1 s.
// The first monitor's pass over four paid charges then outlasts the leases it took at its start: the other one
// takes some of them over, and still the PSP never has two consults of one charge in flight.
TEST_P(TMonitorLento, ASlowPSPNeverSeesOneChargeConsultedByTwoMonitorsAtOnce)
{
    Iniciar({"SICRED"}, GetParam());
    GravarConfig(config::wReservaSegundos, "1");
    auto& sim = *FSim["SICRED"];
    std::vector<std::string> txids;
    for (int i = 0; i < 4; ++i) {
        txids.push_back(Cobranca("SICRED", 30 - i));
    }
    TRespostaForcada lenta;
    lenta.AtrasoMs = 1500;
    lenta.Caminho = "/cob/";
    lenta.Vezes = 1000000;
    sim.ResponderProxima(lenta);

    std::set<std::string> simultaneas;
    // Leases compare the clock: here it follows real time.
    auto ultimo = std::chrono::steady_clock::now();
    auto conferir = [&] {
        const auto agora = std::chrono::steady_clock::now();
        FRelogio.Avancar(std::chrono::duration_cast<std::chrono::milliseconds>(agora - ultimo));
        ultimo = agora;
        std::set<std::string> emCurso;
        for (const auto& r : sim.Requisicoes()) {
            // One charge's consult; two listings of the method at once ask about no charge.
            if (r.Metodo == "GET" && r.Status == 0 && r.Caminho.find("/cob/") != std::string::npos &&
                !emCurso.insert(r.Caminho).second) {
                simultaneas.insert(r.Caminho);
            }
        }
    };
    auto todasRecebidas = [&] {
        conferir();
        for (const auto& txid : txids) {
            if (Ler(txid).Status != kStatusRecebido) {
                return false;
            }
        }
        return true;
    };
    TkoConsultaCobranca primeiro(false, FabricaPixDin(), FTempos);
    ASSERT_TRUE(Aguardar([&] {
        conferir();
        return Listagens("SICRED") >= 2;
    }));
    for (const auto& txid : txids) {
        sim.Pagar(txid);
    }
    TkoConsultaCobranca segundo(false, FabricaPixDin(), FTempos);
    EXPECT_TRUE(Aguardar(todasRecebidas, 30s)) << LerLog();
    EXPECT_TRUE(simultaneas.empty()) << "consultada por dois monitores ao mesmo tempo: " << *simultaneas.begin() << "\n"
                                     << LerLog();
}

INSTANTIATE_TEST_SUITE_P(Motores, TMonitorLento, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "PostgreSQL" : "SQLite"; });

} // namespace
} // namespace tecoro
