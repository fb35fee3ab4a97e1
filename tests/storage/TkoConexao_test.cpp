/*
 * Tests TkoConexao and TkoQuery on both engines. Each TEST_P runs once with SQLite on a temporary
 * file and once with PostgreSQL on a fresh database of the test server, with table t created
 * first. The cases cover named parameters rewritten by NumerarParametros, typed values and nulls,
 * whole reads against forward-only cursors, std::logic_error for misuse, EkoArmazenamento for
 * engine errors, TkoGuardaTransacao, and two threads writing at once.
 */
#include "storage/EkoArmazenamento.h"
#include "storage/TkoConexao.h"
#include "storage/TkoQuery.h"
#include "support/TServidorPG.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tecoro {
namespace {

// Every case runs on a file and on a database of its own on the test server.
class TkoConexaoTeste : public ::testing::TestWithParam<koTipoConexao>
{
protected:
    void SetUp() override
    {
        // Only PostgreSQL needs FBanco: a new database per case keeps each case from seeing
        // another case's rows.
        if (GetParam() == koTipoConexao::kotcPostgreSQL) {
            FBanco = teste::TServidorPG::DoTeste().NovoBanco();
        }
        Configurar(FConexao);
        // The same create statement is sent through the connection's dialect for both engines. It
        // gives t a text key, an integer, a two-decimal money column and a date-time.
        FConexao.Executar(FConexao.Dialeto().Esquema(
            "create table t (k varchar(36) primary key, n integer, v decimal(12,2), d datetime)"));
    }
    // Fills any connection for the current engine, so FConexao and the threads' own connections
    // reach the same database.
    void Configurar(TkoConexao& c) const
    {
        c.TipoConexao = GetParam();
        if (GetParam() == koTipoConexao::kotcPostgreSQL) {
            c.HostName = "127.0.0.1";
            c.Port = teste::TServidorPG::DoTeste().Porta();
            c.User = teste::TServidorPG::Usuario();
            c.Password = teste::TServidorPG::Senha();
            c.Database = FBanco;
        }
        else {
            c.Database = FPasta.Arquivo("teste.sqlite");
        }
    }

    teste::TPastaTemporaria FPasta;
    std::string FBanco;
    TkoConexao FConexao;
};

INSTANTIATE_TEST_SUITE_P(Motor, TkoConexaoTeste,
                         ::testing::Values(koTipoConexao::kotcSqlLite, koTipoConexao::kotcPostgreSQL),
                         [](const auto& info) {
                             return info.param == koTipoConexao::kotcPostgreSQL ? "PostgreSQL" : "SQLite";
                         });

// NumerarParametros turns each :name into $n in order of first appearance and reuses the number
// for a repeated name: k, n, k become $1, $2, $1, and Nomes is {k, n}. Colons inside single or
// double quotes (with '' as an escaped quote), after :: casts and in -- comments are left alone,
// and so is :1x, since a name cannot start with a digit. VariosComandos is set only when something
// other than blanks follows a ';' outside a literal.
TEST(TkoDialeto, NomesViramNumerosSoForaDeLiteraisEConversoes)
{
    const struct
    {
        const char* Sql;
        const char* Texto;
        std::vector<std::string> Nomes;
        bool Varios;
    } casos[] = {
        {"select * from t where k = :k and n > :n or k = :k",
         "select * from t where k = $1 and n > $2 or k = $1",
         {"k", "n"},
         false},
        {"select ':falso', \"col:x\", 'it''s :nao' from t where k=:k",
         "select ':falso', \"col:x\", 'it''s :nao' from t where k=$1",
         {"k"},
         false},
        {"select n::text, :a::integer -- :comentario\nfrom t",
         "select n::text, $1::integer -- :comentario\nfrom t",
         {"a"},
         false},
        {"select '10:30:00', :1x from t", "select '10:30:00', :1x from t", {}, false},
        {"select * from t; ", "select * from t; ", {}, false},
        {"select * from t; delete from t", "select * from t; delete from t", {}, true},
        {"select ';' from t", "select ';' from t", {}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Sql);
        const TkoSQLNumerado r = NumerarParametros(c.Sql);
        EXPECT_EQ(r.Texto, c.Texto);
        EXPECT_EQ(r.Nomes, c.Nomes);
        EXPECT_EQ(r.VariosComandos, c.Varios);
    }
}

TEST_P(TkoConexaoTeste, ParametrosLevamValoresTipadosSemMudarOTexto)
{
    // Keys containing quotes, a text that closes the quote early, a parameter-like ':n' and an
    // empty string must all come back unchanged. This shows the values are bound and never enter
    // the SQL text.
    const std::vector<std::string> chaves = {"simples", "aspas ' e \"duplas\"", "x' or '1'='1", ":n", ""};
    TkoQuery insere(FConexao, "insert into t (k, n, v, d) values (:k, :n, :v, :d)");
    // The same TkoQuery is rebound and run again each time, and every insert reports one affected
    // row.
    for (std::size_t i = 0; i < chaves.size(); ++i) {
        insere.Parametro("k", chaves[i])
            .Parametro("n", static_cast<int>(i))
            .Parametro("v", TkoMoeda::DeCentavos(123456 + static_cast<std::int64_t>(i)))
            .Parametro("d", TDataHora::Criar(2026, 12, 13, 10, 0, static_cast<int>(i)));
        EXPECT_EQ(insere.Executar(), 1);
    }
    // Default values are bound for n, v and d. Read back, n reports Nulo, while v and d read as a
    // zero amount and a zero date.
    insere.Parametro("k", "nulos")
        .Parametro("n", TkoValorSQL{})
        .Parametro("v", TkoValorSQL{})
        .Parametro("d", TDataHora{});
    insere.Executar();

    TkoQuery busca(FConexao, "select * from t where k = :k");
    for (std::size_t i = 0; i < chaves.size(); ++i) {
        SCOPED_TRACE(chaves[i]);
        busca.Parametro("k", chaves[i]).Abrir();
        ASSERT_EQ(busca.Quantidade(), 1u);
        // Field names match regardless of case: 'K' finds column k.
        EXPECT_EQ(busca.Campo("K").AsString(), chaves[i]);
        EXPECT_EQ(busca.Campo("n").AsInteger(), static_cast<std::int64_t>(i));
        EXPECT_EQ(busca.Campo("v").AsMoeda(), TkoMoeda::DeCentavos(123456 + static_cast<std::int64_t>(i)));
        EXPECT_EQ(busca.Campo("d").AsDataHora(), TDataHora::Criar(2026, 12, 13, 10, 0, static_cast<int>(i)));
    }
    busca.Parametro("k", "nulos").Abrir();
    ASSERT_EQ(busca.Quantidade(), 1u);
    EXPECT_TRUE(busca.Campo("n").Nulo());
    EXPECT_EQ(busca.Campo("v").AsMoeda(), TkoMoeda{});
    EXPECT_TRUE(busca.Campo("d").AsDataHora().Zero());
    // An unknown column is an EkoArmazenamento, not a logic_error.
    EXPECT_THROW(busca.Campo("inexistente"), EkoArmazenamento);
}

// A cursor read as the engine produces the rows gives what the whole read gives, row by row, and can be run
// again from the start; it cannot go back nor count what is still to come.
TEST_P(TkoConexaoTeste, CursorLeOQueALeituraInteiraLeEPodeRecomecar)
{
    TkoQuery insere(FConexao, "insert into t (k, n, v, d) values (:k, :n, :v, :d)");
    insere.Parametro("k", "a'1").Parametro("n", 7).Parametro("v", TkoMoeda::DeCentavos(1999));
    insere.Parametro("d", TDataHora::Criar(2026, 12, 13, 9, 30, 0)).Executar();
    insere.Parametro("k", "b").Parametro("n", TkoValorSQL{}).Parametro("v", TkoValorSQL{});
    insere.Parametro("d", TDataHora{}).Executar();
    insere.Parametro("k", "c").Parametro("n", -3).Parametro("v", TkoMoeda::DeCentavos(5));
    insere.Parametro("d", TDataHora::Criar(2025, 1, 2, 3, 4, 5)).Executar();

    // Turns every row into one text line through the typed accessors, so a whole read and a cursor
    // can be compared line by line. apoio is passed to AsTexto, and its result is copied into a
    // std::string before the next row.
    const auto linhas = [](TkoQuery& q) {
        std::vector<std::string> lidas;
        std::string apoio;
        for (; !q.Eof(); q.Proximo()) {
            lidas.push_back(std::string(q.Campo(0).AsTexto(apoio)) + "|" + q.Campo(1).AsString() + "|" +
                            std::to_string(q.Campo(1).AsInteger()) + "|" + q.Campo(2).AsMoeda().FormatarPonto() + "|" +
                            q.Campo(3).AsDataHora().FormatarISO() + "|" + (q.Campo(1).Nulo() ? "nulo" : "-"));
        }
        return lidas;
    };
    TkoQuery inteira(FConexao, "select k, n, v, d from t where k <> :fora order by k");
    inteira.Parametro("fora", "z").Abrir();
    const auto esperadas = linhas(inteira);
    ASSERT_EQ(esperadas.size(), 3u);
    // Row a'1 shows the formats: 1999 cents as 19.99, and the date-time in ISO form with a space.
    EXPECT_EQ(esperadas[0], "a'1|7|7|19.99|2026-12-13 09:30:00|-");

    TkoQuery cursor(FConexao, "select k, n, v, d from t where k <> :fora order by k");
    cursor.Parametro("fora", "z").AbrirCursor();
    // Only on SQLite does the cursor refuse to rewind or count.
    if (GetParam() == koTipoConexao::kotcSqlLite) {
        EXPECT_THROW(cursor.Primeiro(), std::logic_error);
        EXPECT_THROW(cursor.Quantidade(), std::logic_error);
    }
    EXPECT_EQ(linhas(cursor), esperadas);
    cursor.Proximo(); // past the end it stays there
    EXPECT_TRUE(cursor.Eof());
    // At Eof no field can be read; asking for one is a logic_error.
    EXPECT_THROW(cursor.Campo(0), std::logic_error);

    // Left half-way, then run again: from the first row, with the new parameter.
    cursor.AbrirCursor();
    cursor.Proximo();
    EXPECT_EQ(cursor.Campo("k").AsString(), "b");
    // Rebinding fora and reopening restarts the cursor, so rows b and c come back without a'1.
    cursor.Parametro("fora", "a'1").AbrirCursor();
    EXPECT_EQ(linhas(cursor), std::vector<std::string>(esperadas.begin() + 1, esperadas.end()));

    // fora is bound before SetSQL, yet the next open does not reject it as an extra parameter, so
    // SetSQL drops the earlier bindings.
    cursor.Parametro("fora", "z").SetSQL("select k from t where k = :k");
    cursor.Parametro("k", "ninguém").AbrirCursor();
    EXPECT_TRUE(cursor.Eof());
    // The same query can go back to a whole read.
    cursor.Parametro("k", "c").Abrir();
    EXPECT_EQ(cursor.Quantidade(), 1u);
}

// A missing parameter, an extra parameter and a second statement each raise std::logic_error. A
// trailing ';' followed by blanks and a newline is accepted.
TEST_P(TkoConexaoTeste, ParametroOuComandoForaDoLugarEErroDeProgramacao)
{
    TkoQuery q(FConexao, "select * from t where k = :k");
    EXPECT_THROW(q.Abrir(), std::logic_error);
    q.Parametro("k", "a").Parametro("outro", 1);
    EXPECT_THROW(q.Abrir(), std::logic_error);
    TkoQuery dois(FConexao, "select * from t; delete from t");
    EXPECT_THROW(dois.Abrir(), std::logic_error);
    TkoQuery pontoEVirgula(FConexao, "select * from t ; \n");
    EXPECT_NO_THROW(pontoEVirgula.Abrir());
}

TEST_P(TkoConexaoTeste, ErroDoMotorChegaComAMensagemDele)
{
    TkoQuery q(FConexao, "insert into t (k) values (:k)");
    q.Parametro("k", "dup").Executar();
    // The second insert of key dup breaks the primary key. The engine's own wording reaches
    // e.what(): 'duplicate key' from PostgreSQL, 'UNIQUE' from SQLite.
    try {
        q.Executar();
        FAIL() << "chave repetida aceita";
    }
    catch (const EkoArmazenamento& e) {
        const char* esperado = GetParam() == koTipoConexao::kotcPostgreSQL ? "duplicate key" : "UNIQUE";
        EXPECT_NE(std::string(e.what()).find(esperado), std::string::npos) << e.what();
    }
}

// A connection whose TipoConexao was never set refuses Abrir with EkoArmazenamento and stays
// closed.
TEST(TkoConexao, TipoIndefinidoRecusaAbrir)
{
    TkoConexao c;
    try {
        c.Abrir();
        FAIL();
    }
    catch (const EkoArmazenamento& e) {
        EXPECT_STREQ(e.what(), "Tipo de Conexão nao configurada");
    }
    EXPECT_FALSE(c.Aberta());
}

// Leaving the scope without Confirmar undoes the guarded insert, while Confirmar keeps it, so only
// 'gravado' is found.
TEST_P(TkoConexaoTeste, GuardaDesfazSemConfirmarEGravaAoConfirmar)
{
    TkoQuery insere(FConexao, "insert into t (k) values (:k)");
    {
        TkoGuardaTransacao guarda(FConexao);
        insere.Parametro("k", "desfeito").Executar();
    }
    {
        TkoGuardaTransacao guarda(FConexao);
        insere.Parametro("k", "gravado").Executar();
        guarda.Confirmar();
    }
    TkoQuery q(FConexao, "select k from t");
    q.Abrir();
    ASSERT_EQ(q.Quantidade(), 1u);
    EXPECT_EQ(q.Campo("k").AsString(), "gravado");
}

// The window and the charge monitor write through connections of their own at the same moment; neither may
// fail with "database is locked".
TEST_P(TkoConexaoTeste, DuasLinhasDeExecucaoGravandoAoMesmoTempoNaoSeTravam)
{
    // FConexao is closed so that only the two thread connections use the database while they
    // write; it is reopened for the final count.
    FConexao.Fechar();
    constexpr int kPorLinha = 60;
    // prontas is a start barrier: each thread spins until both connections are open, so their
    // writes overlap.
    std::atomic<int> prontas{0};
    // Each thread writes only its own slot, so the vector needs no lock; an empty text means no
    // exception.
    std::vector<std::string> erros(2);
    const auto gravar = [&](int id) {
        try {
            TkoConexao c;
            Configurar(c);
            c.Abrir();
            TkoQuery le(c, "select count(*) as n from t");
            TkoQuery insere(c, "insert into t (k, n) values (:k, :n)");
            ++prontas;
            while (prontas < 2) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kPorLinha; ++i) {
                if (i % 2 == 0) {
                    // Read then write in one transaction: the pattern that deadlocks without BEGIN IMMEDIATE.
                    TkoGuardaTransacao guarda(c);
                    le.Abrir();
                    // Keys are id-i, distinct across threads, so no insert can fail on the primary
                    // key.
                    insere.Parametro("k", std::to_string(id) + "-" + std::to_string(i)).Parametro("n", i).Executar();
                    guarda.Confirmar();
                }
                else {
                    insere.Parametro("k", std::to_string(id) + "-" + std::to_string(i)).Parametro("n", i).Executar();
                }
            }
        }
        catch (const std::exception& e) {
            erros[static_cast<std::size_t>(id)] = e.what();
        }
    };
    std::thread a(gravar, 0);
    std::thread b(gravar, 1);
    a.join();
    b.join();
    EXPECT_EQ(erros[0], "");
    EXPECT_EQ(erros[1], "");
    TkoQuery q(FConexao, "select count(*) as n from t");
    FConexao.Abrir();
    q.Abrir();
    // 2 threads × 60 inserts = 120 rows: every write of both threads was stored.
    EXPECT_EQ(q.Campo("n").AsInteger(), 2 * kPorLinha);
}

} // namespace
} // namespace tecoro
