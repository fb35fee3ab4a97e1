/*
 * Tests MoverBanco, which copies a local SQLite database and its archive file to a server
 * database, or back into new files, and returns one count per table with its row number and amount
 * sum. The first test fills a local file with one payment method and 40 charges, lets
 * DeletarTransacoes move the older ones to the archive, and snapshots everything with Ler. It then
 * moves the data to the server and back into a fresh folder, comparing the snapshot and the
 * returned counts at each step. The second test checks that a copy whose sums differ, or a copy
 * onto a server that already has data, throws and leaves the destination as it was.
 */
#include "TkoMoverBanco.h"

#include "domain/TkoClients.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoTransacao.h"
#include "storage/EkoArmazenamento.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"
#include "support/TServidorPG.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tecoro {
namespace {

// What the store reads back from the database config.ini names: charges (archive included) and methods.
struct TConteudo
{
    // Each value ends every column with "|", so any difference in any column, or a shifted empty
    // one, makes the snapshots unequal.
    std::map<std::string, std::string> Transacoes; // pk -> every column the store reads, joined
    std::map<std::string, std::string> Meios;      // cod -> description and credentials in plain text
    bool operator==(const TConteudo&) const = default;
};

// Reads through a fresh TkoSQLite, so it sees whatever store the config or TECORO_HOME points at
// when called. The first test expects 40 rows after half were archived, so this load with an empty
// date and text must return archived charges too.
TConteudo Ler()
{
    TConteudo c;
    TkoSQLite banco;
    auto tabela = TkoClients::CriaCliTransacoes();
    banco.CarregarTransacoesDoPeriodo(*tabela, TDataHora(), "");
    for (tabela->First(); !tabela->Eof(); tabela->Next()) {
        std::string linha;
        for (const char* campo : {"codmeio", "datahora", "valor", "comentario", "txid", "e2e", "copiaecola", "qrcode",
                                  "infopagador", "dataexpiracao", "status", "caixa"}) {
            linha += tabela->FieldByName(campo).AsString() + "|";
        }
        c.Transacoes[tabela->FieldByName("pk").AsString()] = linha;
    }
    TkoMeios meios;
    // Secrets are joined in as loaded, so a round trip that altered or lost a credential breaks
    // the equality.
    banco.CarregarMeioPgto(meios, true);
    for (const auto& m : meios) {
        c.Meios[m->Cod] = m->Descricao + "|" + m->Convenio + "|" + m->bb_ClientID + "|" + m->bb_ClientSecret + "|" +
                          m->SantanderConsumerSecret + "|" + m->SantanderSenhaPFX;
    }
    return c;
}

class TMoverBancoTeste : public ::testing::Test
{
protected:
    // Every test gets its own new database on the shared test server, so copies never meet data
    // from another test.
    void SetUp() override { FBanco = FServidor.NovoBanco(); }
    // The local file of the program folder, or the test's database on the server, as the store would use it.
    void UsarServidor(bool sim)
    {
        if (sim) {
            FServidor.ApontarConfig(FBanco);
        }
        else {
            GravarConfig(config::wBancoTipo, "SQLite");
        }
    }
    // The config must point at the server before ConfigurarServidor reads it. It is set back to
    // SQLite afterwards, so stores created later still use the local file unless
    // UsarServidor(true) is called.
    std::unique_ptr<TkoConexao> Servidor()
    {
        FServidor.ApontarConfig(FBanco);
        auto c = std::make_unique<TkoConexao>();
        TkoSQLite::ConfigurarServidor(*c);
        GravarConfig(config::wBancoTipo, "SQLite");
        return c;
    }

    teste::TPastaTemporaria FPasta;
    // A fixed clock keeps Agora() in Transacao repeatable, so the same charges are old enough to
    // be archived on every run.
    teste::TRelogioFalso FRelogio{TDataHora::Criar(2026, 12, 13, 10, 0, 0)};
    teste::TServidorPG& FServidor = teste::TServidorPG::DoTeste();
    std::string FBanco;
};

// Builds a charge dated dias days back with text that needs escaping (quote, double quote, ç).
// Only a received charge gets an E2E. Caixa follows the parity of dias: pk "t3" with dias 27 gets
// "caixa 1".
TkoTransacao Transacao(const std::string& pk, int dias, std::int64_t centavos, int status)
{
    TkoTransacao t;
    t.PK = pk;
    t.CodMeio = "m1";
    t.DataHora = Agora().IncDias(-dias);
    t.DataExpiracao = t.DataHora.IncMinutos(10);
    t.Valor = TkoMoeda::DeCentavos(centavos);
    t.Comentario = "mesa ' \"" + pk + "\" ç";
    t.TxID = "tx" + pk;
    t.Status = status;
    t.CopiaECola = "000201" + pk;
    t.qrCode = t.CopiaECola;
    t.E2E = status == kStatusRecebido ? "E" + pk : "";
    t.Caixa = "caixa " + std::to_string(dias % 2);
    return t;
}

TEST_F(TMoverBancoTeste, ArquivoVaiAoServidorEVoltaInteiroEConferido)
{
    {
        TkoSQLite banco;
        auto meios = TkoClients::CriaCliMeioPgto();
        meios->Append();
        meios->FieldByName("cod").SetAsString("m1");
        meios->FieldByName("descricao").SetAsString("Santander da loja");
        meios->FieldByName("convenio").SetAsString("SANTAN");
        meios->FieldByName("santanderConsumerSecret").SetAsString("s3cr3t+/=");
        meios->FieldByName("santanderSenhaPFX").SetAsString("senha com ç");
        meios->FieldByName("timeout").SetAsInteger(15);
        meios->Post();
        banco.GravarMeioPgto(*meios);
        // Charge i is 9*i days old (0 to 351), worth 1999 + 37*i cents, with status cycling 1, 2,
        // 3, 4.
        for (int i = 0; i < 40; ++i) {
            banco.GravarTransacao(Transacao("t" + std::to_string(i), i * 9, 1999 + i * 37, 1 + i % 4));
        }
        banco.DeletarTransacoes(); // the older ones go to historico.sqlite
    }
    ASSERT_TRUE(std::filesystem::exists(FPasta.Arquivo("historico.sqlite")));
    const TConteudo original = Ler();
    // 40 rows in the snapshot proves archived charges are included before anything is moved.
    ASSERT_EQ(original.Transacoes.size(), 40u);

    TkoConexao arquivo(koTipoConexao::kotcSqlLite);
    arquivo.Database = FPasta.Arquivo("database.sqlite");
    auto servidor = Servidor();
    // The archive path is passed separately because archived charges live in their own file. The
    // server side gets an empty archive path.
    const auto idas = MoverBanco(arquivo, FPasta.Arquivo("historico.sqlite"), *servidor, "");
    // Both connections are closed before Ler opens its own.
    arquivo.Fechar();
    servidor->Fechar();
    std::map<std::string, TkoContagemTabela> porTabela;
    TkoMoeda soma;
    long long linhas = 0;
    for (const auto& c : idas) {
        porTabela[c.Tabela] = c;
    }
    // Live and archived charges together must account for every charge. Example: 40*1999 +
    // 37*(0+1+...+39) = 79960 + 28860 = 108820 cents.
    for (const char* t : {"transacoes", "historico_transacoes"}) {
        soma += porTabela.at(t).Soma;
        linhas += porTabela.at(t).Linhas;
    }
    TkoMoeda esperada;
    for (int i = 0; i < 40; ++i) {
        esperada += TkoMoeda::DeCentavos(1999 + i * 37);
    }
    EXPECT_EQ(linhas, 40);
    EXPECT_EQ(soma, esperada);
    EXPECT_EQ(porTabela.at("meiopgto").Linhas, 1);
    UsarServidor(true);
    EXPECT_EQ(Ler(), original);

    // And back into a new file, archive included.
    UsarServidor(false);
    std::filesystem::create_directory(FPasta.Caminho() / "volta");
    TkoConexao volta(koTipoConexao::kotcSqlLite);
    volta.Database = (FPasta.Caminho() / "volta" / "database.sqlite").string();
    // A new connection is needed because the previous one was closed above.
    servidor = Servidor();
    // The assertions below expect 0600 on both new files even under this permissive mask.
    const mode_t mascara = ::umask(022); // a desktop's default: new files readable by everyone
    MoverBanco(*servidor, "", volta, (FPasta.Caminho() / "volta" / "historico.sqlite").string());
    ::umask(mascara);
    for (const char* arquivo : {"database.sqlite", "historico.sqlite"}) {
        struct stat st
        {
        };
        ASSERT_EQ(::stat((FPasta.Caminho() / "volta" / arquivo).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << arquivo;
    }
    volta.Fechar();
    servidor->Fechar();
    // Ler runs with TECORO_HOME set to the volta folder so it reads the new files, then the
    // variable is set back to the temporary folder.
    setenv("TECORO_HOME", (FPasta.Caminho() / "volta").c_str(), 1);
    EXPECT_EQ(Ler(), original);
    setenv("TECORO_HOME", FPasta.Caminho().c_str(), 1);
}

TEST_F(TMoverBancoTeste, CopiaQueNaoConfereOuDestinoComDadosNaoDeixaNadaNoDestino)
{
    // A file of an older version (no counter column) whose amount has more decimals than the server keeps.
    TkoConexao arquivo(koTipoConexao::kotcSqlLite);
    arquivo.Database = FPasta.Arquivo("database.sqlite");
    // This table lacks the caixa column. The amount 0.005 cannot survive the copy unchanged, so
    // the sum check must fail.
    arquivo.Executar("create table transacoes (pk varchar(36) not null primary key, codmeio, datahora, valor, "
                     "comentario, txid, e2e, copiaecola, qrcode, infopagador, dataexpiracao, status); "
                     "create table meiopgto (cod varchar(36) not null primary key, descricao, convenio, bb_chavepix, "
                     "bb_clientid, bb_clientsecret, configuracao, timeout, dataexc); "
                     "insert into transacoes (pk, valor, status) values ('a', 10.5, 2), ('b', 0.005, 2)");
    auto servidor = Servidor();
    try {
        // This copy must throw; reaching the next line means a mismatched copy was accepted.
        MoverBanco(arquivo, FPasta.Arquivo("historico.sqlite"), *servidor, "");
        ADD_FAILURE() << "cópia diferente aceita";
    }
    catch (const EkoArmazenamento& e) {
        EXPECT_NE(std::string(e.what()).find("\"transacoes\" não confere"), std::string::npos) << e.what();
    }
    servidor->Fechar();
    UsarServidor(true);
    TkoTransacoes lista;
    // After the failed copy the server must hold no charges at all, not just the matching one.
    TkoSQLite().CarregarTransacoes(lista, "");
    EXPECT_EQ(lista.GetCount(), 0);

    // Without the odd amount it goes through; a second copy onto the same server is refused.
    arquivo.Executar("delete from transacoes where pk='b'");
    servidor = Servidor();
    const auto contagens = MoverBanco(arquivo, FPasta.Arquivo("historico.sqlite"), *servidor, "");
    // The third count returned belongs to transacoes. Its sum is charge "a" alone: 10.5 becomes
    // 1050 cents.
    EXPECT_EQ(contagens.at(2).Tabela, "transacoes");
    EXPECT_EQ(contagens.at(2).Soma, TkoMoeda::DeCentavos(1050));
    try {
        // The same copy again must be refused because the destination is no longer empty.
        MoverBanco(arquivo, FPasta.Arquivo("historico.sqlite"), *servidor, "");
        ADD_FAILURE() << "copiado por cima";
    }
    catch (const EkoArmazenamento& e) {
        EXPECT_NE(std::string(e.what()).find("já tem dados"), std::string::npos) << e.what();
    }
    servidor->Fechar();
    UsarServidor(true);
    TkoSQLite().CarregarTransacoes(lista, "");
    ASSERT_EQ(lista.GetCount(), 1);
    // The old file had no caixa column, so the copied charge carries an empty Caixa.
    EXPECT_EQ(lista.GetIndice(0)->Caixa, "");
}

} // namespace
} // namespace tecoro
