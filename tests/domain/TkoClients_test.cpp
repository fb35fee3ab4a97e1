/*
 * Tests the table factories in TkoClients and the lookup wiring done by DefinirLookup. The
 * factories are checked for exact field lists, the rows they come seeded with and how fields cut
 * values to their size. A fixture then links a transaction table to a status table and a
 * payment-method table, and checks what the derived _int fields display, when they see changes in
 * the picker and what they keep once a picker table is destroyed.
 */
#include "domain/TkoClients.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"

#include <gtest/gtest.h>

namespace tecoro {
namespace {

// Renders a table's fields as name,type letter,size joined by semicolons, adding decimals only
// when above zero: valor,N,12,2 but operador,C,3.
std::string ListaDeCampos(const TkoTabela& t)
{
    std::string r;
    for (int i = 0; i < t.FieldCount(); ++i) {
        const TkoCampo& c = t.Field(i);
        r += (i > 0 ? ";" : "") + c.FieldName() + "," + c.LetraTipo() + "," + std::to_string(c.Size());
        if (c.Decimais() > 0) {
            r += "," + std::to_string(c.Decimais());
        }
    }
    return r;
}

TEST(TkoClients, ListasDeCamposExatas)
{
    struct TCaso
    {
        std::unique_ptr<TkoTabela> Tabela;
        const char* Lista;
    };
    // Every factory must return its table already active, with fields in exactly this order; the
    // second CriaCliTransacoes call passes an extra spec in the same format, and that field lands
    // after the standard ones.
    TCaso casos[] = {
        {TkoClients::CriaCliOperador(), "operador,C,3;senha,C,128"},
        {TkoClients::CriaCliStatus(), "codstatus,N,2;descricao,C,25"},
        {TkoClients::CriaCliTransacao(), "valor,N,12,2;mensagem,C,100"},
        {TkoClients::CriaCliTransacoes(),
         "pk,C,36;codmeio,C,36;codmeio_int,C,30;datahora,W,0;valor,N,12,2;comentario,C,100;txid,C,80;e2e,C,80;"
         "copiaecola,M,0;qrcode,M,0;infopagador,C,50;dataexpiracao,W,0;status,N,2;status_int,C,20;caixa,C,40;"
         "datapagamento,W,0;ambiente,N,1"},
        {TkoClients::CriaCliTransacoes(";data,D,8"),
         "pk,C,36;codmeio,C,36;codmeio_int,C,30;datahora,W,0;valor,N,12,2;comentario,C,100;txid,C,80;e2e,C,80;"
         "copiaecola,M,0;qrcode,M,0;infopagador,C,50;dataexpiracao,W,0;status,N,2;status_int,C,20;caixa,C,40;"
         "datapagamento,W,0;ambiente,N,1;data,D,8"},
        {TkoClients::CriaCliEmpresa(), "cnpj,C,14;nome,C,50;estado,C,2;estado_int,C,2;cidade,C,50;contato,C,80;"
                                       "fone1,C,20;fone2,C,20;fone3,C,20;cep,C,8;site,C,80"},
        {TkoClients::CriaCliConvenios(), "convenio,C,6;descricao,C,15"},
        {TkoClients::CriaCliEstados(), "estado,C,2"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ListaDeCampos(*c.Tabela), c.Lista);
        EXPECT_TRUE(c.Tabela->Active());
    }
    // The payment-method table is checked by spot fields only: 35 fields, the last at index 34,
    // and no rows.
    auto meios = TkoClients::CriaCliMeioPgto();
    EXPECT_EQ(meios->FieldCount(), 35);
    EXPECT_EQ(meios->FieldByName("configuracao").Tipo(), TTipoCampo::tcMemo);
    EXPECT_EQ(meios->FieldByName("santanderSenhaPFX").Size(), 64);
    EXPECT_EQ(meios->FieldByName("timeout").Tipo(), TTipoCampo::tcInteiro);
    EXPECT_EQ(meios->Field(34).FieldName(), "itauArquivoCertificado");
    EXPECT_EQ(meios->RecordCount(), 0);
}

TEST(TkoClients, TabelaDeStatusTemUmaLinhaPorStatus)
{
    auto t = TkoClients::CriaCliStatus();
    std::vector<std::pair<std::int64_t, std::string>> linhas;
    // Walks rows in stored order; the status table comes seeded with codes 1 to 7 in sequence.
    for (t->First(); !t->Eof(); t->Next()) {
        linhas.emplace_back(t->FieldByName("codstatus").AsInteger(), t->FieldByName("descricao").AsString());
    }
    EXPECT_EQ(linhas, (std::vector<std::pair<std::int64_t, std::string>>{{1, "Pendente"},
                                                                         {2, "Recebido"},
                                                                         {3, "Expirado"},
                                                                         {4, "Cancelado"},
                                                                         {5, "Não confirmado"},
                                                                         {6, "Falhou"},
                                                                         {7, "Contingência"}}));
    auto psp = TkoClients::CriaCliConvenios();
    // Six convenios with the expected code last, and one row per estado, 27 in all.
    ASSERT_EQ(psp->RecordCount(), 6);
    psp->Last();
    EXPECT_EQ(psp->FieldByName("convenio").AsString(), "ITAU");
    EXPECT_EQ(TkoClients::CriaCliEstados()->RecordCount(), 27);
}

// Memo fields keep 250 characters whole, while infopagador, sized C,50, keeps the first 50 of 60;
// the field is set as infoPagador and read back as infopagador, so FieldByName does not depend on
// letter case here.
TEST(TkoClients, PayloadInteiroNaTabelaEInfoPagadorCortado)
{
    TkoTransacao r;
    r.PK = NovoGuid();
    r.CopiaECola = std::string(250, 'x');
    r.qrCode = r.CopiaECola;
    r.infoPagador = std::string(60, 'p');
    auto t = TkoClients::CriaCliTransacoes();
    t->Append();
    t->FieldByName("pk").SetAsString(r.PK);
    t->FieldByName("copiaecola").SetAsString(r.CopiaECola);
    t->FieldByName("qrcode").SetAsString(r.qrCode);
    t->FieldByName("infoPagador").SetAsString(r.infoPagador);
    t->Post();
    EXPECT_EQ(t->FieldByName("copiaecola").AsString(), r.CopiaECola);
    EXPECT_EQ(t->FieldByName("qrcode").AsString(), r.qrCode);
    EXPECT_EQ(t->FieldByName("infopagador").AsString(), std::string(50, 'p'));
    // The source string is left at its full 250 characters; only the field cuts.
    EXPECT_EQ(r.CopiaECola.size(), 250U);

    auto psp = TkoClients::CriaCliConvenios();
    psp->Append();
    // convenio is C,6, so SICREDI is cut to SICRED.
    psp->FieldByName("convenio").SetAsString("SICREDI");
    EXPECT_EQ(psp->FieldByName("convenio").AsString(), "SICRED");
}

// Each test gets fresh tables; SetUp wires status to status_int with caching (true) and codmeio to
// codmeio_int without it (false), each showing the picker's descricao for the matching code.
class TkoLookupTeste : public ::testing::Test
{
protected:
    std::unique_ptr<TkoTabela> FStatus = TkoClients::CriaCliStatus();
    std::unique_ptr<TkoTabela> FMeios = TkoClients::CriaCliMeioPgto();
    std::unique_ptr<TkoTabela> FTransacoes = TkoClients::CriaCliTransacoes();

    void SetUp() override
    {
        DefinirLookup(*FTransacoes, *FStatus, "status", true, "descricao", "codstatus");
        DefinirLookup(*FTransacoes, *FMeios, "codmeio", false, "descricao", "cod");
    }
    // Meio and Transacao append and post one row each; Exibe reads the display text of the current
    // row, which after a post is the row just added.
    void Meio(const std::string& cod, const std::string& descricao)
    {
        FMeios->Append();
        FMeios->FieldByName("cod").SetAsString(cod);
        FMeios->FieldByName("descricao").SetAsString(descricao);
        FMeios->Post();
    }
    void Transacao(const std::string& codmeio, int status)
    {
        FTransacoes->Append();
        FTransacoes->FieldByName("codmeio").SetAsString(codmeio);
        FTransacoes->FieldByName("status").SetAsInteger(status);
        FTransacoes->Post();
    }
    std::string Exibe(const char* campo) { return FTransacoes->FieldByName(campo).DisplayText(); }
};

// Rows added: m1 (1), m9 (2), m2 (3). A code with no picker row shows empty and the field is null;
// lookup fields are read-only and setting one throws even in Edit. Locate on the derived text
// Pendente lands on the third row, so RecNo counts from 1.
TEST_F(TkoLookupTeste, MostraOResultadoDoPickerOuVazio)
{
    Meio("m1", "Caixa 1");
    Transacao("m1", kStatusRecebido);
    EXPECT_EQ(Exibe("status_int"), "Recebido");
    EXPECT_EQ(Exibe("codmeio_int"), "Caixa 1");
    // Neither status 9 nor m9 has a row in its picker table.
    Transacao("m9", 9);
    EXPECT_EQ(Exibe("status_int"), "");
    EXPECT_EQ(Exibe("codmeio_int"), "");
    EXPECT_TRUE(FTransacoes->FieldByName("codmeio_int").IsNull());
    EXPECT_TRUE(FTransacoes->FieldByName("status_int").ReadOnly());
    FTransacoes->Edit();
    EXPECT_THROW(FTransacoes->FieldByName("status_int").SetAsString("x"), std::logic_error);
    FTransacoes->Cancel();
    // Display text is cut to the display field's size (codmeio_int is C,30).
    Meio("m2", std::string(45, 'd'));
    Transacao("m2", kStatusPendente);
    EXPECT_EQ(Exibe("codmeio_int"), std::string(30, 'd'));
    EXPECT_EQ(FTransacoes->TextoEm(0, FTransacoes->FieldByName("status_int").Indice()), "Recebido");
    EXPECT_TRUE(FTransacoes->Locate("status_int", std::string("Pendente")));
    EXPECT_EQ(FTransacoes->RecNo(), 3);
}

// The uncached lookup sees a method added after the transaction; the cached one keeps Cancelado
// after its picker row becomes Anulado, until Close and Open rebuild the cache, and the
// transaction row survives the reopen.
TEST_F(TkoLookupTeste, SemCacheVeOPickerNaHoraComCacheSoAoReabrir)
{
    Transacao("m1", kStatusCancelado);
    EXPECT_EQ(Exibe("codmeio_int"), "");
    Meio("m1", "Pix loja");
    EXPECT_EQ(Exibe("codmeio_int"), "Pix loja");

    // Code 4 is Cancelado in the seeded status table.
    FStatus->Locate("codstatus", std::int64_t{4});
    FStatus->Edit();
    FStatus->FieldByName("descricao").SetAsString("Anulado");
    FStatus->Post();
    EXPECT_EQ(Exibe("status_int"), "Cancelado");
    FTransacoes->Close();
    FTransacoes->Open();
    EXPECT_EQ(FTransacoes->RecordCount(), 1);
    EXPECT_EQ(Exibe("status_int"), "Anulado");
}

// The observer is told when a picker's data changes, so views over the transactions can redraw
// derived text.
TEST_F(TkoLookupTeste, PickerAlteradoAvisaOsDependentesEPickerLiberadoDeixaVazio)
{
    struct TObs : TkoObservadorTabela
    {
        int Exibicoes = 0;
        void ExibicaoAlterada() override { ++Exibicoes; }
    } obs;
    FTransacoes->AdicionarObservador(&obs);
    Meio("m1", "Pix loja");
    EXPECT_GE(obs.Exibicoes, 1);
    Transacao("m1", kStatusPendente);
    EXPECT_EQ(Exibe("codmeio_int"), "Pix loja");
    // Destroying the uncached picker leaves its display empty.
    FMeios.reset();
    EXPECT_EQ(Exibe("codmeio_int"), "");
    FStatus.reset();
    EXPECT_EQ(Exibe("status_int"), "Pendente"); // cached values outlive the picker
    // Removed before obs goes out of scope, since FTransacoes lives until fixture teardown.
    FTransacoes->RemoverObservador(&obs);
}

// The first two calls name fields the wiring can't use and throw ETabela; the third links estado
// to estados, so estado_int follows estado, and a code missing from estados gives empty.
TEST(DefinirLookup, CamposDesconhecidosFalham)
{
    auto empresa = TkoClients::CriaCliEmpresa();
    auto estados = TkoClients::CriaCliEstados();
    EXPECT_THROW(DefinirLookup(*empresa, *estados, "cidade", true, "estado", "estado"), ETabela);
    EXPECT_THROW(DefinirLookup(*empresa, *estados, "estado", true, "uf", "estado"), ETabela);
    DefinirLookup(*empresa, *estados, "estado", true, "estado", "estado");
    EXPECT_TRUE(empresa->Active());
    empresa->Append();
    empresa->FieldByName("estado").SetAsString("SP");
    EXPECT_EQ(empresa->FieldByName("estado_int").AsString(), "SP");
    empresa->FieldByName("estado").SetAsString("XX");
    EXPECT_EQ(empresa->FieldByName("estado_int").AsString(), "");
}

} // namespace
} // namespace tecoro
