#include "pix/TPIXCob.h"
#include "pix/TPixExcecoes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tecoro {
namespace {

std::string LerDado(const std::string& nome)
{
    std::ifstream f(std::string(TECORO_SOURCE_DIR) + "/tests/pix/dados/" + nome);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

const char* const kChave = "123e4567-e89b-12d3-a456-426614174000";

TEST(TPIXCobSolicitada, CorpoDaCriacaoComESemComentario)
{
    TPIXCobSolicitada cob;
    cob.valor.original = TkoMoeda::DeCentavos(2550);
    cob.calendario.expiracao = 900;
    cob.SetChave(kChave);
    EXPECT_EQ(
        cob.AsJSON(),
        R"({"calendario":{"expiracao":900},"valor":{"original":"25.50"},"chave":"123e4567-e89b-12d3-a456-426614174000"})");
    auto& info = cob.infoAdicionais.New();
    info.SetNome("comentario");
    info.SetValor("Mesa 12");
    EXPECT_EQ(cob.AsJSON(), R"({"calendario":{"expiracao":900},"valor":{"original":"25.50"},)"
                            R"("chave":"123e4567-e89b-12d3-a456-426614174000",)"
                            R"("infoAdicionais":[{"nome":"comentario","valor":"Mesa 12"}]})");
}

TEST(TPIXCobSolicitada, RegrasDeOmissao)
{
    TPIXCobSolicitada cob;
    EXPECT_TRUE(cob.IsEmpty());
    EXPECT_EQ(cob.AsJSON(), "{}");
    cob.valor.modalidadeAlteracao = true; // alone it does not make "valor" worth writing
    EXPECT_EQ(cob.AsJSON(), "{}");
    cob.valor.original = TkoMoeda::DeReais(10);
    EXPECT_EQ(cob.AsJSON(), R"({"valor":{"original":"10.00","modalidadeAlteracao":1}})");
    cob.valor.modalidadeAlteracao = false;
    EXPECT_EQ(cob.AsJSON(), R"({"valor":{"original":"10.00"}})");
    cob.valor.original = TkoMoeda::DeDecimosMilesimos(-15000);
    EXPECT_EQ(cob.AsJSON(), R"({"valor":{"original":"-1.50"}})");
    cob.valor.original = TkoMoeda();
    cob.devedor.SetNome(" ");
    EXPECT_EQ(cob.AsJSON(), R"({"devedor":{"nome":" "}})"); // blanks are content
}

TEST(TPIXCobRevisada, CorpoDoCancelamento)
{
    TPIXCobRevisada rev;
    rev.status = TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR;
    EXPECT_EQ(rev.AsJSON(), R"({"status":"REMOVIDA_PELO_USUARIO_RECEBEDOR"})");
}

TEST(TPIXRetirada, SaqueOuTrocoNuncaAmbos)
{
    TPIXCobValor valor;
    valor.original = TkoMoeda::DeReais(10);
    valor.retirada.troco.modalidadeAgente = TPIXModalidadeAgente::maAGTEC;
    valor.retirada.troco.valor = TkoMoeda();
    EXPECT_EQ(
        valor.AsJSON(),
        R"({"valor":{"original":"10.00","retirada":{"troco":{"valor":"0.00","modalidadeAlteracao":0,"modalidadeAgente":"AGTEC"}}}})");
    valor.retirada.saque.modalidadeAgente = TPIXModalidadeAgente::maAGPSS;
    valor.retirada.saque.SetPrestadorDoServicoDeSaque(42);
    EXPECT_EQ(
        valor.AsJSON(),
        R"({"valor":{"original":"10.00","retirada":{"saque":{"modalidadeAlteracao":0,"modalidadeAgente":"AGPSS","prestadorDoServicoDeSaque":"00000042"}}}})");
    EXPECT_THROW(valor.retirada.saque.SetPrestadorDoServicoDeSaque(100000000), EPixException);
    EXPECT_EQ(valor.retirada.saque.prestadorDoServicoDeSaque(), 42);
}

// Answers of the API's own examples that hold only members this system writes back.
class TIdaEVolta : public ::testing::TestWithParam<const char*>
{
};

TEST_P(TIdaEVolta, LerEEscreverPreservaODocumento)
{
    const std::string original = LerDado(GetParam());
    const std::string nome = GetParam();
    std::string escrito;
    if (nome.starts_with("cob")) {
        TPIXCobCompleta cob;
        cob.AsJSON(original);
        escrito = cob.AsJSON();
    }
    else {
        TPIXProblema p;
        p.AsJSON(original);
        escrito = p.AsJSON();
    }
    EXPECT_EQ(nlohmann::json::parse(escrito), nlohmann::json::parse(original));
}

INSTANTIATE_TEST_SUITE_P(Exemplos, TIdaEVolta,
                         ::testing::Values("cobResponse1.json", "RequisicaoInvalidaCobExample1.json"));

TEST(TPIXCobCompleta, LeCobrancaPagaComDevolucao)
{
    TPIXCobCompleta cob;
    cob.AsJSON(LerDado("cobResponse2.json"));
    EXPECT_EQ(cob.status, TPIXStatusCobranca::stcCONCLUIDA);
    EXPECT_EQ(cob.txId(), "655dfdb1a4514b8fbb58254b958913fb");
    EXPECT_EQ(cob.revisao(), 1);
    EXPECT_EQ(cob.loc.id, 567);
    EXPECT_EQ(cob.devedor.cnpj(), "12345678000195");
    ASSERT_EQ(cob.pix.Count(), 1);
    const TPIX& pix = cob.pix[0];
    EXPECT_EQ(pix.endToEndId(), "E1234567820200909122120200808008");
    EXPECT_EQ(pix.infoPagador(), "0123456789");
    EXPECT_EQ(pix.valor, TkoMoeda::DeReais(110));
    EXPECT_EQ(pix.horario, TDataHora::Criar(2020, 9, 9, 20, 15, 0, 358));
    EXPECT_EQ(pix.horarioOffset, 0);
    ASSERT_EQ(pix.devolucoes.Count(), 1);
    EXPECT_EQ(pix.devolucoes[0].id(), "123ABC");
    EXPECT_EQ(pix.devolucoes[0].status, TPIXStatusDevolucao::stdEM_PROCESSAMENTO);
    EXPECT_EQ(pix.devolucoes[0].horario.solicitacao, TDataHora::Criar(2020, 9, 9, 20, 15, 0, 358));
    EXPECT_EQ(EscreverJson(LerJson(pix.devolucoes[0].AsJSON())["horario"]),
              R"({"solicitacao":"2020-09-09T20:15:00.358Z","liquidacao":""})");
    EXPECT_THROW(cob.pix[1], EPixException);
}

TEST(TPIXCobCompleta, LeSaqueETrocoDosExemplos)
{
    TPIXCobCompleta cob;
    cob.AsJSON(LerDado("cobResponse5.json"));
    const TPIXSaqueTroco& saque = cob.valor.retirada.saque;
    EXPECT_EQ(saque.valor, TkoMoeda::DeReais(5));
    EXPECT_EQ(saque.modalidadeAgente, TPIXModalidadeAgente::maAGPSS);
    EXPECT_EQ(saque.prestadorDoServicoDeSaque(), 12345678);
    EXPECT_TRUE(cob.valor.retirada.troco.IsEmpty());
    EXPECT_EQ(
        cob.valor.retirada.AsJSON(),
        R"({"retirada":{"saque":{"valor":"5.00","modalidadeAlteracao":0,"modalidadeAgente":"AGPSS","prestadorDoServicoDeSaque":"12345678"}}})");

    cob.AsJSON(LerDado("cobResponse7.json"));
    EXPECT_TRUE(cob.valor.retirada.saque.IsEmpty());
    EXPECT_EQ(cob.valor.retirada.troco.modalidadeAgente, TPIXModalidadeAgente::maAGTEC);
    EXPECT_TRUE(cob.valor.retirada.troco.modalidadeAlteracao);
    EXPECT_EQ(cob.valor.original, TkoMoeda::DeReais(10));
}

TEST(TPIXCobCompleta, ComponentesDoPagamentoLidosComTolerancia)
{
    TPIXCobCompleta cob;
    cob.AsJSON(R"({"pix":[{"endToEndId":"E1","valor":"1234.56","componentesValor":{"original":{"valor":"1.234,56"},)"
               R"("troco":{"valor":"2,5","modalidadeAgente":"agtot","prestadorDeServicoDeSaque":"00000007"}}}]})");
    const TPIXComponentesValor& c = cob.pix[0].componentesValor;
    EXPECT_EQ(c.original.valor, TkoMoeda::DeCentavos(123456));
    EXPECT_EQ(c.troco.valor, TkoMoeda::DeCentavos(250));
    EXPECT_EQ(c.troco.modalidadeAgente, TPIXModalidadeAgente::maAGTOT);
    EXPECT_EQ(c.troco.prestadorDoServicoDeSaque(), 7);
    EXPECT_TRUE(c.juros.IsEmpty());
}

TEST(TPIXCobGerada, LeituraGuardaSemAplicarRegras)
{
    TPIXCobGerada cob;
    cob.AsJSON(R"({"txid":"abcdefghij0123456789","status":" concluida ","revisao":"2","pixCopiaECola":"000201"})");
    EXPECT_EQ(cob.txId(), "abcdefghij0123456789");
    EXPECT_EQ(cob.status, TPIXStatusCobranca::stcCONCLUIDA);
    EXPECT_EQ(cob.revisao(), 2);
    EXPECT_TRUE(cob.loc.IsEmpty());
    try {
        TPIXCobGerada nova;
        nova.SetTxId(cob.txId());
        FAIL();
    }
    catch (const EPixException& e) {
        EXPECT_STREQ(e.what(), "Chave TxId inferior a 26 Caracteres");
    }
    cob.AsJSON(R"({"status":"DESCONHECIDO","loc":null,"devedor":null,"txid":null})");
    EXPECT_EQ(cob.status, TPIXStatusCobranca::stcNENHUM);
    EXPECT_EQ(cob.txId(), "");
    EXPECT_EQ(cob.AsJSON(), "{}");
    cob.location = "x";
    EXPECT_EQ(cob.AsJSON(), R"({"txid":"","revisao":0,"location":"x","status":""})");
}

TEST(TPIXProblema, TituloEStatusSemDetalhe)
{
    TPIXProblema p;
    p.AsJSON(R"({"title":"Cobrança não encontrada","status":404})");
    EXPECT_EQ(p.title, "Cobrança não encontrada");
    EXPECT_EQ(p.status, 404);
    EXPECT_EQ(p.detail, "");
    EXPECT_EQ(p.AsJSON(), R"({"type":"","title":"Cobrança não encontrada","status":404})");
}

TEST(TPIXSchema, EntradaRuimLevantaErroEDeixaRegistroLimpo)
{
    TPIXCobCompleta cob;
    cob.AsJSON(LerDado("cobResponse1.json"));
    EXPECT_THROW(cob.AsJSON(R"({"txid":"x",)"), EPixException);
    EXPECT_TRUE(cob.IsEmpty());
    const char* const ruins[] = {
        R"({"calendario":{"expiracao":"abc"}})",
        R"({"calendario":{"expiracao":1e12}})",
        R"({"valor":{"original":"25,50"}})",
        R"({"valor":{"original":true}})",
        R"({"calendario":{"criacao":"ontem"}})",
        R"({"txid":{"a":1}})",
        R"({"pix":[{"valor":[1]}]})",
    };
    for (const char* r : ruins) {
        EXPECT_THROW(cob.AsJSON(r), EPixException) << r;
    }
    cob.AsJSON(R"({"valor":{"original":25.5},"calendario":{"expiracao":"900"},"pix":{"x":1},"loc":5})");
    EXPECT_EQ(cob.valor.original, TkoMoeda::DeCentavos(2550));
    EXPECT_EQ(cob.calendario.expiracao, 900);
    EXPECT_EQ(cob.pix.Count(), 0);
    EXPECT_TRUE(cob.loc.IsEmpty());
}

TEST(TPIXInfoAdicionalArray, LimiteDeCinquentaItens)
{
    std::string corpo = R"({"infoAdicionais":[)";
    for (int i = 0; i < 51; ++i) {
        corpo += std::string(i ? "," : "") + R"({"nome":"n","valor":"v"})";
    }
    corpo += "]}";
    TPIXCobGerada cob;
    try {
        cob.AsJSON(corpo);
        FAIL();
    }
    catch (const EPixException& e) {
        EXPECT_STREQ(e.what(), "Limite de infoAdicionais atingido (50)");
    }
    TPIXCobSolicitada sol;
    for (int i = 0; i < 50; ++i) {
        sol.infoAdicionais.New();
    }
    EXPECT_THROW(sol.infoAdicionais.New(), EPixException);
    EXPECT_EQ(sol.infoAdicionais.Count(), 50);
}

TEST(Setters, RegrasDosCampos)
{
    TPIXCobSolicitada cob;
    cob.SetChave(kChave);
    try {
        cob.SetChave("xyz");
        FAIL();
    }
    catch (const EPixException& e) {
        EXPECT_STREQ(e.what(), "Chave Inválida: xyz");
    }
    EXPECT_EQ(cob.chave(), kChave);
    cob.SetChave(" +5511987654321"); // stored as given
    EXPECT_EQ(cob.chave(), " +5511987654321");

    cob.SetSolicitacaoPagador(std::string(139, 'a') + "çç");
    EXPECT_EQ(cob.solicitacaoPagador(), std::string(139, 'a') + "ç");

    TPIXInfoAdicional& info = cob.infoAdicionais.New();
    info.SetNome("  " + std::string(60, 'n') + " ");
    EXPECT_EQ(info.nome(), std::string(50, 'n'));
    info.SetValor(std::string(250, 'v'));
    EXPECT_EQ(info.valor().size(), 200u);

    TPIXDevedor& d = cob.devedor;
    d.SetCpf("123.456.789-09");
    EXPECT_EQ(d.cpf(), "12345678909");
    EXPECT_THROW(d.SetCpf("123.456.789-00"), EPixException);
    EXPECT_EQ(d.cpf(), "12345678909");
    d.SetCnpj("12.345.678/0001-95");
    EXPECT_EQ(d.cnpj(), "12345678000195");
    d.SetCnpj("12.ABC.345/01DE-35");
    EXPECT_EQ(d.cnpj(), "12ABC34501DE35");
    EXPECT_THROW(d.SetCnpj("12.ABC.345/01DE-36"), EPixException);
    d.SetCep("1310-100");
    EXPECT_EQ(d.cep(), "01310100");
    d.SetCep("013101009");
    EXPECT_EQ(d.cep(), "01310100");
    d.SetUf(" sp ");
    EXPECT_EQ(d.uf(), "SP");
    EXPECT_THROW(d.SetUf("XX"), EPixException);
    d.SetEmail(" a@example.com ");
    EXPECT_EQ(d.email(), "a@example.com");
    EXPECT_THROW(d.SetEmail("a@"), EPixException);
    d.SetNome(std::string(210, 'x'));
    EXPECT_EQ(d.nome().size(), 200u);

    TPIXCobGerada g;
    g.SetRevisao(-3);
    EXPECT_EQ(g.revisao(), 0);
    EXPECT_THROW(g.loc.SetTxId("curto"), EPixException);

    TPIX pix;
    pix.SetTxid("***");
    EXPECT_EQ(pix.txid(), "");
    EXPECT_THROW(pix.SetTxid("abc"), EPixException);
    EXPECT_THROW(pix.SetEndToEndId("E123"), EPixException);
    TPIXDevolucao dev;
    dev.SetId("D1");
    EXPECT_THROW(dev.SetId("D-1"), EPixException);
    EXPECT_EQ(dev.id(), "D1");
}

TEST(TPIXSchema, AtribuicaoCopiaItensEMetodoAusenteLevanta)
{
    TPIXCobCompleta a;
    a.AsJSON(LerDado("cobResponse2.json"));
    TPIXCobCompleta b;
    b.AssignSchema(a);
    a.pix[0].SetInfoPagador("mudou");
    EXPECT_EQ(b.pix[0].infoPagador(), "0123456789");
    EXPECT_EQ(b.AsJSON(), [&] {
        TPIXCobCompleta c;
        c.AsJSON(LerDado("cobResponse2.json"));
        return c.AsJSON();
    }());
    TPIXArray lista;
    lista.Assign(b.pix);
    EXPECT_EQ(lista.Count(), 1);

    TPIXSchema base;
    try {
        base.Clear();
        FAIL();
    }
    catch (const EPixException& e) {
        EXPECT_STREQ(e.what(), "Método Clear não implementado para Classe TPIXSchema");
    }
    TPIXSchemaArray semClasse("x");
    EXPECT_THROW(semClasse.NewSchema(), EPixException);
}

} // namespace
} // namespace tecoro
