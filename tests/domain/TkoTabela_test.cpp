/*
 * TkoTabela is an in-memory dataset built by CriaTabela from a ';'-separated list of
 * comma-separated field definitions. A cursor moves with First, Next, Prior, Last and MoveTo and
 * reports Eof and Bof. Rows change through Append, Insert, Edit, Post, Cancel and Delete, with
 * typed reads and writes on TkoCampo. Observers hear about each row change in order. The fixture
 * gives every test a fresh table with text, integer and decimal fields. Linha adds one posted row,
 * and Nomes walks the table from the start.
 */
#include "domain/TkoClients.h"
#include "domain/TkoTabela.h"

#include <gtest/gtest.h>

namespace tecoro {
namespace {

// Records what a grid model would hear.
class TObservadorGravado : public TkoObservadorTabela
{
public:
    // Each event is kept as a short code with its row, in arrival order, so whole sequences can be
    // compared.
    std::vector<std::string> Eventos;
    void AntesDeInserirLinha(int l) override { Eventos.push_back("antes+" + std::to_string(l)); }
    void LinhaInserida(int l) override { Eventos.push_back("+" + std::to_string(l)); }
    void AntesDeRemoverLinha(int l) override { Eventos.push_back("antes-" + std::to_string(l)); }
    void LinhaRemovida(int l) override { Eventos.push_back("-" + std::to_string(l)); }
    void LinhaAlterada(int l) override { Eventos.push_back("~" + std::to_string(l)); }
    void CursorMovido(int l) override { Eventos.push_back(">" + std::to_string(l)); }
    void AntesDeReiniciar() override { Eventos.push_back("antes-reset"); }
    void TabelaReiniciada() override { Eventos.push_back("reset"); }
    void ExibicaoAlterada() override { Eventos.push_back("exibicao"); }
    void TabelaDestruida() override { Eventos.push_back("fim"); }
};

class TkoTabelaTeste : public ::testing::Test
{
protected:
    // nome is text of 5 characters, qtd is an integer, and valor is a decimal with 2 places, per
    // the type rules checked in CriaTabela.LetrasDeTipo.
    std::unique_ptr<TkoTabela> FTabela = CriaTabela("nome,C,5;qtd,N,4;valor,N,12,2");
    TkoTabela& T = *FTabela;

    // Appends, fills two fields and posts, leaving valor null.
    void Linha(const char* nome, int qtd)
    {
        T.Append();
        T.FieldByName("nome").SetAsString(nome);
        T.FieldByName("qtd").SetAsInteger(qtd);
        T.Post();
    }
    std::vector<std::string> Nomes()
    {
        std::vector<std::string> r;
        // The walk leaves the cursor on the last row with Eof set.
        for (T.First(); !T.Eof(); T.Next()) {
            r.push_back(T.FieldByName("nome").AsString());
        }
        return r;
    }
};

TEST_F(TkoTabelaTeste, PercorreComFirstNextEof)
{
    // An empty table is at both Eof and Bof, with RecNo 0.
    EXPECT_TRUE(T.Eof());
    EXPECT_TRUE(T.Bof());
    EXPECT_EQ(T.RecNo(), 0);
    T.First();
    EXPECT_TRUE(T.Eof());
    Linha("a", 1);
    Linha("b", 2);
    Linha("c", 3);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"a", "b", "c"}));
    // RecNo is 1-based. Setting Eof does not move the cursor past the last row.
    EXPECT_EQ(T.RecNo(), 3);
    T.Next();
    EXPECT_TRUE(T.Eof());
    EXPECT_EQ(T.RecNo(), 3);
    // From Eof on row 3, Prior goes to row 2.
    T.Prior();
    EXPECT_FALSE(T.Eof());
    EXPECT_EQ(T.FieldByName("nome").AsString(), "b");
    T.First();
    EXPECT_TRUE(T.Bof());
    T.Prior();
    EXPECT_TRUE(T.Bof());
    // Prior on the first row sets Bof and stays on record 1.
    EXPECT_EQ(T.RecNo(), 1);
    T.Last();
    // Last also sets Eof.
    EXPECT_TRUE(T.Eof());
    EXPECT_EQ(T.FieldByName("qtd").AsInteger(), 3);
    T.MoveTo(1);
    // Linha is 0-based while RecNo is 1-based.
    EXPECT_EQ(T.Linha(), 1);
    T.MoveTo(99);
    // MoveTo clamps to the last row: 99 becomes index 2.
    EXPECT_EQ(T.Linha(), 2);
    EXPECT_EQ(T.RecordCount(), 3);
}

TEST_F(TkoTabelaTeste, InsertEditCancelDelete)
{
    Linha("a", 1);
    Linha("c", 3);
    // Insert places the new row before the current one, which is "c" after the last Linha call.
    T.Insert(); // before "c"
    T.FieldByName("nome").SetAsString("b");
    T.Post();
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"a", "b", "c"}));

    T.Append();
    T.FieldByName("nome").SetAsString("x");
    // An appended row counts before Post, and Cancel removes it again.
    EXPECT_EQ(T.RecordCount(), 4);
    T.Cancel();
    EXPECT_EQ(T.RecordCount(), 3);
    EXPECT_EQ(T.State(), TEstadoTabela::etNavegando);

    T.First();
    T.Edit();
    T.FieldByName("nome").SetAsString("z");
    EXPECT_EQ(T.FieldByName("nome").AsString(), "z");
    T.Cancel();
    // Cancel restores the value the row had before Edit.
    EXPECT_EQ(T.FieldByName("nome").AsString(), "a");

    // Moving posts a pending change.
    T.Edit();
    T.FieldByName("nome").SetAsString("A");
    T.Next();
    EXPECT_EQ(T.State(), TEstadoTabela::etNavegando);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"A", "b", "c"}));

    // Deleting as the walk goes ends at Eof.
    T.First();
    // Delete leaves the cursor on the row that followed, so the loop calls Next only when it keeps
    // a row. Deleting the last row ends the loop at Eof.
    while (!T.Eof()) {
        if (T.FieldByName("nome").AsString() == "b") {
            T.Next();
        }
        else {
            T.Delete();
        }
    }
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"b"}));
    T.Delete();
    EXPECT_EQ(T.RecordCount(), 0);
    // Delete on an empty table throws ETabela.
    EXPECT_THROW(T.Delete(), ETabela);

    // Edit on an empty table appends.
    T.Edit();
    EXPECT_EQ(T.State(), TEstadoTabela::etInserindo);
    T.FieldByName("qtd").SetAsInteger(9);
    T.Post();
    EXPECT_EQ(T.RecordCount(), 1);
}

TEST_F(TkoTabelaTeste, AlterarSemEdicaoEUmErroDeProgramacao)
{
    Linha("a", 1);
    // Writing a field outside edit or insert state throws std::logic_error and leaves the value
    // unchanged.
    EXPECT_THROW(T.FieldByName("nome").SetAsString("b"), std::logic_error);
    EXPECT_EQ(T.FieldByName("nome").AsString(), "a");
}

TEST_F(TkoTabelaTeste, CamposPorNomeSemCaixa)
{
    // Field lookup ignores case.
    EXPECT_EQ(&T.FieldByName("NOME"), &T.FieldByName("nome"));
    EXPECT_EQ(T.FindField("Valor"), &T.Field(2));
    // FindField returns nullptr on a miss, while FieldByName throws with the message checked
    // below.
    EXPECT_EQ(T.FindField("preco"), nullptr);
    try {
        T.FieldByName("preco");
        FAIL();
    }
    catch (const ETabela& e) {
        EXPECT_STREQ(e.what(), "Campo 'preco' não encontrado");
    }
}

TEST_F(TkoTabelaTeste, TextoCortadoNoTamanhoNaAtribuicao)
{
    T.Append();
    T.FieldByName("nome").SetAsString("abcdefgh");
    EXPECT_EQ(T.FieldByName("nome").AsString(), "abcde");
    T.FieldByName("nome").SetAsString("çãéíóú");
    // The size counts characters, not bytes: six two-byte UTF-8 letters are cut to five.
    EXPECT_EQ(T.FieldByName("nome").AsString(), "çãéíó");
}

TEST_F(TkoTabelaTeste, ValoresTipadosNuloEConversoes)
{
    T.Append();
    TkoCampo& valor = T.FieldByName("valor");
    TkoCampo& qtd = T.FieldByName("qtd");
    // A new row's fields start null. A null field displays as empty and reads as zero money.
    EXPECT_TRUE(valor.IsNull());
    EXPECT_EQ(valor.DisplayText(), "");
    EXPECT_EQ(valor.AsMoeda(), TkoMoeda());

    valor.SetAsString("1.234,5");
    EXPECT_EQ(valor.AsMoeda(), TkoMoeda::DeCentavos(123450));
    // DisplayText uses the field's default "#0.00" format, while AsString gives the shortest text.
    EXPECT_EQ(valor.DisplayText(), "1234,50");
    EXPECT_EQ(valor.AsString(), "1234,5");
    EXPECT_DOUBLE_EQ(valor.AsFloat(), 1234.5);
    valor.SetAsFloat(0.1 + 0.2); // rounded to four decimals, never kept as a double
    EXPECT_EQ(valor.AsMoeda(), TkoMoeda::DeDecimosMilesimos(3000));
    valor.SetAsMoeda(TkoMoeda::DeDecimosMilesimos(-55));
    // -0,0055 rounds to -0,01, while -0,0049 rounds to zero and shows no sign.
    EXPECT_EQ(valor.DisplayText(), "-0,01");
    valor.SetAsMoeda(TkoMoeda::DeDecimosMilesimos(-49));
    EXPECT_EQ(valor.DisplayText(), "0,00");
    valor.Clear();
    EXPECT_TRUE(valor.IsNull());

    qtd.SetAsString(" 42 ");
    EXPECT_EQ(qtd.AsInteger(), 42);
    // A failed conversion throws and keeps the previous 42.
    EXPECT_THROW(qtd.SetAsString("4x"), ETabela);
    EXPECT_EQ(qtd.AsInteger(), 42);
    // An empty string sets the field to null.
    qtd.SetAsString("");
    EXPECT_TRUE(qtd.IsNull());
    try {
        valor.SetAsString("abc");
        FAIL();
    }
    catch (const ETabela& e) {
        EXPECT_STREQ(e.what(), "'abc' não é um valor numérico válido");
    }
}

TEST(TkoTabelaTipos, DatasHorasLogicosEFormatos)
{
    // Field types: D date, T time, W date and time, L logical, N,12 without decimals a real, M
    // memo, and A an aggregate holding SUM(v).
    auto t = CriaTabela("d,D,8;h,T,0;w,W,0;l,L,0;r,N,12;v,N,12,2;m,M,10;soma,A,0,,,SUM(v)");
    t->FieldByName("v").SetDisplayFormat("R$ #,0.00");
    t->Append();
    const auto quando = TDataHora::Criar(2026, 12, 13, 10, 5, 9);
    t->FieldByName("d").SetAsDataHora(quando);
    t->FieldByName("h").SetAsDataHora(quando);
    t->FieldByName("w").SetAsDataHora(quando);
    t->FieldByName("l").SetAsBoolean(true);
    t->FieldByName("r").SetAsString("1.234,25");
    // Three decimals are kept even though v declares two; only the display rounds.
    t->FieldByName("v").SetAsString("1234567,891");
    t->Post();
    EXPECT_EQ(t->FieldByName("d").DisplayText(), "13/12/2026");
    // A date field keeps only the date part of the value.
    EXPECT_EQ(t->FieldByName("d").AsDataHora(), TDataHora::Criar(2026, 12, 13));
    EXPECT_EQ(t->FieldByName("h").DisplayText(), "10:05:09");
    EXPECT_EQ(t->FieldByName("w").DisplayText(), "13/12/2026 10:05:09");
    EXPECT_EQ(t->FieldByName("l").DisplayText(), "Sim");
    EXPECT_EQ(t->FieldByName("r").AsFloat(), 1234.25);
    EXPECT_EQ(t->FieldByName("v").DisplayText(), "R$ 1.234.567,89");

    t->Append();
    // Date-time fields also accept year-month-day text with a time.
    t->FieldByName("w").SetAsString("2026-12-14 08:00:00");
    t->FieldByName("v").SetAsMoeda(TkoMoeda::DeCentavos(11));
    // 31/02 is not a real date, so the write throws.
    EXPECT_THROW(t->FieldByName("d").SetAsString("31/02/2026"), ETabela);
    t->Post();
    EXPECT_EQ(t->FieldByName("w").AsDataHora(), TDataHora::Criar(2026, 12, 14, 8));
    // The sum uses stored values, not displayed ones: 1234567,891 + 0,11 = 1234568,001, which is
    // 12345680010 ten-thousandths.
    EXPECT_EQ(t->FieldByName("soma").AsMoeda(), TkoMoeda::DeDecimosMilesimos(12345680010));
    EXPECT_TRUE(t->FieldByName("soma").ReadOnly());
}

TEST_F(TkoTabelaTeste, LocateConverteOValorAoTipoDoCampo)
{
    Linha("Ana", 1);
    Linha("Bia", 20);
    Linha("Caio", 3);
    // Locate converts the search value to the field's type, so an integer and the string "3" both
    // match qtd.
    EXPECT_TRUE(T.Locate("qtd", std::int64_t{20}));
    EXPECT_EQ(T.FieldByName("nome").AsString(), "Bia");
    EXPECT_TRUE(T.Locate("qtd", std::string("3")));
    EXPECT_EQ(T.RecNo(), 3);
    // Matching is case-sensitive unless the third argument is true. A failed Locate leaves the
    // cursor where it was.
    EXPECT_FALSE(T.Locate("nome", std::string("ana")));
    EXPECT_EQ(T.RecNo(), 3);
    EXPECT_TRUE(T.Locate("nome", std::string("ana"), true));
    EXPECT_EQ(T.RecNo(), 1);
    EXPECT_FALSE(T.Locate("nome", std::string("Caio da Silva"))); // not cut to the field's 5 characters
    // A value that cannot convert just fails to match. An unknown field name throws.
    EXPECT_FALSE(T.Locate("qtd", std::string("vinte")));
    EXPECT_EQ(T.RecNo(), 1);
    EXPECT_THROW(T.Locate("preco", std::int64_t{1}), ETabela);
}

TEST_F(TkoTabelaTeste, ObservadorOuveNaOrdemEControlesDesligados)
{
    TObservadorGravado o;
    T.AdicionarObservador(&o);
    T.Append();
    T.FieldByName("qtd").SetAsInteger(1);
    T.Post();
    // Append sends before-insert, inserted and cursor moved for row 0. Then two row-changed events
    // for row 0 arrive across the field assignment and Post.
    EXPECT_EQ(o.Eventos, (std::vector<std::string>{"antes+0", "+0", ">0", "~0", "~0"}));
    o.Eventos.clear();
    T.Append();
    T.Cancel();
    // Cancelling an append removes the row with before and after events and moves the cursor back
    // to row 0.
    EXPECT_EQ(o.Eventos, (std::vector<std::string>{"antes+1", "+1", ">1", "antes-1", "-1", ">0"}));
    o.Eventos.clear();

    // DisableControls nests: two calls need two EnableControls.
    T.DisableControls();
    T.DisableControls();
    Linha("a", 1);
    Linha("b", 2);
    T.First();
    T.EnableControls();
    EXPECT_TRUE(o.Eventos.empty());
    T.EnableControls();
    // Only the final EnableControls notifies. It sends one reset and the cursor position in place
    // of the row events it held back.
    EXPECT_EQ(o.Eventos, (std::vector<std::string>{"antes-reset", "reset", ">0"}));
    o.Eventos.clear();
    // Destroying the table tells the remaining observers through TabelaDestruida.
    FTabela.reset();
    EXPECT_EQ(o.Eventos, (std::vector<std::string>{"fim"}));
}

TEST(CriaTabela, LetrasDeTipo)
{
    struct TCaso
    {
        const char* Lista;
        TTipoCampo Tipo;
        int Tamanho;
        int Decimais;
        const char* Formato;
        const char* Mascara;
    };
    // N with decimals becomes tcDecimal with a default "#0.00" or "#0.0000" format. N without
    // decimals is tcInteiro up to size 9 and tcReal from 10. A blank item adds no format. D, T and
    // W get default edit masks. Every field's label defaults to its name.
    const TCaso casos[] = {
        {"valor,N,12,2", TTipoCampo::tcDecimal, 12, 2, "#0.00", ""},
        {"taxa,N,10,4", TTipoCampo::tcDecimal, 10, 4, "#0.0000", ""},
        {"preco,N,12,2,R$ #0.00", TTipoCampo::tcDecimal, 12, 2, "R$ #0.00", ""},
        {"timeout,N,4", TTipoCampo::tcInteiro, 4, 0, "", ""},
        {"status,N,2, ", TTipoCampo::tcInteiro, 2, 0, "", ""},
        {"n,N,9", TTipoCampo::tcInteiro, 9, 0, "", ""},
        {"n,N,10", TTipoCampo::tcReal, 10, 0, "", ""},
        {"nome,C,50", TTipoCampo::tcTexto, 50, 0, "", ""},
        {"fone,C,20,,(99) 999999999", TTipoCampo::tcTexto, 20, 0, "", "(99) 999999999"},
        {"obs,M,10", TTipoCampo::tcMemo, 10, 0, "", ""},
        {"foto,G,0", TTipoCampo::tcImagem, 0, 0, "", ""},
        {"data,D,8", TTipoCampo::tcData, 8, 0, "", "!99/99/9999;1; "},
        {"hora,T,0", TTipoCampo::tcHora, 0, 0, "", "!99:99:99;1; "},
        {"ok,L,0", TTipoCampo::tcLogico, 0, 0, "", ""},
        {"datahora,W,0", TTipoCampo::tcDataHora, 0, 0, "", "!99/99/9999 99:99:99;1; "},
        {"total,A,0,,,SUM(valor)", TTipoCampo::tcAgregado, 0, 0, "", ""},
    };
    for (const auto& c : casos) {
        auto t = CriaTabela(c.Lista);
        ASSERT_EQ(t->FieldCount(), 1) << c.Lista;
        const TkoCampo& f = t->Field(0);
        EXPECT_EQ(f.Tipo(), c.Tipo) << c.Lista;
        EXPECT_EQ(f.Size(), c.Tamanho) << c.Lista;
        EXPECT_EQ(f.Decimais(), c.Decimais) << c.Lista;
        EXPECT_EQ(f.DisplayFormat(), c.Formato) << c.Lista;
        EXPECT_EQ(f.EditMask(), c.Mascara) << c.Lista;
        EXPECT_EQ(f.FieldName(), f.DisplayLabel());
        EXPECT_TRUE(t->Active());
        EXPECT_EQ(t->RecordCount(), 0);
    }
    // An empty or blank list builds a table with no fields.
    EXPECT_EQ(CriaTabela("")->FieldCount(), 0);
    EXPECT_EQ(CriaTabela("  ")->FieldCount(), 0);
    // False leaves the table inactive. A trailing ';' adds no field.
    auto t = CriaTabela("CodMeio,C,36;valor,N,12,2;", false);
    EXPECT_FALSE(t->Active());
    EXPECT_EQ(t->FieldCount(), 2);
    EXPECT_EQ(t->Field(0).FieldName(), "CodMeio");
}

TEST(CriaTabela, ListaMalFeitaFalha)
{
    // Failing lists: a non-numeric or empty size (including the letter O in "1O"), non-numeric
    // decimals, an unknown type letter, a missing type, and two names that differ only in case.
    for (const char* lista : {"a,C,x", "a,C,", "a,N,12,z", "a,Q,1", "a", "a,C,10;b,C,1O", "a,C,1;A,C,2"}) {
        EXPECT_THROW(CriaTabela(lista), ETabela) << lista;
    }
}

} // namespace
} // namespace tecoro
