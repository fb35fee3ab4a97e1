/*
 * Tests TCampo and TCampos: value conversion by type, fixed-width text output, list entries, band
 * navigation, database-fed lists, ConsultarValor and copying. Database tests build a throwaway
 * SQLite file in a temporary folder and fill it with SQL before calling the code under test. The
 * Campo helper builds a field from a type letter with optional width and decimals.
 */
#include "TCampo_test.h"

#include "forms/TCampo.h"
#include "forms/TkoSelect.h"
#include "storage/TkoConexao.h"
#include "support/TkoTesteAmbiente.h"

#include <QTest>

using namespace tecoro;

namespace {

TCampo Campo(const char* tipo, int tamanho = 0, int decimal = 0)
{
    TCampo c;
    c.SetTipo(tipo);
    c.Tamanho = tamanho;
    c.Decimal = decimal;
    return c;
}

} // namespace

void TCampoTeste::ValorLidoConformeOTipo()
{
    struct
    {
        const char* Tipo;
        bool Atribuir;
        TkoValor Dado, Esperado;
    } casos[] = {
        {"C", false, {}, std::string()},
        {"N", false, {}, std::int64_t{0}},
        {"W", true, TDataHora(), TkoValor{}},
        {"D", true, std::int64_t{0}, TkoValor{}},
        {"W", true, TDataHora::Criar(2026, 1, 2, 3, 4, 5), TDataHora::Criar(2026, 1, 2, 3, 4, 5)},
        {"N", true, std::string("   "), std::string()},
        {"N", true, std::string("12,5"), 12.5},
        {"N", true, std::string("42"), std::int64_t{42}},
        {"C", true, std::string("abc"), std::string("abc")},
        {"L", false, {}, TkoValor{}},
    };
    for (const auto& c : casos) {
        TCampo campo = Campo(c.Tipo);
        if (c.Atribuir) {
            campo.SetValor(c.Dado);
        }
        QVERIFY2(campo.Valor() == c.Esperado, c.Tipo);
    }
    TCampo n = Campo("N");
    // Text that does not parse as a number throws ETecoro instead of being stored.
    QVERIFY_THROWS_EXCEPTION(ETecoro, n.SetValor(std::string("12x")));
}

void TCampoTeste::ValorStrDeLarguraFixa()
{
    struct
    {
        const char* Tipo;
        int Tamanho, Decimal;
        bool Atribuir;
        TkoValor Dado;
        const char* Esperado;
    } casos[] = {
        {"C", 5, 0, true, std::string("  ab "), "ab   "},
        {"C", 2, 0, true, std::string("abcd"), "ab"},
        {"C", 3, 0, false, {}, "   "},
        {"N", 4, 0, false, {}, "0000"},
        {"N", 6, 2, true, 12.345, "001234"},
        {"N", 6, 2, true, TkoMoeda::DeCentavos(1999), "001999"},
        {"N", 3, 0, true, std::int64_t{12345}, "345"},
        {"N", 5, 0, true, std::int64_t{7}, "00007"},
        {"M", 2, 0, true, std::string("texto longo"), "texto longo"},
        {"D", 0, 0, true, TDataHora::Criar(2026, 3, 4), "04/03/2026"},
        {"W", 0, 0, true, TDataHora(), ""},
    };
    for (const auto& c : casos) {
        TCampo campo = Campo(c.Tipo, c.Tamanho, c.Decimal);
        if (c.Atribuir) {
            campo.SetValor(c.Dado);
        }
        QCOMPARE(QString::fromStdString(campo.ValorStr()), QString(c.Esperado));
    }
}

void TCampoTeste::SenhaECaixa()
{
    TCampo novo;
    QVERIFY(novo.Caixa == TCaixa::ecUpperCase);
    QVERIFY(novo.IntTipo == TIntTipo::IntNormal && novo.Foco && novo.IntPopUp_Especifico);
    for (bool senha : {true, false}) {
        TCampo c;
        c.SetSenha(senha);
        // SetSenha switches the case to normal whether it is given true or false.
        QVERIFY(c.Caixa == TCaixa::ecNormal);
        QCOMPARE(c.Senha(), senha);
    }
}

void TCampoTeste::EntradasDaLista()
{
    TCampo c;
    c.IntListAdd("a4", "A4");
    c.IntListAddTree("0102", "Filho", true, "01");
    c.IntListAddTree("01", "Raiz", false, "");
    // Entries are joined with "[#]". A plain entry is code and text with an empty third part. A
    // tree entry is code, text, an empty part, parent code, and S or N for the flag.
    QCOMPARE(QString::fromStdString(c.IntList[0]), QString("a4[#]A4[#]"));
    QCOMPARE(QString::fromStdString(c.IntList[1]), QString("0102[#]Filho[#][#]01[#]S"));
    QCOMPARE(QString::fromStdString(TCampo::ParteDaLista(c.IntList[2], 5)), QString("N"));
    // ParteDaLista counts parts from 1, and a part past the end gives "".
    QCOMPARE(QString::fromStdString(TCampo::ParteDaLista(c.IntList[0], 3)), QString());
    QCOMPARE(QString::fromStdString(TCampo::ParteDaLista(c.IntList[0], 4)), QString());

    TCampos campos;
    campos.Add()->Nome = "chavePix";
    // FieldByName ignores case and returns nullptr for an unknown name.
    QCOMPARE(campos.FieldByName("CHAVEPIX"), campos.Campo(0));
    QCOMPARE(campos.FieldByName("outro"), nullptr);
}

void TCampoTeste::NavegacaoEntreBandas()
{
    TCampos campos;
    for (const char* nome : {"*B1", "A", "B", "*B2", "C"}) {
        TCampo* c = campos.Add();
        c->Nome = nome[0] == '*' ? nome + 1 : nome;
        if (nome[0] == '*') {
            c->IntTipo = TIntTipo::IntBanda;
        }
    }
    struct
    {
        const char* Campo;
        int Metodo; // 0 proxima, 1 anterior, 2 anterior com bOK
        const char* Esperado;
    } casos[] = {
        {"A", 0, "C"}, {"b", 0, "C"}, {"C", 0, "C"}, {"C", 1, "A"}, {"C", 2, "C"}, {"A", 1, "A"}, {"B", 2, "A"},
    };
    for (const auto& c : casos) {
        const std::string r =
            c.Metodo == 0 ? campos.proximaBanda(c.Campo) : campos.anteriorBanda(c.Campo, c.Metodo == 2);
        QCOMPARE(QString::fromStdString(r), QString(c.Esperado));
    }
}

void TCampoTeste::ListasVindasDoBanco()
{
    teste::TPastaTemporaria pasta;
    teste::TAvisosGravados avisos;
    TkoConexao conexao(koTipoConexao::kotcSqlLite);
    conexao.Database = pasta.Arquivo("t.sqlite");
    conexao.Executar("create table lookup (tabela text, campo text, codigo text, descricao text, filtro text);"
                     "insert into lookup values ('meio','tipo','1','Um','x'), ('meio','tipo','2','Dois',''),"
                     "('meio','outro','3','Tres','');"
                     "create table arvore (codigo text, descricao text, concilia text);"
                     "insert into arvore values ('01','Raiz','N'), ('0102','Filho','S');"
                     "create table nomes (nome text);"
                     "insert into nomes values ('ANA'), ('MARIANA'), ('JOAO'), ('an\"a');");

    TCampo lista;
    lista.IntListLookUp("meio", "tipo", &conexao);
    QVERIFY(lista.IntTipo == TIntTipo::IntLookUpList);
    QCOMPARE(lista.IntList.size(), std::size_t{2});
    // Only rows matching both table and field are taken, each as code[#]description[#]filter.
    QCOMPARE(QString::fromStdString(lista.IntList[0]), QString("1[#]Um[#]x"));
    // A lookup value with a quote is data, not SQL.
    TCampo aspas;
    // The quote stays inside the value, so no row matches.
    aspas.IntListLookUp("meio' or '1'='1", "tipo", &conexao);
    QVERIFY(aspas.IntList.empty());
    // Re-running without a select reuses the last one and its parameters.
    conexao.Executar("insert into lookup values ('meio','tipo','4','Quatro','')");
    // No connection is passed here, so the reused query also runs on the connection from the last
    // call.
    lista.IntListSqlAdd("");
    QCOMPARE(lista.IntList.size(), std::size_t{3});

    TCampo semSql;
    semSql.IntListSqlAdd("", &conexao);
    // With no SQL ever set, the call posts one red warning instead of running anything.
    QCOMPARE(avisos.Avisos().size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(avisos.Avisos()[0].Texto), QString("SQL de [IntListSqlAdd] não definida"));
    QCOMPARE(QString::fromStdString(avisos.Avisos()[0].Parametros), QString("cor=VERMELHO"));

    TCampo arvore;
    arvore.IntTreeAbastecer("select codigo, descricao, concilia from arvore order by codigo", &conexao);
    QCOMPARE(QString::fromStdString(TCampo::ParteDaLista(arvore.IntList[0], 4)), QString());
    QCOMPARE(QString::fromStdString(TCampo::ParteDaLista(arvore.IntList[1], 4)), QString("01"));
    QCOMPARE(QString::fromStdString(TCampo::ParteDaLista(arvore.IntList[1], 5)), QString("S"));

    struct
    {
        const char* Digitado;
        const char* Esperado;
    } baixa[] = {{"MAR", "\r\nMARIANA"}, {"an", "\r\nANA\r\nMARIANA\r\nan\"a"}, {"zz", ""}, {"\"", "\r\nan\"a"}};
    TCampo low;
    low.IntTipo = TIntTipo::IntLookUpLow;
    low.IntListSqlAdd("select nome from nomes where nome like <#low#> order by nome", &conexao);
    // For IntLookUpLow, setting the SQL only stores it; the list is filled per keystroke through
    // GetListaLow.
    QVERIFY(low.IntList.empty());
    for (const auto& b : baixa) {
        QCOMPARE(QString::fromStdString(low.GetListaLow(b.Digitado)), QString(b.Esperado));
    }
}

void TCampoTeste::ConsultarValorComPadrao()
{
    teste::TPastaTemporaria pasta;
    TkoConexao conexao(koTipoConexao::kotcSqlLite);
    conexao.Database = pasta.Arquivo("t.sqlite");
    conexao.Executar("create table t (a text, b text); insert into t values ('x', '');");
    QCOMPARE(QString::fromStdString(ConsultarValor("select a, b from t", "a", "p", conexao)), QString("x"));
    // An empty column value falls back to the default "p", and so does a query with no row.
    QCOMPARE(QString::fromStdString(ConsultarValor("select a, b from t", "b", "p", conexao)), QString("p"));
    QCOMPARE(QString::fromStdString(ConsultarValor("select a from t where a = :a", "a", "p", conexao, {{"a", "y"}})),
             QString("p"));
    // With several columns separated by ";", each gets its own default: a is found, b is empty and
    // takes "2".
    const auto v = ConsultarValor("select a, b from t", "a;b", std::vector<std::string>{"1", "2"}, conexao);
    QCOMPARE(v, (std::vector<std::string>{"x", "2"}));
}

void TCampoTeste::CopiarMantemODono()
{
    QObject dono, outro;
    TCampo origem(&outro);
    origem.Nome = "quantidade";
    origem.SetTipo("N");
    origem.SetValor(std::int64_t{3});
    origem.IntListAdd("1", "Um");
    TCampo destino(&dono);
    destino.Copiar(origem);
    // Copiar brings over the name, value and list but keeps the destination's own owner.
    QCOMPARE(destino.AOwner, &dono);
    QCOMPARE(QString::fromStdString(destino.Nome), QString("quantidade"));
    QVERIFY(destino.Valor() == TkoValor{std::int64_t{3}});
    QCOMPARE(destino.IntList.size(), std::size_t{1});
}

QTEST_MAIN(TCampoTeste)
