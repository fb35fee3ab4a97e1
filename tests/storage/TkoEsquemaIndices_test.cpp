#include "storage/TkoEsquema.h"
#include "storage/TkoSQLite.h"
#include "support/TServidorPG.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tecoro {
namespace {

// The indexes of the store's look-ups, on both engines, from a fresh database and from one of the version before.
class TkoEsquemaIndices : public ::testing::TestWithParam<koTipoConexao>
{
protected:
    void SetUp() override
    {
        if (NoServidor()) {
            auto& servidor = teste::TServidorPG::DoTeste();
            servidor.ApontarConfig(servidor.NovoBanco());
        }
    }
    bool NoServidor() const { return GetParam() == koTipoConexao::kotcPostgreSQL; }

    // The plan the engine makes for sql, one line per step.
    std::string Plano(const std::string& sql, const TkoParametrosSQL& parametros)
    {
        TkoConexao c;
        TkoSQLite::ConfigurarConexao(c);
        c.Abrir();
        if (NoServidor()) {
            c.Executar("set enable_seqscan = off"); // a few rows: the server would read them all otherwise
        }
        TkoQuery q(c, (NoServidor() ? "explain " : "explain query plan ") + sql);
        for (const auto& [nome, valor] : parametros) {
            q.Parametro(nome, valor);
        }
        q.Abrir();
        const int coluna = NoServidor() ? 0 : q.IndiceDaColuna("detail");
        std::string plano;
        for (; !q.Eof(); q.Proximo()) {
            plano += q.Campo(coluna).AsString() + "\n";
        }
        return plano;
    }

    std::set<std::string> Indices()
    {
        TkoConexao c;
        TkoSQLite::ConfigurarConexao(c);
        c.Abrir();
        TkoQuery q(c, NoServidor() ? "select indexname as nome from pg_indexes where schemaname = current_schema() "
                                     "and tablename in ('transacoes', 'devolucoes')"
                                   : "select name as nome from sqlite_master where type = 'index' and tbl_name in "
                                     "('transacoes', 'devolucoes') and sql is not null");
        q.Abrir();
        std::set<std::string> nomes;
        for (; !q.Eof(); q.Proximo()) {
            nomes.insert(q.Campo("nome").AsString());
        }
        return nomes;
    }

    teste::TPastaTemporaria FPasta;
};

INSTANTIATE_TEST_SUITE_P(Motor, TkoEsquemaIndices,
                         ::testing::Values(koTipoConexao::kotcSqlLite, koTipoConexao::kotcPostgreSQL),
                         [](const auto& info) {
                             return info.param == koTipoConexao::kotcPostgreSQL ? "PostgreSQL" : "SQLite";
                         });

TEST_P(TkoEsquemaIndices, OsIndicesChegamTambemAoBancoDaVersaoAnterior)
{
    const std::set<std::string> esperados{"transacoes_status_datahora", "transacoes_datahora",
                                          "devolucoes_pktransacao"};
    {
        TkoSQLite banco;
        // As the version before left it: the status index alone.
        banco.Conexao().Abrir();
        for (const auto& nome : esperados) {
            banco.Conexao().Executar("DROP INDEX " + nome);
        }
        banco.Conexao().Executar("CREATE INDEX transacoes_status ON transacoes (status)");
        // ...and without what later versions added: the tables and columns of every step after it.
        banco.Conexao().Executar("ALTER TABLE devolucoes DROP COLUMN natureza");
        banco.Conexao().Executar("DROP TABLE recebimentos");
        banco.Conexao().Executar("ALTER TABLE transacoes DROP COLUMN datapagamento");
        banco.Conexao().Executar("ALTER TABLE empresa DROP COLUMN site");
        banco.Conexao().Executar("ALTER TABLE transacoes DROP COLUMN ambiente");
        banco.Conexao().Executar("ALTER TABLE meiopgto DROP COLUMN ambiente");
        banco.Conexao().Executar("UPDATE versao_esquema SET versao = 3");
    }
    {
        // What the next start does (a server is brought up to date once per process: here by hand).
        TkoConexao c;
        TkoSQLite::ConfigurarConexao(c);
        c.Abrir();
        AtualizarEsquema(c);
        EXPECT_EQ(LerVersaoDoEsquema(c), VersaoDoEsquema());
    }
    const auto indices = Indices();
    for (const auto& nome : esperados) {
        EXPECT_EQ(indices.count(nome), 1u) << nome;
    }
    // The (status, datahora) index serves every look-up by status: the old one would only cost writes.
    EXPECT_EQ(indices.count("transacoes_status"), 0u);
}

TEST_P(TkoEsquemaIndices, AsConsultasDaJanelaDoMonitorEDasListasUsamUmIndice)
{
    TkoSQLite banco;
    const TkoFiltroSQL visao = FiltroTransacoes(TDataHora::Criar(2026, 12, 13, 10, 0, 0), "caixa-1");
    const struct
    {
        const char* Nome;
        std::string Sql;
        TkoParametrosSQL Parametros;
        const char* Indice;
    } casos[] = {
        {"visão do dia", "select * from transacoes\n" + visao.Texto, visao.Parametros, "transacoes_status_datahora"},
        {"pendentes do monitor",
         "select * from transacoes where status=1 or status=5",
         {},
         "transacoes_status_datahora"},
        {"lista do período",
         "select * from transacoes where 1=1 and datahora >= :dataini and datahora <= :datafin",
         {{"dataini", std::string("2026-12-01 00:00:00")}, {"datafin", std::string("2026-12-13 23:59:59")}},
         "transacoes_datahora"},
        {"devoluções da cobrança",
         "select * from devolucoes where pktransacao = :pk",
         {{"pk", std::string("abc")}},
         "devolucoes_pktransacao"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        const std::string plano = Plano(c.Sql, c.Parametros);
        EXPECT_NE(plano.find(c.Indice), std::string::npos) << plano;
        if (!NoServidor()) {
            // Every step finds its rows through an index: none reads the whole table.
            EXPECT_EQ(plano.find("SCAN transacoes\n"), std::string::npos) << plano;
            EXPECT_EQ(plano.find("SCAN devolucoes\n"), std::string::npos) << plano;
        }
    }
}

} // namespace
} // namespace tecoro
