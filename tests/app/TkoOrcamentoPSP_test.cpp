// The monitor's request budget per PSP: the bookkeeping on its own, then the real monitor against the PSP
// simulator, which counts what it received.
#include "app/TkoConsultaCobranca.h"
#include "app/TkoOrcamentoPSP.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace tecoro {
namespace {

using namespace std::chrono_literals;
using R = TkoOrcamentoPSP::TRelogio;

TEST(TkoOrcamentoPSP, ATelaGastaPrimeiroEOMinutoCorre)
{
    TkoOrcamentoPSP o(10, 4);
    const R::time_point t0{};
    o.Gastar("SICRED", 5, t0);
    // Another check with a charge of this PSP on screen leaves the screen's 4 alone: 5 + 2 > 10 - 4.
    EXPECT_FALSE(o.Pode("SICRED", false, true, t0 + 1s));
    // Without a charge of this PSP on screen the whole budget is open; the screen's own check too.
    EXPECT_TRUE(o.Pode("SICRED", false, false, t0 + 1s));
    EXPECT_TRUE(o.Pode("SICRED", true, true, t0 + 1s));
    // Each PSP has a budget of its own.
    EXPECT_TRUE(o.Pode("SICOOB", false, true, t0 + 1s));
    o.Gastar("SICRED", 4, t0 + 10s);
    EXPECT_FALSE(o.Pode("SICRED", true, true, t0 + 20s)); // 9 + 2 > 10
    EXPECT_TRUE(o.Pode("SICRED", true, true, t0 + 20s, 1));
    // The first five leave the window a minute after they were made; it fits again only then.
    EXPECT_EQ(o.Livre("SICRED", true, true, t0 + 20s), t0 + 60s);
    EXPECT_FALSE(o.Pode("SICRED", true, true, t0 + 59s));
    EXPECT_TRUE(o.Pode("SICRED", true, true, t0 + 60s));
    EXPECT_EQ(o.Gastos("SICRED", t0 + 60s), 4);
    EXPECT_EQ(o.Gastos("SICRED", t0 + 70s), 0);
    EXPECT_EQ(o.Livre("SICRED", false, true, t0 + 70s), t0 + 70s);
}

TEST(TkoOrcamentoPSP, LimitesDaConfiguracao)
{
    struct TCaso
    {
        const char* ini; // [PSP] lines
        int porMinuto;
    };
    const TCaso casos[] = {
        {"", 60},
        {"RequisicoesPorMinuto=120", 120},
        {"RequisicoesPorMinuto=0", 60},
        {"RequisicoesPorMinuto=-5", 60},
        {"RequisicoesPorMinuto=30 por minuto", 60},
        {"RequisicoesPorMinuto=", 60},
    };
    for (const auto& c : casos) {
        teste::TPastaTemporaria pasta;
        pasta.Escrever("config.ini", std::string("[PSP]\r\n") + c.ini + "\r\n");
        EXPECT_EQ(TkoOrcamentoPSP::LerPorMinuto(), c.porMinuto) << c.ini;
    }
    // The screen's reserve is at most half the budget, and a budget below 1 is the default.
    EXPECT_EQ(TkoOrcamentoPSP(60, 40).Reserva(), 30);
    EXPECT_EQ(TkoOrcamentoPSP(100, 40).Reserva(), 40);
    EXPECT_EQ(TkoOrcamentoPSP(0, 40).PorMinuto(), 60);
}

// A Sicredi method "m" at the simulator, with the budget of requests a minute, and n pending charges made there
// (their txids, the oldest first).
std::vector<std::string> PendentesNoSimulador(teste::TPastaTemporaria& pasta, teste::TPKITeste& pki,
                                              teste::TSimuladorPSP& sim, int porMinuto, int n)
{
    std::ofstream(pasta.Arquivo("config.ini"))
        << "[PSP]\r\nArquivoCA=" << pki.ArquivoCA() << "\r\nSicredi=" << sim.URL()
        << "\r\nRequisicoesPorMinuto=" << porMinuto << "\r\n";
    auto tabela = TkoClients::CriaCliMeioPgto();
    tabela->Append();
    tabela->FieldByName("cod").SetAsString("m");
    tabela->FieldByName("descricao").SetAsString("Sicredi");
    tabela->FieldByName("convenio").SetAsString("SICRED");
    tabela->FieldByName("timeout").SetAsInteger(10);
    tabela->FieldByName("sicrediChavePIX").SetAsString("123e4567-e89b-42d3-a456-426614174000");
    tabela->FieldByName("sicrediClientID").SetAsString("cliente");
    tabela->FieldByName("sicrediClientSecret").SetAsString("segredo");
    tabela->FieldByName("sicrediArquivoChavePrivada").SetAsString(pki.ArquivoClienteChave());
    tabela->FieldByName("sicrediCertificado").SetAsString(pki.ArquivoClienteCertificado());
    tabela->Post();
    TkoSQLite().GravarMeioPgto(*tabela);
    TkoMeios meios;
    TkoSQLite().CarregarMeioPgto(meios, false);
    TkoMeioPgto& meio = *meios.GetCod("m");
    std::vector<std::string> txids;
    for (int i = 0; i < n; ++i) {
        auto& s = ServicoDoMeio(meio);
        s.Valor = TkoMoeda::DeCentavos(1000 + i);
        if (s.CriarCobranca() != TkoDesfecho::dsCriada) {
            ADD_FAILURE() << s.Motivo;
            return {};
        }
        TkoTransacao t;
        t.PK = "pk-" + s.TxID;
        t.CodMeio = meio.Cod;
        t.DataHora = Agora().IncMinutos(-30 + i);
        t.Valor = s.Valor;
        t.TxID = s.TxID;
        t.DataExpiracao = Agora().IncMinutos(30);
        t.Status = kStatusPendente;
        TkoSQLite().GravarTransacao(t);
        txids.push_back(s.TxID);
    }
    DescartarServicos();
    sim.LimparRequisicoes();
    return txids;
}

const TkoTemposMonitor kMonitorRapido{.Rodada = 20, .AposErro = 20, .SemPendentes = 20, .Prioritaria = 20};

// The real monitor, running far faster than at the counter, against a budget of 12 requests a minute: whatever
// the lanes want, the PSP never gets more than 12 in the minute, and the charge on screen gets the larger share.
TEST(TkoOrcamentoPSPMonitor, OMonitorNuncaPassaDoOrcamentoEATelaVemPrimeiro)
{
    teste::TPastaTemporaria pasta;
    teste::TPKITeste pki(pasta.Caminho());
    teste::TSimuladorPSP sim("SICRED", pki);
    sim.RecusarListagem(404); // one request per charge, so every check is seen
    const auto txids = PendentesNoSimulador(pasta, pki, sim, 12, 4);
    ASSERT_EQ(txids.size(), 4u);
    {
        TkoConsultaCobranca monitor(false, FabricaPixDin(), kMonitorRapido);
        monitor.DefinirNaTela("pk-" + txids[0]);
        std::this_thread::sleep_for(4s);
    }
    const auto recebidas = sim.Requisicoes();
    EXPECT_LE(recebidas.size(), 12u);
    EXPECT_GE(recebidas.size(), 8u); // the budget is used, not left idle
    int tela = 0, outras = 0;
    for (const auto& q : recebidas) {
        if (q.Metodo == "GET") {
            (q.Caminho.find(txids[0]) != std::string::npos ? tela : outras) += 1;
        }
    }
    // The other charges leave the screen's reserve (half of 12) alone; the token is one request of theirs or its.
    EXPECT_LE(outras, 6);
    EXPECT_GT(tela, outras);
}

// A listing that finds many charges paid would consult each: the ones past the budget wait for a later round,
// and are recorded then, never by going past it.
TEST(TkoOrcamentoPSPMonitor, UmaListagemComMuitasPagasNaoPassaDoOrcamento)
{
    teste::TPastaTemporaria pasta;
    teste::TPKITeste pki(pasta.Caminho());
    teste::TSimuladorPSP sim("SICRED", pki);
    const auto txids = PendentesNoSimulador(pasta, pki, sim, 6, 8);
    ASSERT_EQ(txids.size(), 8u);
    for (const auto& txid : txids) {
        sim.Pagar(txid);
    }
    sim.LimparRequisicoes();
    {
        TkoConsultaCobranca monitor(false, FabricaPixDin(), kMonitorRapido);
        std::this_thread::sleep_for(3s);
    }
    EXPECT_LE(sim.Requisicoes().size(), 6u);
    TkoTransacoes pagas;
    TkoSQLite().CarregarTransacoes(pagas, "where status=2");
    EXPECT_GE(pagas.GetCount(), 1); // the budget is spent on them, not left idle
    EXPECT_LT(pagas.GetCount(), 8);
}

} // namespace
} // namespace tecoro
