#include "app/TkoConsultaCobranca.h"
#include "app/TkoPixDinCriarCobranca.h"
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
#include "support/pki/TSimuladorPSP.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tecoro {
namespace {

using teste::TPKITeste;
using teste::TSimuladorPSP;
using namespace std::chrono_literals;

const std::string kChave = "123e4567-e89b-42d3-a456-426614174000";

// One PSP behind the simulator, "config.ini" pointing its hosts at it, and a payment method for it.
class TServicoPSPTeste : public testing::TestWithParam<const char*>
{
protected:
    void Iniciar(const std::string& convenio)
    {
        FSimulador = std::make_unique<TSimuladorPSP>(convenio, FPKI);
        const std::string url = FSimulador->URL();
        const std::string secure = "https://secure.localhost:" + std::to_string(FSimulador->Porta());
        std::ofstream(FPasta.Arquivo("config.ini"))
            << "[PSP]\r\nArquivoCA=" << FPKI.ArquivoCA() << "\r\nBBOAuth=" << url << "\r\nBBApi=" << url
            << "\r\nItauToken=" << url << "\r\nItauApi=" << url << "\r\nSantander=" << url << "\r\nSicredi=" << url
            << "\r\nSicoobAuth=" << url << "\r\nSicoobApi=" << url << "\r\nPagSeguro=" << secure << "\r\n";
        FMeio.Cod = "m";
        FMeio.Descricao = convenio;
        FMeio.Convenio = convenio;
        FMeio.SetTimeOut(3);
        const std::string cert = FPKI.ArquivoClienteCertificado(), chave = FPKI.ArquivoClienteChave();
        FMeio.bb_ChavePIX = FMeio.PagSeguroChavePix = FMeio.SicrediChavePix = FMeio.SantanderChavePix =
            FMeio.SicoobChavePix = FMeio.ItauChavePix = kChave;
        FMeio.bb_ClientID = FMeio.PagSeguroClientID = FMeio.SicrediClientID = FMeio.SantanderConsumerKey =
            FMeio.SicoobClientID = FMeio.ItauClientID = "cliente";
        FMeio.bb_ClientSecret = FMeio.PagSeguroClientSecret = FMeio.SicrediClientSecret =
            FMeio.SantanderConsumerSecret = FMeio.ItauClientSecret = "segredo";
        FMeio.PagSeguroCertificado = FMeio.SicrediCertificado = FMeio.SicoobArquivoCertificado =
            FMeio.ItauArquivoCertificado = cert;
        FMeio.PagSeguroArquivoChavePrivada = FMeio.SicrediArquivoChavePrivada = FMeio.SicoobArquivoChavePrivada =
            FMeio.ItauArquivoChavePrivada = chave;
        FMeio.SantanderArquivoPFX = FPKI.ArquivoClientePFX();
        FMeio.SantanderSenhaPFX = TPKITeste::SenhaPFX();
    }
    std::unique_ptr<TkoPixDinCriarCobranca> Servico(const std::string& txid = "")
    {
        auto s = std::make_unique<TkoPixDinCriarCobranca>();
        s->MeioDePagamento = &FMeio;
        s->Recebedor_Nome = "Padaria Pão Quente";
        s->Recebedor_Cidade = "São Paulo";
        s->Valor = TkoMoeda::DeCentavos(1234);
        s->SetComentario("Café com ç");
        s->TxID = txid;
        return s;
    }
    std::vector<teste::TRequisicaoSimulador> Requisicoes(const std::string& metodo, const std::string& trecho)
    {
        std::vector<teste::TRequisicaoSimulador> r;
        for (auto& q : FSimulador->Requisicoes()) {
            if (q.Metodo == metodo && q.Caminho.find(trecho) != std::string::npos) {
                r.push_back(q);
            }
        }
        return r;
    }

    teste::TPastaTemporaria FPasta;
    TPKITeste FPKI{FPasta.Caminho()};
    std::unique_ptr<TSimuladorPSP> FSimulador;
    TkoMeioPgto FMeio;
};

TEST_P(TServicoPSPTeste, CreatesConsultsAndCancelsAtThePSP)
{
    Iniciar(GetParam());
    auto criar = Servico();
    ASSERT_TRUE(criar->CriarCobranca()) << criar->PixCD().PSP()->Http().ErroTransferencia;
    ASSERT_FALSE(criar->TxID.empty());
    EXPECT_FALSE(criar->CopiaECola.empty());
    EXPECT_EQ(criar->qrCode, criar->CopiaECola);

    auto criacoes = Requisicoes("POST", "/cob");
    for (auto& r : Requisicoes("PUT", "/cob")) {
        criacoes.push_back(r);
    }
    ASSERT_EQ(criacoes.size(), 1u);
    const auto corpo = nlohmann::json::parse(criacoes[0].Corpo);
    EXPECT_EQ(corpo["calendario"]["expiracao"], 300);
    EXPECT_EQ(corpo["chave"], kChave);
    EXPECT_EQ(corpo["valor"]["original"], "12.34");
    ASSERT_EQ(corpo["infoAdicionais"].size(), 1u);
    EXPECT_EQ(corpo["infoAdicionais"][0]["nome"], "comentario");
    EXPECT_EQ(corpo["infoAdicionais"][0]["valor"], "Cafe com c");
    EXPECT_EQ(criacoes[0].CertificadoCliente, std::string(GetParam()) != "BB");

    FSimulador->Pagar(criar->TxID, "obrigado");
    auto consultar = Servico(criar->TxID);
    EXPECT_EQ(consultar->ConsultarCobranca(), TPIXStatusCobranca::stcCONCLUIDA);
    EXPECT_FALSE(consultar->E2E.empty());
    EXPECT_EQ(consultar->InfoPagador, "obrigado");
    // A concluded charge is not revised.
    EXPECT_FALSE(Servico(criar->TxID)->CancelarCobranca());
    EXPECT_TRUE(Requisicoes("PATCH", "/cob").empty());

    auto outra = Servico();
    ASSERT_TRUE(outra->CriarCobranca());
    EXPECT_TRUE(Servico(outra->TxID)->CancelarCobranca());
    EXPECT_EQ(FSimulador->Cobranca(outra->TxID)["status"], "REMOVIDA_PELO_USUARIO_RECEBEDOR");
}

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
        teste::TRespostaForcada r;
        r.Status = 201;
        r.Corpo = c.Corpo;
        r.Caminho = "/cob";
        FSimulador->ResponderProxima(r);
        auto s = Servico();
        ASSERT_TRUE(s->CriarCobranca()) << c.Nome;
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
    teste::TAvisosGravados avisos;
    teste::TRespostaForcada r;
    r.Status = 400;
    r.Corpo = R"({"title":"Cobrança inválida","status":400,"detail":"chave desconhecida"})";
    r.Caminho = "/cob";
    FSimulador->ResponderProxima(r);
    auto s = Servico();
    EXPECT_FALSE(s->CriarCobranca());
    EXPECT_TRUE(s->TxID.empty());
    ASSERT_EQ(avisos.Avisos().size(), 1u);
    EXPECT_NE(avisos.Avisos()[0].Texto.find("chave desconhecida"), std::string::npos);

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
    for (const auto& c : casos) {
        FMeio.Convenio = c.Convenio;
        auto ruim = Servico("abcdefghijklmnopqrstuvwxyz1");
        if (c.SemMeio) {
            ruim->MeioDePagamento = nullptr;
        }
        try {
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
    for (int minutos : {10, -1}) {
        auto s = Servico();
        ASSERT_TRUE(s->CriarCobranca());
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
        TkoConsultaCobranca monitor(false, FabricaPixDin(), {5, 20, 20, 20, 1});
        const auto fim = std::chrono::steady_clock::now() + 20s;
        while (monitor.Qtde() < 2 && std::chrono::steady_clock::now() < fim) {
            std::this_thread::sleep_for(10ms);
        }
    }
    TkoTransacoes lista;
    TkoSQLite().CarregarTransacoes(lista, "");
    EXPECT_EQ(lista.GetPK("pk-" + txids[0])->Status, kStatusRecebido);
    EXPECT_EQ(lista.GetPK("pk-" + txids[0])->infoPagador, "mesa 4");
    EXPECT_EQ(lista.GetPK("pk-" + txids[1])->Status, kStatusExpirado);
    EXPECT_EQ(FSimulador->Cobranca(txids[1])["status"], "REMOVIDA_PELO_USUARIO_RECEBEDOR");
}

} // namespace
} // namespace tecoro
