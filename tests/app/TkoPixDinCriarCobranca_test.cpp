/*
 * Tests the Pix charge service against the PSP simulator: creating, consulting and cancelling a
 * charge for each PSP, reading the payload, handling refusals and bad methods, the monitor
 * recording a payment and expiring a charge, and the choice of PSP environment. The fixture is
 * started with Iniciar for one convenio; Servico then builds a service, optionally for a given
 * txid. FSimulador records every request, which Requisicoes returns for a method and path; it can
 * also mark a charge paid or force its next response. The monitor reads the method and pending
 * transactions from the SQLite store, so the monitor test writes both there first. The environment
 * test points production and test hosts at two separate simulators and checks which one received
 * the charge.
 */
#include "TServicoPSPTeste.h"

#include "app/TkoConsultaCobranca.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "domain/TkoAmbiente.h"
#include "domain/TkoClients.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoTransacao.h"
#include "pix/TPSP.h"
#include "pix/TPixCD.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tecoro {
namespace {

using teste::kChave;
using teste::TPKITeste;
using teste::TServicoPSPTeste;
using teste::TSimuladorPSP;
using namespace std::chrono_literals;

TEST_P(TServicoPSPTeste, CreatesConsultsAndCancelsAtThePSP)
{
    Iniciar(GetParam());
    // Our own txid, offered to the PSP; whether the charge keeps it depends on the PSP.
    const std::string nosso = "TECORO0123456789ABCDEFGHIJKLMN";
    auto criar = Servico(nosso);
    ASSERT_EQ(criar->CriarCobranca(), TkoDesfecho::dsCriada) << criar->Motivo;
    ASSERT_FALSE(criar->TxID.empty());
    // Every PSP but Banco do Brasil creates with the idempotent PUT on our txid; Banco do Brasil's create carries
    // no txid and the charge gets the PSP's.
    const bool bb = std::string(GetParam()) == "BB";
    EXPECT_EQ(criar->TxID == nosso, !bb) << criar->TxID;
    EXPECT_FALSE(criar->CopiaECola.empty());
    EXPECT_EQ(criar->qrCode, criar->CopiaECola);

    // POST and PUT creations are gathered together, so a second creation by either verb breaks the
    // count of one.
    auto criacoes = Requisicoes("POST", "/cob");
    for (auto& r : Requisicoes("PUT", "/cob")) {
        criacoes.push_back(r);
    }
    ASSERT_EQ(criacoes.size(), 1u);
    EXPECT_EQ(criacoes[0].Metodo, "PUT");
    EXPECT_EQ(criacoes[0].Caminho.ends_with("/cob/" + nosso), !bb) << criacoes[0].Caminho;
    const auto corpo = nlohmann::json::parse(criacoes[0].Corpo);
    // The expiration is in seconds, and the value is a decimal string with two places.
    EXPECT_EQ(corpo["calendario"]["expiracao"], 300);
    EXPECT_EQ(corpo["chave"], kChave);
    EXPECT_EQ(corpo["valor"]["original"], "12.34");
    ASSERT_EQ(corpo["infoAdicionais"].size(), 1u);
    EXPECT_EQ(corpo["infoAdicionais"][0]["nome"], "comentario");
    EXPECT_EQ(corpo["infoAdicionais"][0]["valor"], "Cafe com c");
    // Only Banco do Brasil's request arrives without a client certificate.
    EXPECT_EQ(criacoes[0].CertificadoCliente, std::string(GetParam()) != "BB");

    // The payer's message given to Pagar must come back from the consult as InfoPagador.
    FSimulador->Pagar(criar->TxID, "obrigado");
    auto consultar = Servico(criar->TxID);
    EXPECT_EQ(consultar->ConsultarCobranca(), TPIXStatusCobranca::stcCONCLUIDA);
    EXPECT_FALSE(consultar->E2E.empty());
    EXPECT_EQ(consultar->InfoPagador, "obrigado");
    // A concluded charge is not revised.
    EXPECT_FALSE(Servico(criar->TxID)->CancelarCobranca());
    // The refused cancel never reaches the PSP: no PATCH on /cob is recorded.
    EXPECT_TRUE(Requisicoes("PATCH", "/cob").empty());

    auto outra = Servico();
    ASSERT_EQ(outra->CriarCobranca(), TkoDesfecho::dsCriada);
    EXPECT_FALSE(outra->TxID.empty());
    // A charge that is still active can be cancelled, and the simulator then shows it removed by
    // the receiver.
    EXPECT_TRUE(Servico(outra->TxID)->CancelarCobranca());
    EXPECT_EQ(FSimulador->Cobranca(outra->TxID)["status"], "REMOVIDA_PELO_USUARIO_RECEBEDOR");
}

// Each of these six convenios runs the whole create, consult and cancel test.
INSTANTIATE_TEST_SUITE_P(PSPs, TServicoPSPTeste, testing::Values("BB", "ITAU", "SANTAN", "SICRED", "SICOOB", "PAGSEG"));

class TServicoPixTeste : public TServicoPSPTeste
{
};

TEST_F(TServicoPixTeste, PayloadIsTrimmedOrBuiltFromTheLocation)
{
    Iniciar("SICRED");
    const struct
    {
        const char* Nome;
        std::string Corpo;
        std::string Esperado; // empty: a BR Code for the location
    } casos[] = {
        {"com espaços", R"({"txid":"abcdefghijklmnopqrstuvwxyz1","pixCopiaECola":"  0002012699  "})", "0002012699"},
        {"sem payload", R"({"txid":"abcdefghijklmnopqrstuvwxyz2","location":"pix.exemplo.com/qr/v2/9d36b84f"})", ""},
    };
    for (const auto& c : casos) {
        // The forced 201 on /cob replaces the simulator's own reply, so the service parses exactly
        // this body.
        teste::TRespostaForcada r;
        r.Status = 201;
        r.Corpo = c.Corpo;
        r.Caminho = "/cob";
        FSimulador->ResponderProxima(r);
        auto s = Servico();
        ASSERT_EQ(s->CriarCobranca(), TkoDesfecho::dsCriada) << c.Nome;
        // An empty Esperado means the body had no pixCopiaECola, so the service builds a BR Code
        // from the location: it must begin with 000201 and carry the location.
        if (c.Esperado.empty()) {
            EXPECT_EQ(s->qrCode.rfind("000201", 0), 0u) << c.Nome << ": " << s->qrCode;
            EXPECT_NE(s->qrCode.find("pix.exemplo.com/qr/v2/9d36b84f"), std::string::npos) << c.Nome;
        }
        else {
            EXPECT_EQ(s->qrCode, c.Esperado) << c.Nome;
        }
        EXPECT_EQ(s->CopiaECola, s->qrCode) << c.Nome;
    }
}

TEST_F(TServicoPixTeste, RefusalsAndBadMethods)
{
    Iniciar("SICOOB");
    // Any warning raised during the test is captured here, so the test can check that none was
    // shown.
    teste::TAvisosGravados avisos;
    teste::TRespostaForcada r;
    r.Status = 400;
    r.Corpo = R"({"title":"Cobrança inválida","status":400,"detail":"chave desconhecida"})";
    r.Caminho = "/cob";
    FSimulador->ResponderProxima(r);
    auto s = Servico();
    // A 400 gives dsRecusada, and the detail from the problem body reaches Motivo.
    EXPECT_EQ(s->CriarCobranca(), TkoDesfecho::dsRecusada);
    EXPECT_NE(s->Motivo.find("chave desconhecida"), std::string::npos) << s->Motivo;
    // The caller decides what the operator sees.
    EXPECT_TRUE(avisos.Avisos().empty());

    // A consult for a txid the simulator does not know throws ETecoro; its message starts with the
    // heading line and a CRLF.
    try {
        Servico("naoexiste0000000000000000001")->ConsultarCobranca();
        ADD_FAILURE() << "consulta de cobrança inexistente não falhou";
    }
    catch (const ETecoro& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao consultar cobrança\r\n", 0), 0u) << e.what();
    }

    const struct
    {
        bool SemMeio;
        std::string Convenio, Mensagem;
    } casos[] = {
        {true, "SICOOB", "Meio de pagamento não informado em TkoPixDinCriarCobranca"},
        {false, "XPTO", "Convenio não previsto"},
    };
    // FMeio is changed before Servico so that the new service uses the bad convenio. The first
    // case also clears MeioDePagamento.
    for (const auto& c : casos) {
        FMeio.Convenio = c.Convenio;
        auto ruim = Servico("abcdefghijklmnopqrstuvwxyz1");
        if (c.SemMeio) {
            ruim->MeioDePagamento = nullptr;
        }
        try {
            // Each bad case must throw with exactly its message; cancelling on the same service
            // then returns false instead of throwing.
            ruim->CriarCobranca();
            ADD_FAILURE() << c.Mensagem;
        }
        catch (const ETecoro& e) {
            EXPECT_EQ(std::string(e.what()), c.Mensagem);
        }
        EXPECT_FALSE(ruim->CancelarCobranca());
    }
}

TEST_F(TServicoPixTeste, MonitorRecordsThePaymentAndCancelsAnExpiredCharge)
{
    Iniciar("BB");
    teste::TRelogioFalso relogio(Agora());
    {
        // The monitor loads methods from the store, so the BB method is written under the code "m"
        // that the transactions use.
        TkoSQLite banco;
        auto meios = TkoClients::CriaCliMeioPgto();
        meios->Append();
        meios->FieldByName("cod").SetAsString("m");
        meios->FieldByName("descricao").SetAsString("BB");
        meios->FieldByName("convenio").SetAsString("BB");
        meios->FieldByName("bb_chavePIX").SetAsString(kChave);
        meios->FieldByName("bb_clientID").SetAsString("cliente");
        meios->FieldByName("bb_clientSecret").SetAsString("segredo");
        meios->FieldByName("timeout").SetAsInteger(10);
        meios->Post();
        banco.GravarMeioPgto(*meios);
    }
    std::vector<std::string> txids;
    // The charge expiring in 10 minutes stays open until it is paid. The one that expired a minute
    // ago should be cancelled at the PSP and marked expired.
    for (int minutos : {10, -1}) {
        auto s = Servico();
        ASSERT_EQ(s->CriarCobranca(), TkoDesfecho::dsCriada);
        TkoTransacao t;
        t.PK = "pk-" + s->TxID;
        t.CodMeio = "m";
        t.DataHora = Agora();
        t.Valor = s->Valor;
        t.TxID = s->TxID;
        t.DataExpiracao = Agora().IncMinutos(minutos);
        t.Status = kStatusPendente;
        TkoSQLite().GravarTransacao(t);
        txids.push_back(s->TxID);
    }
    FSimulador->Pagar(txids[0], "mesa 4");
    {
        // Rodada is cut to 5 and the other waits to 20, so both charges are handled well within
        // the test.
        TkoConsultaCobranca monitor(false, FabricaPixDin(), {5, 20, 20, 20, 1});
        const auto fim = std::chrono::steady_clock::now() + 20s;
        // The loop waits until Qtde reports 2 or 20 seconds pass. Leaving the block destroys the
        // monitor before the store is read.
        while (monitor.Qtde() < 2 && std::chrono::steady_clock::now() < fim) {
            std::this_thread::sleep_for(10ms);
        }
    }
    TkoTransacoes lista;
    TkoSQLite().CarregarTransacoes(lista, "");
    // The paid charge is received with the payer's "mesa 4". The expired one is expired locally
    // and removed at the PSP.
    EXPECT_EQ(lista.GetPK("pk-" + txids[0])->Status, kStatusRecebido);
    EXPECT_EQ(lista.GetPK("pk-" + txids[0])->infoPagador, "mesa 4");
    EXPECT_EQ(lista.GetPK("pk-" + txids[1])->Status, kStatusExpirado);
    EXPECT_EQ(FSimulador->Cobranca(txids[1])["status"], "REMOVIDA_PELO_USUARIO_RECEBEDOR");
}

} // namespace
} // namespace tecoro

namespace tecoro {
namespace {

TEST(AmbienteDoPix, CadaAmbienteDoMeioEscolheOAmbienteDoCliente)
{
    struct Caso
    {
        // The method's integer environment code, which is not checked against the known constants
        // before mapping.
        int Ambiente;
        std::string_view Convenio;
        TPixCDAmbiente Esperado;
    };
    // Homologation maps to ambTeste for BB and Itaú but to ambPreProducao for Santander, and
    // sandbox gives ambTeste.
    const Caso casos[] = {
        {kAmbienteProducao, kConvenioSicredi, TPixCDAmbiente::ambProducao},
        {kAmbienteProducao, kConvenioSantander, TPixCDAmbiente::ambProducao},
        {kAmbienteHomologacao, kConvenioBB, TPixCDAmbiente::ambTeste},
        {kAmbienteHomologacao, kConvenioItau, TPixCDAmbiente::ambTeste},
        {kAmbienteHomologacao, kConvenioSantander, TPixCDAmbiente::ambPreProducao},
        {kAmbienteSandbox, kConvenioSantander, TPixCDAmbiente::ambTeste},
        {9, kConvenioSantander, TPixCDAmbiente::ambProducao}, // an unknown code never leaves production silently
    };
    for (const auto& c : casos) {
        EXPECT_EQ(AmbienteDoPix(c.Ambiente, std::string(c.Convenio)), c.Esperado) << c.Ambiente << " " << c.Convenio;
    }
}

// A method in homologation talks to the PSP's test hosts only; the production hosts (another simulator) see nothing.
class TAmbienteHomologacaoTeste : public testing::TestWithParam<const char*>
{
};

INSTANTIATE_TEST_SUITE_P(PSP, TAmbienteHomologacaoTeste, testing::Values("BB", "SICRED", "SANTAN", "PAGSEG"));

TEST_P(TAmbienteHomologacaoTeste, CobrancaVaiAoHostDeHomologacao)
{
    const std::string convenio = GetParam();
    teste::TPastaTemporaria pasta;
    TPKITeste pki(pasta.Caminho());
    TSimuladorPSP::TOpcoes opcoes;
    // Santander's PFX is presented in production only.
    opcoes.CertificadoOpcional = convenio == "SANTAN";
    // Two simulators serve the same convenio: the first takes every production host in config.ini,
    // the second every homologation, pre-production or sandbox host.
    TSimuladorPSP producao(convenio, pki, opcoes);
    TSimuladorPSP homologacao(convenio, pki, opcoes);
    // PagSeguro's hosts are written as secure.localhost with each simulator's port, not with
    // URL().
    const auto secure = [](const TSimuladorPSP& s) { return "https://secure.localhost:" + std::to_string(s.Porta()); };
    std::ofstream(pasta.Arquivo("config.ini"))
        << "[PSP]\r\nArquivoCA=" << pki.ArquivoCA() << "\r\nBBOAuth=" << producao.URL()
        << "\r\nBBApi=" << producao.URL() << "\r\nBBOAuthHomologacao=" << homologacao.URL()
        << "\r\nBBApiHomologacao=" << homologacao.URL() << "\r\nSantander=" << producao.URL()
        << "\r\nSantanderPreProducao=" << homologacao.URL() << "\r\nSicredi=" << producao.URL()
        << "\r\nSicrediHomologacao=" << homologacao.URL() << "\r\nPagSeguro=" << secure(producao)
        << "\r\nPagSeguroSandbox=" << secure(homologacao) << "\r\n";
    TkoMeioPgto meio;
    meio.Cod = "m";
    meio.Convenio = convenio;
    meio.Ambiente = kAmbienteHomologacao;
    // The chained assignments fill the credentials of all four PSPs, so one method works whichever
    // convenio the parameter picks.
    meio.bb_ChavePIX = meio.PagSeguroChavePix = meio.SicrediChavePix = meio.SantanderChavePix = kChave;
    meio.bb_ClientID = meio.PagSeguroClientID = meio.SicrediClientID = meio.SantanderConsumerKey = "cliente";
    meio.bb_ClientSecret = meio.PagSeguroClientSecret = meio.SicrediClientSecret = meio.SantanderConsumerSecret =
        "segredo";
    meio.PagSeguroCertificado = meio.SicrediCertificado = pki.ArquivoClienteCertificado();
    meio.PagSeguroArquivoChavePrivada = meio.SicrediArquivoChavePrivada = pki.ArquivoClienteChave();
    meio.SantanderArquivoPFX = pki.ArquivoClientePFX();
    meio.SantanderSenhaPFX = TPKITeste::SenhaPFX();

    // The service is built straight from the in-memory method, not from the store.
    TkoPixDinCriarCobranca servico;
    servico.MeioDePagamento = &meio;
    servico.Valor = TkoMoeda::DeCentavos(990);
    ASSERT_EQ(servico.CriarCobranca(), TkoDesfecho::dsCriada) << servico.Motivo;
    EXPECT_EQ(homologacao.Cobranca(servico.TxID)["valor"]["original"], "9.90");
    // Production must have seen no request at all, token requests included.
    EXPECT_TRUE(producao.Requisicoes().empty());
    EXPECT_TRUE(producao.Cobrancas().empty());
    // The same kept client follows the method back to production.
    meio.Ambiente = kAmbienteProducao;
    // Reiniciar clears the service, so the method and value are set again; the second charge must
    // land on production.
    servico.Reiniciar();
    servico.MeioDePagamento = &meio;
    servico.Valor = TkoMoeda::DeCentavos(990);
    ASSERT_EQ(servico.CriarCobranca(), TkoDesfecho::dsCriada) << servico.Motivo;
    EXPECT_EQ(producao.Cobrancas().size(), 1u);
}

} // namespace
} // namespace tecoro
