/*
 * Tests TkoSQLite, the store for the company, payment methods, charges, operators, refunds,
 * receipts and charge leases. It runs on a local SQLite file and, through the TkoSQLiteTeste and
 * TkoSQLiteCredencial parameters, on a PostgreSQL database of the test server. Every fixture
 * inherits TBaseBanco, whose folder holds config.ini and the database files and whose fake clock
 * drives Agora(). The helpers open connections of their own, so they see what was stored and can
 * damage or pre-build files as another program would. Tests cover rejecting foreign or damaged
 * files untouched, archiving old charges, demonstration files, and which writes may change a
 * settled charge.
 */
#include "domain/TkoAmbiente.h"
#include "domain/TkoClients.h"
#include "domain/TkoConciliacao.h"
#include "domain/TkoCripto64.h"
#include "domain/TkoDevolucao.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTabela.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "storage/EkoArmazenamento.h"
#include "storage/TkoConfig.h"
#include "storage/TkoEsquema.h"
#include "storage/TkoSQLite.h"
#include "support/TServidorPG.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tecoro {
namespace {

// Runs SQL straight on the database config.ini names (the file or the server), as another program (or an older
// version) would have left it.
void ExecutarNoArquivo(const std::string& sql)
{
    TkoConexao c;
    TkoSQLite::ConfigurarConexao(c);
    c.Executar(sql);
}

// Runs a query on the database config.ini names and returns one column of every row as text, in
// the query's order. It uses a connection of its own, so the result shows what is stored and not
// what any TkoSQLite holds in memory.
std::vector<std::string> Coluna(const std::string& sql, const std::string& coluna)
{
    TkoConexao c;
    TkoSQLite::ConfigurarConexao(c);
    c.Abrir();
    TkoQuery q(c, sql);
    q.Abrir();
    std::vector<std::string> valores;
    for (; !q.Eof(); q.Proximo()) {
        valores.push_back(q.Campo(coluna).AsString());
    }
    return valores;
}

// Base of every fixture. FPasta gives each test a fresh program folder, and FRelogio gives it a
// controlled clock. A TPastaTemporaria made later inside a test becomes the folder the store and
// the helpers use, as the loops that make their own pasta and then read it show.
class TBaseBanco
{
protected:
    // Points the current program folder at the engine: the local file, or a fresh database on the test server.
    static void UsarMotor(koTipoConexao tipo)
    {
        // Only the server needs setting up; with nothing about the engine in config.ini, the store
        // uses the local file. On the server each call points the folder at a new database, so
        // nothing written by one test is seen by another.
        if (tipo == koTipoConexao::kotcPostgreSQL) {
            auto& servidor = teste::TServidorPG::DoTeste();
            servidor.ApontarConfig(servidor.NovoBanco());
        }
    }

    teste::TPastaTemporaria FPasta;
    // Agora() and every time the store stamps, such as a removed method's dataexc, follow this
    // clock. Avancar moves it forward, which the removal and archive tests use to tell times
    // apart.
    teste::TRelogioFalso FRelogio{TDataHora::Criar(2026, 12, 13, 10, 0, 0)};
};

// What the local file alone has: its bytes, its archive file, its damage.
class TkoSQLiteArquivo : public TBaseBanco, public ::testing::Test
{
};

// The store's operations, on both engines.
class TkoSQLiteTeste : public TBaseBanco, public ::testing::TestWithParam<koTipoConexao>
{
protected:
    // Runs before each parameterised test, so each run points its folder at its own engine first.
    void SetUp() override { UsarMotor(GetParam()); }
    // True on the PostgreSQL run. It guards checks that only make sense for a local file.
    bool NoServidor() const { return GetParam() == koTipoConexao::kotcPostgreSQL; }
};

std::string NomeDoMotor(koTipoConexao tipo)
{
    return tipo == koTipoConexao::kotcPostgreSQL ? "PostgreSQL" : "SQLite";
}

// Every TEST_P of TkoSQLiteTeste runs once per engine, with the run's name ending in "SQLite" or
// "PostgreSQL" as NomeDoMotor gives it.
INSTANTIATE_TEST_SUITE_P(Motor, TkoSQLiteTeste,
                         ::testing::Values(koTipoConexao::kotcSqlLite, koTipoConexao::kotcPostgreSQL),
                         [](const auto& info) { return NomeDoMotor(info.param); });

TEST_F(TkoSQLiteArquivo, PrimeiroInicioCriaAsTabelasVaziasEDepoisNadaMuda)
{
    {
        // The inner scope destroys the store, so the file is inspected only after the first start
        // is over.
        TkoSQLite banco;
    }
    // Exactly these eight tables, in name order; any extra or missing table on first start fails
    // here.
    EXPECT_EQ(Coluna("select name from sqlite_master where type='table' order by name", "name"),
              (std::vector<std::string>{"alteracoes", "devolucoes", "empresa", "meiopgto", "operador", "recebimentos",
                                        "transacoes", "versao_esquema"}));
    for (const char* tabela : {"empresa", "meiopgto", "transacoes", "operador", "devolucoes"}) {
        EXPECT_EQ(Coluna(std::string("select count(*) as n from ") + tabela, "n"), std::vector<std::string>{"0"});
    }
    // A row is written outside the store, then the store starts a second time. The whole file must
    // come back byte for byte the same, so opening a file that is already in shape writes nothing
    // at all.
    ExecutarNoArquivo("insert into operador values ('000', 'X')");
    const std::string antes = FPasta.Ler("database.sqlite");
    {
        TkoSQLite banco;
    }
    EXPECT_TRUE(FPasta.Ler("database.sqlite") == antes) << "o arquivo foi alterado";
}

// The check of a file is not repeated at every store the process makes, yet a file changed since by another
// program, or another file put at its path, is checked again before anything is read from it.
TEST_F(TkoSQLiteArquivo, ArquivoMudadoDepoisDeConferidoEConferidoDeNovo)
{
    struct Caso
    {
        const char* Nome;
        std::function<void(teste::TPastaTemporaria&)> Mudar;
        const char* Motivo;
    };
    const Caso casos[] = {
        {"coluna apagada por outro programa",
         [](teste::TPastaTemporaria&) { ExecutarNoArquivo("alter table transacoes drop column comentario"); },
         "a tabela \"transacoes\" não tem a coluna \"comentario\""},
        {"outro arquivo no lugar",
         [](teste::TPastaTemporaria& pasta) {
             // Deleting the file and creating a foreign table leaves a different database at the
             // same path. The check must run again even though this path was accepted twice
             // earlier in the process.
             std::filesystem::remove(pasta.Arquivo("database.sqlite"));
             ExecutarNoArquivo("create table clientes (id integer primary key, nome text)");
         },
         "é de outro programa"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        teste::TPastaTemporaria pasta;
        {
            TkoSQLite banco;
        }
        {
            TkoSQLite banco; // the same file, unchanged: accepted again
        }
        // The change comes after two accepted starts in this process. The third start must look at
        // the file again and fail with this case's reason.
        c.Mudar(pasta);
        try {
            TkoSQLite banco;
            ADD_FAILURE() << "arquivo aceito";
        }
        catch (const EkoArmazenamento& e) {
            EXPECT_NE(std::string(e.what()).find(c.Motivo), std::string::npos) << e.what();
        }
    }
}

TEST_F(TkoSQLiteArquivo, ArquivoDanificadoDaErroComONomeDoArquivoEFicaIntacto)
{
    struct Caso
    {
        const char* Nome;
        std::string Conteudo; // empty: built by Sql on a fresh file
        const char* Sql;
        const char* Motivo;
        std::size_t Corte = 0; // bytes cut from the end afterwards, as an interrupted copy leaves the file
    };
    // The full schema, as Tecoro writes it, with enough rows to fill many pages.
    const std::string esquemaComLinhas =
        "create table empresa (cnpj varchar(14) not null primary key, nome, estado, cidade, cep, fone1, fone2, "
        "fone3); create table meiopgto (cod varchar(36) not null primary key, descricao, convenio, bb_chavepix, "
        "bb_clientid, bb_clientsecret, configuracao, timeout, dataexc); create table transacoes (pk varchar(36) not "
        "null primary key, codmeio, datahora, valor, comentario, txid, e2e, copiaecola, qrcode, infopagador, "
        "dataexpiracao, status); create table operador (operador varchar(3) not null primary key, senha); "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 400) insert into transacoes "
        "(pk, datahora, copiaecola, status) select 'pk' || i, '2026-12-13 10:00:00', printf('%.250c', 'x'), 1 "
        "from n;";
    // writable_schema lets the stored definition of the index be rewritten to name datahora while
    // its entries were built from status. Every page still reads, but the index and its table
    // disagree; the expected reason is the failed integrity check.
    const std::string indiceTrocado =
        esquemaComLinhas +
        "create index transacoes_status on transacoes (status); pragma writable_schema = on; update sqlite_master "
        "set sql = 'create index transacoes_status on transacoes (datahora)' where name = 'transacoes_status';";
    const Caso casos[] = {
        {"outro programa", "",
         "create table clientes (id integer primary key, nome text); insert into clientes (nome) values ('Ana')",
         "é de outro programa"},
        // The last page loses its end: the header still looks right.
        {"cortado na última página", "", esquemaComLinhas.c_str(), "o arquivo está cortado", 1000},
        // So few bytes that every page still reads, the last one with zeros where its end was.
        {"cortado em 1 byte", "", esquemaComLinhas.c_str(), "o arquivo está cortado", 1},
        {"cortado em 2 bytes", "", esquemaComLinhas.c_str(), "o arquivo está cortado", 2},
        {"cortado em 6 bytes", "", esquemaComLinhas.c_str(), "o arquivo está cortado", 6},
        {"cortado em 36 bytes", "", esquemaComLinhas.c_str(), "o arquivo está cortado", 36},
        // Every page is sound, but the index no longer matches its table: a search through it finds other rows.
        {"índice diferente da tabela", "", indiceTrocado.c_str(), "a verificação de integridade falhou"},
        {"texto qualquer", "isto nao e um banco de dados, e sim um texto comprido o bastante para parecer um", "",
         "não é um banco de dados do Tecoro"},
        {"cabecalho estragado", std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a'), "",
         "não é um banco de dados do Tecoro"},
        {"coluna faltando", "",
         "create table transacoes (pk varchar(36) primary key, codmeio varchar(36), datahora datetime)",
         "a tabela \"transacoes\" não tem a coluna \"valor\""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        teste::TPastaTemporaria pasta;
        if (c.Conteudo.empty()) {
            // When Conteudo is empty, the case's SQL builds the file through ExecutarNoArquivo, at
            // the database path of this loop's folder.
            ExecutarNoArquivo(c.Sql);
        }
        else {
            pasta.Escrever("database.sqlite", c.Conteudo);
        }
        if (c.Corte > 0) {
            const std::string inteiro = pasta.Ler("database.sqlite");
            // 400 rows with 250-character copy-paste texts make the file larger than 65536 bytes,
            // so the cut lands on a data page and not in the header. The assert stops the case if
            // the file came out smaller.
            ASSERT_GT(inteiro.size(), 65536u);
            pasta.Escrever("database.sqlite", inteiro.substr(0, inteiro.size() - c.Corte));
        }
        // The snapshot is taken after any cut, to prove the failed start leaves the file
        // untouched.
        const std::string antes = pasta.Ler("database.sqlite");
        try {
            TkoSQLite banco;
            ADD_FAILURE() << "arquivo aceito";
        }
        catch (const EkoArmazenamento& e) {
            const std::string mensagem = e.what();
            // Every rejection names the full path from ArquivoBanco() as well as the reason, so
            // the message says which file to look at.
            EXPECT_NE(mensagem.find(TkoSQLite::ArquivoBanco()), std::string::npos) << mensagem;
            EXPECT_NE(mensagem.find(c.Motivo), std::string::npos) << mensagem;
        }
        // Byte comparison: the attempt never repairs or rewrites a rejected file.
        EXPECT_TRUE(pasta.Ler("database.sqlite") == antes) << "o arquivo foi alterado";
    }
}

// A window's run of reads uses one connection, closed when the run ends; outside a run every operation closes
// the connection it used, so no store holds the database between operations.
TEST_P(TkoSQLiteTeste, LeiturasSeguidasUsamUmaConexaoFechadaNoFim)
{
    TkoSQLite banco;
    // Returns whichever native handle the connection has, Handle() for SQLite or HandlePG() for
    // PostgreSQL. This lets the same identity check work on both engines.
    const auto conexao = [&banco]() -> const void* {
        return banco.Conexao().Handle() != nullptr ? static_cast<const void*>(banco.Conexao().Handle())
                                                   : static_cast<const void*>(banco.Conexao().HandlePG());
    };
    auto empresa = TkoClients::CriaCliEmpresa();
    TkoMeios meios;
    {
        // While umaConexao lives, the connection stays open between operations; its destruction at
        // the closing brace is what closes it.
        const TkoManterAberta umaConexao(banco.Conexao());
        banco.CarregarEmpresa(*empresa);
        const void* primeira = conexao();
        ASSERT_NE(primeira, nullptr);
        banco.CarregarMeioPgto(meios, false);
        // The same handle shows the second load reused the open connection rather than reopening
        // it.
        EXPECT_EQ(conexao(), primeira);
    }
    EXPECT_FALSE(banco.Conexao().Aberta());
    banco.CarregarEmpresa(*empresa);
    // Outside a TkoManterAberta, one operation opens the connection and closes it again before
    // returning.
    EXPECT_FALSE(banco.Conexao().Aberta());
}

TEST_P(TkoSQLiteTeste, EmpresaCarregaAPrimeiraEGravarSobrescreveAPrimeira)
{
    TkoSQLite banco;
    auto empresa = TkoClients::CriaCliEmpresa();
    banco.CarregarEmpresa(*empresa);
    // A new database loads no company row.
    EXPECT_EQ(empresa->RecordCount(), 0);

    empresa->Append();
    empresa->FieldByName("cnpj").SetAsString("11222333000181");
    empresa->FieldByName("nome").SetAsString("Padaria Pão Quente");
    empresa->FieldByName("cidade").SetAsString("Curitiba");
    // "contato" is a field of the table but not of the stored row, so it comes back empty at the
    // end.
    empresa->FieldByName("contato").SetAsString("não é gravado");
    empresa->Post();
    banco.GravarEmpresa(*empresa);
    EXPECT_EQ(Coluna("select cnpj from empresa", "cnpj"), std::vector<std::string>{"11222333000181"});

    empresa->Edit();
    // Changing cnpj, the primary key, and saving again still leaves one row, now with the new
    // cnpj. GravarEmpresa overwrites that row instead of inserting by key.
    empresa->FieldByName("cnpj").SetAsString("99999999000191");
    empresa->Post();
    banco.GravarEmpresa(*empresa);
    EXPECT_EQ(Coluna("select cnpj from empresa", "cnpj"), std::vector<std::string>{"99999999000191"});

    // A second row is added outside the store. Loading still yields only one row: the one the
    // store wrote, with every field it saved.
    ExecutarNoArquivo("insert into empresa (cnpj, nome) values ('00000000000000', 'Segunda')");
    banco.CarregarEmpresa(*empresa);
    ASSERT_EQ(empresa->RecordCount(), 1);
    EXPECT_EQ(empresa->FieldByName("cnpj").AsString(), "99999999000191");
    EXPECT_EQ(empresa->FieldByName("nome").AsString(), "Padaria Pão Quente");
    EXPECT_EQ(empresa->FieldByName("cidade").AsString(), "Curitiba");
    EXPECT_EQ(empresa->FieldByName("contato").AsString(), "");
}

// Appends and posts one method with convenio BB and timeout 30; callers vary only cod and
// descricao.
void AdicionarMeio(TkoTabela& t, const std::string& cod, const std::string& descricao)
{
    t.Append();
    t.FieldByName("cod").SetAsString(cod);
    t.FieldByName("descricao").SetAsString(descricao);
    t.FieldByName("convenio").SetAsString("BB");
    t.FieldByName("timeout").SetAsInteger(30);
    t.Post();
}

TEST_P(TkoSQLiteTeste, GravarMeioPgtoAtualizaInsereERetiraOsQueFaltam)
{
    TkoSQLite banco;
    auto meios = TkoClients::CriaCliMeioPgto();
    AdicionarMeio(*meios, "a", "A");
    AdicionarMeio(*meios, "b", "B");
    AdicionarMeio(*meios, "c", "C");
    banco.GravarMeioPgto(*meios);
    // A row that is already removed, with its own dataexc, which the next save must leave alone.
    ExecutarNoArquivo(
        "insert into meiopgto (cod, descricao, dataexc) values ('velho', 'Velho', '2020-01-01 00:00:00')");

    // One hour on, so the removal time written next differs from the starting time.
    FRelogio.Avancar(std::chrono::hours(1));
    auto novos = TkoClients::CriaCliMeioPgto();
    AdicionarMeio(*novos, "a", "A nova");
    AdicionarMeio(*novos, "d", "D");
    // The second save lists only a and d. a is updated and d inserted. b and c, now absent, are
    // kept with dataexc set to the current time, while velho keeps the date it already had.
    banco.GravarMeioPgto(*novos);

    TkoMeios ativos;
    // false leaves out rows that have a dataexc; the later load with true gets all five.
    banco.CarregarMeioPgto(ativos, false);
    std::set<std::string> cods;
    for (const auto& m : ativos) {
        cods.insert(m->Cod);
    }
    EXPECT_EQ(cods, (std::set<std::string>{"a", "d"}));
    EXPECT_EQ(ativos.GetCod("a")->Descricao, "A nova");
    // The updated row keeps its timeout.
    EXPECT_EQ(ativos.GetCod("a")->GetTimeOut(), 30);

    TkoMeios todos;
    banco.CarregarMeioPgto(todos, true);
    EXPECT_EQ(todos.GetCount(), 5);
    EXPECT_EQ(Coluna("select dataexc from meiopgto where cod in ('b','c') order by cod", "dataexc"),
              (std::vector<std::string>{"2026-12-13 11:00:00", "2026-12-13 11:00:00"}));
    EXPECT_EQ(Coluna("select dataexc from meiopgto where cod='velho'", "dataexc"),
              std::vector<std::string>{"2020-01-01 00:00:00"});
}

// Real-looking secrets: Base64 texts with "+" and "/", ids with "-", "_" and ".", non-ASCII.
struct TCasoCredencial
{
    // Value of the convenio field; it decides which of the fields in Campos are stored and read
    // back.
    const char* Convenio;
    std::vector<std::pair<const char*, std::string>> Campos; // table field, value
    std::vector<const char*> Legiveis;                       // values that stay readable in the file
};

const std::vector<TCasoCredencial>& CasosCredencial()
{
    // Built once, on the first call, and shared by INSTANTIATE_TEST_SUITE_P. Values hold '+', '/',
    // '=', '-', '_', '.', spaces, accents and raw bytes. PIX keys and certificate or key paths are
    // the readable ones; ids, secrets and passwords are scrambled.
    static const std::vector<TCasoCredencial> casos = {
        {"BB",
         {{"bb_chavePIX", "financeiro@padaria.com.br"},
          {"bb_clientID", "eyJpZCI6ImFiYy0xMjMiLCJjb2RpZ29QdWJsaWNhZG9yIjowfQ.x_y-z"},
          {"bb_clientSecret", "eyTmLGD9HgPkNhE+Q3ZtROIbAVJrx3TyU03mHlC2/Tv=="}},
         {"financeiro@padaria.com.br"}},
        {"PAGSEG",
         {{"pagSeguroChavePIX", "+5541999998888"},
          {"pagSeguroClientID", "a1b2c3d4-e5f6-7890-abcd-ef1234567890"},
          {"pagSeguroClientSecret", "s3cr3t+/with~every.char_-!ção"},
          {"pagSeguroArquivoChavePrivada", "/home/caixa/certs/pagseguro.key"},
          {"pagSeguroCertificado", "/home/caixa/certs/pagseguro.pem"}},
         {"+5541999998888", "/home/caixa/certs/pagseguro.key", "/home/caixa/certs/pagseguro.pem"}},
        {"SICRED",
         {{"sicrediChavePIX", "12345678000190"},
          {"sicrediClientID", "Q2xpZW50ZUlE"},
          {"sicrediClientSecret", "\xff\xfe binary?"},
          {"sicrediArquivoChavePrivada", "C:\\certs\\sicredi.key"},
          {"sicrediCertificado", "C:\\certs\\sicredi.cer"}},
         {"12345678000190", "C:\\certs\\sicredi.key", "C:\\certs\\sicredi.cer"}},
        {"SANTAN",
         {{"santanderChavePIX", "5f0c7e1a-8b2d-4c3e-9f4a-1b2c3d4e5f60"},
          {"santanderConsumerKey", "abc"},
          {"santanderConsumerSecret", "kJ8+/Lm9=="},
          {"santanderArquivoPFX", "/certs/santander.pfx"},
          {"santanderSenhaPFX", "senha com espaço & símbolos #1"}},
         {"5f0c7e1a-8b2d-4c3e-9f4a-1b2c3d4e5f60", "/certs/santander.pfx"}},
        {"SICOOB",
         {{"sicoobChavePIX", "pix@sicoob.example"},
          {"sicoobClientID", "9b5c6d7e-0000-1111-2222-333344445555"},
          {"sicoobArquivoChavePrivada", "/certs/sicoob.key"},
          {"sicoobArquivoCertificado", "/certs/sicoob.pem"}},
         {"pix@sicoob.example", "/certs/sicoob.key", "/certs/sicoob.pem"}},
        {"ITAU",
         {{"itauChavePix", "itau@empresa.example"},
          {"itauClientID", "b1e2-c3d4_itau.client"},
          {"itauClientSecret", "Zm9v+YmFy/YmF6"},
          {"itauArquivoChavePrivada", "/certs/itau.key"},
          {"itauArquivoCertificado", "/certs/itau.crt"}},
         {"itau@empresa.example", "/certs/itau.key", "/certs/itau.crt"}},
    };
    return casos;
}

class TkoSQLiteCredencial : public TBaseBanco,
                            public ::testing::TestWithParam<std::tuple<koTipoConexao, TCasoCredencial>>
{
protected:
    // The engine is the first element of the parameter, and the convenio case is the second.
    void SetUp() override { UsarMotor(std::get<0>(GetParam())); }
};

TEST_P(TkoSQLiteCredencial, SegredosVoltamExatamenteEOsCifradosNaoFicamLegiveis)
{
    const auto& caso = std::get<1>(GetParam());
    TkoSQLite banco;
    auto meios = TkoClients::CriaCliMeioPgto();
    meios->Append();
    meios->FieldByName("cod").SetAsString("m1");
    meios->FieldByName("descricao").SetAsString("Conta");
    meios->FieldByName("convenio").SetAsString(caso.Convenio);
    meios->FieldByName("timeout").SetAsInteger(15);
    for (const auto& [campo, valor] : caso.Campos) {
        meios->FieldByName(campo).SetAsString(valor);
    }
    meios->Post();
    banco.GravarMeioPgto(*meios);

    // What the file holds: scrambled values use letters and digits only; plain ones are there as typed.
    const std::string configuracao = Coluna("select configuracao from meiopgto", "configuracao").at(0);
    const std::string bb = Coluna("select bb_clientid || bb_clientsecret as t from meiopgto", "t").at(0);
    std::set<std::string> legiveis(caso.Legiveis.begin(), caso.Legiveis.end());
    for (const auto& [campo, valor] : caso.Campos) {
        const bool legivel = legiveis.count(valor) > 0;
        // The stored text is configuracao plus the three BB columns. Each value must appear in it
        // exactly when it is one of Legiveis, so a scrambled value never shows in plain.
        const std::string arquivo = configuracao + bb + Coluna("select bb_chavepix from meiopgto", "bb_chavepix")[0];
        EXPECT_EQ(arquivo.find(valor) != std::string::npos, legivel) << campo;
    }
    // configuracao is either empty or ends with CRLF: every line is terminated, the last one too.
    EXPECT_TRUE(configuracao.empty() || configuracao.substr(configuracao.size() - 2) == "\r\n");
    std::string cifrados = bb;
    for (const auto& linha : SepararTexto(configuracao, "\r\n")) {
        // Takes the value part of the line. Each value that is not one of the readable ones joins
        // the scrambled text.
        const std::string valor = ParteDoTexto(linha, "=", 2);
        if (!linha.empty() && legiveis.count(valor) == 0) {
            cifrados += valor;
        }
    }
    // Every case has at least one scrambled value.
    EXPECT_FALSE(cifrados.empty());
    // Scrambled text must be letters and digits only, so no '+', '/', '=', space or raw byte from
    // the plain values gets through.
    for (char c : cifrados) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << cifrados;
    }

    auto lidos = TkoClients::CriaCliMeioPgto();
    banco.CarregarMeioPgto(*lidos, false);
    ASSERT_EQ(lidos->RecordCount(), 1);
    for (const auto& [campo, valor] : caso.Campos) {
        EXPECT_EQ(lidos->FieldByName(campo).AsString(), valor) << campo;
    }
    // The table loader spreads configuracao over the named fields and leaves the configuracao
    // field itself empty.
    EXPECT_EQ(lidos->FieldByName("configuracao").AsString(), "");

    TkoMeios lista;
    banco.CarregarMeioPgto(lista, false);
    ASSERT_EQ(lista.GetCount(), 1);
    const TkoMeioPgto& m = *lista.GetIndice(0);
    const std::vector<std::pair<const char*, std::string>> propriedades = {
        {"bb_chavePIX", m.bb_ChavePIX},
        {"bb_clientID", m.bb_ClientID},
        {"bb_clientSecret", m.bb_ClientSecret},
        {"pagSeguroChavePIX", m.PagSeguroChavePix},
        {"pagSeguroClientID", m.PagSeguroClientID},
        {"pagSeguroClientSecret", m.PagSeguroClientSecret},
        {"pagSeguroArquivoChavePrivada", m.PagSeguroArquivoChavePrivada},
        {"pagSeguroCertificado", m.PagSeguroCertificado},
        {"sicrediChavePIX", m.SicrediChavePix},
        {"sicrediClientID", m.SicrediClientID},
        {"sicrediClientSecret", m.SicrediClientSecret},
        {"sicrediArquivoChavePrivada", m.SicrediArquivoChavePrivada},
        {"sicrediCertificado", m.SicrediCertificado},
        {"santanderChavePIX", m.SantanderChavePix},
        {"santanderConsumerKey", m.SantanderConsumerKey},
        {"santanderConsumerSecret", m.SantanderConsumerSecret},
        {"santanderArquivoPFX", m.SantanderArquivoPFX},
        {"santanderSenhaPFX", m.SantanderSenhaPFX},
        {"sicoobChavePIX", m.SicoobChavePix},
        {"sicoobClientID", m.SicoobClientID},
        {"sicoobArquivoChavePrivada", m.SicoobArquivoChavePrivada},
        {"sicoobArquivoCertificado", m.SicoobArquivoCertificado},
        {"itauChavePix", m.ItauChavePix},
        {"itauClientID", m.ItauClientID},
        {"itauClientSecret", m.ItauClientSecret},
        {"itauArquivoChavePrivada", m.ItauArquivoChavePrivada},
        {"itauArquivoCertificado", m.ItauArquivoCertificado},
    };
    // Each property is compared with the case's value or, when the case lacks that field, with "".
    // This shows a value of one convenio never lands in another convenio's property.
    for (const auto& [nome, lido] : propriedades) {
        std::string esperado;
        for (const auto& [campo, valor] : caso.Campos) {
            if (std::string(campo) == nome) {
                esperado = valor;
            }
        }
        EXPECT_EQ(lido, esperado) << nome;
    }
    EXPECT_EQ(m.Convenio, caso.Convenio);
    // The timeout makes the round trip too.
    EXPECT_EQ(m.GetTimeOut(), 15);
}

// Six convenios on two engines give twelve runs, each named engine then convenio, such as
// "SQLiteBB".
INSTANTIATE_TEST_SUITE_P(
    PorConvenio, TkoSQLiteCredencial,
    ::testing::Combine(::testing::Values(koTipoConexao::kotcSqlLite, koTipoConexao::kotcPostgreSQL),
                       ::testing::ValuesIn(CasosCredencial())),
    [](const auto& info) { return NomeDoMotor(std::get<0>(info.param)) + std::get<1>(info.param).Convenio; });

TEST_P(TkoSQLiteTeste, LinhasDeOutroConvenioSaoIgnoradasEConfiguracaoDaTelaEhRespeitada)
{
    TkoSQLite banco;
    auto meios = TkoClients::CriaCliMeioPgto();
    meios->Append();
    meios->FieldByName("cod").SetAsString("m1");
    meios->FieldByName("convenio").SetAsString("SICOOB");
    // As the settings screen builds it: names in any case, an empty value, a line of another PSP.
    meios->FieldByName("configuracao")
        .SetAsString("SICOOBCHAVEPIX=chave\r\nsicoobClientID=id+/=\nsicoobArquivoChavePrivada=\r\nitauClientID=x\r\n");
    meios->Post();
    // Of these lines only sicoobChavePIX and sicoobClientID survive. The empty value is not
    // written, the ITAU line is dropped, and the bare "\n" still ends its line.
    banco.GravarMeioPgto(*meios);
    const std::string configuracao = Coluna("select configuracao from meiopgto", "configuracao").at(0);
    // An empty value leaves no line behind, not even its name.
    EXPECT_EQ(configuracao.find("sicoobArquivoChavePrivada"), std::string::npos) << configuracao;
    // The client id is stored scrambled, so its plain text is absent.
    EXPECT_EQ(configuracao.find("id+/="), std::string::npos) << configuracao;

    TkoMeios lista;
    banco.CarregarMeioPgto(lista, true);
    const TkoMeioPgto& m = *lista.GetIndice(0);
    // The upper-case name still fills SicoobChavePix.
    EXPECT_EQ(m.SicoobChavePix, "chave");
    EXPECT_EQ(m.SicoobClientID, "id+/=");
    EXPECT_EQ(m.ItauClientID, "");
}

// Builds a charge of method m1 worth 12345 cents, with an accented comment, TxID "tx" + pk and
// expiry ten minutes after quando. Its copy-paste and QR texts are 250 characters and its
// infoPagador 60. The table loader gives back 50 of those 60, while the archive checks expect all
// 60 stored.
TkoTransacao Transacao(const std::string& pk, TDataHora quando, int status)
{
    TkoTransacao t;
    t.PK = pk;
    t.CodMeio = "m1";
    t.DataHora = quando;
    t.Valor = TkoMoeda::DeCentavos(12345);
    t.Comentario = "café";
    t.TxID = "tx" + pk;
    t.DataExpiracao = quando.IncMinutos(10);
    t.Status = status;
    t.CopiaECola = std::string(250, 'c');
    t.qrCode = t.CopiaECola;
    t.infoPagador = std::string(60, 'i');
    return t;
}

TEST_P(TkoSQLiteTeste, TransacaoGravadaVoltaInteiraNaTabelaENaListaSemCopiaECola)
{
    TkoSQLite banco;
    const TkoTransacao t = Transacao("p1", TDataHora::Criar(2026, 12, 13, 9, 30, 15), 1);
    banco.GravarTransacao(t);
    // A second save of the same pk throws: GravarTransacao only inserts.
    EXPECT_THROW(banco.GravarTransacao(t), EkoArmazenamento);

    auto tabela = TkoClients::CriaCliTransacoes();
    banco.CarregarTransacoes(*tabela, "");
    ASSERT_EQ(tabela->RecordCount(), 1);
    EXPECT_EQ(tabela->FieldByName("pk").AsString(), "p1");
    EXPECT_EQ(tabela->FieldByName("datahora").AsDataHora(), t.DataHora);
    EXPECT_EQ(tabela->FieldByName("dataexpiracao").AsDataHora(), t.DataExpiracao);
    EXPECT_EQ(tabela->FieldByName("valor").AsMoeda(), t.Valor);
    EXPECT_EQ(tabela->FieldByName("status").AsInteger(), 1);
    EXPECT_EQ(tabela->FieldByName("comentario").AsString(), "café");
    EXPECT_EQ(tabela->FieldByName("copiaecola").AsString(), std::string(250, 'c'));
    EXPECT_EQ(tabela->FieldByName("qrcode").AsString(), std::string(250, 'c'));
    // The table's field holds 50 of the 60 characters saved.
    EXPECT_EQ(tabela->FieldByName("infopagador").AsString(), std::string(50, 'i'));

    TkoTransacao paga = t;
    paga.Status = 2;
    paga.E2E = "E0000000020261213093015abcdefghij";
    paga.infoPagador = "obrigado";
    // GravarConclusao writes the settled status, E2E and infoPagador; the value and dates stay as
    // first saved.
    banco.GravarConclusao(paga);

    TkoTransacoes lista;
    banco.CarregarTransacoes(lista, FiltroPorPK("p1").Texto, FiltroPorPK("p1").Parametros);
    ASSERT_EQ(lista.GetCount(), 1);
    const TkoTransacao& lida = *lista.GetIndice(0);
    EXPECT_EQ(lida.Status, 2);
    EXPECT_EQ(lida.E2E, paga.E2E);
    EXPECT_EQ(lida.infoPagador, "obrigado");
    EXPECT_EQ(lida.Valor, t.Valor);
    EXPECT_EQ(lida.DataHora, t.DataHora);
    EXPECT_EQ(lida.TxID, "txp1");
    // The list loader leaves CopiaECola and qrCode empty, unlike the table loader, which returned
    // both in full.
    EXPECT_EQ(lida.CopiaECola, "");
    EXPECT_EQ(lida.qrCode, "");
}

TEST_P(TkoSQLiteTeste, ValoresDigitadosNaCondicaoNaoMudamOSql)
{
    TkoSQLite banco;
    banco.GravarTransacao(Transacao("p1", Agora(), 1));
    // Each pk closes a quote, double or single, and adds SQL of its own. None finds a row and the
    // table still holds one, so FiltroPorPK passes the value as a bound parameter and never as SQL
    // text.
    for (const std::string pk : {"x\" or \"1\"=\"1", "x' or '1'='1", "p1\"; delete from transacoes; --"}) {
        TkoTransacoes lista;
        const auto filtro = FiltroPorPK(pk);
        banco.CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
        EXPECT_EQ(lista.GetCount(), 0) << pk;
    }
    EXPECT_EQ(Coluna("select count(*) as n from transacoes", "n"), std::vector<std::string>{"1"});
}

TEST_P(TkoSQLiteTeste, VisaoDoDiaMostraPendentesERecentesNaOrdemCerta)
{
    TkoSQLite banco;
    const TDataHora hoje = Agora().Data();
    struct Linha
    {
        const char* PK;
        int Dias; // before today
        int Hora;
        int Status;
        bool NaVisao;
    };
    // Traced with FiltroTransacoes(Agora()): pending charges show at any age. Received ones show
    // from the start of the day two days back (recebida-2d at 00:00 in, recebida-3d out). Expired
    // ones show from the start of yesterday (expirada-1d at 00:00 in, expirada-2d at 23:00 out),
    // and cancelada-2d is out. Rows come grouped by status, newest first within a group.
    const Linha linhas[] = {
        {"pendente-antiga", 30, 10, 1, true}, {"pendente-hoje", 0, 9, 1, true},  {"recebida-2d", 2, 0, 2, true},
        {"recebida-3d", 3, 23, 2, false},     {"recebida-hoje", 0, 8, 2, true},  {"expirada-1d", 1, 0, 3, true},
        {"expirada-2d", 2, 23, 3, false},     {"cancelada-hoje", 0, 7, 4, true}, {"cancelada-2d", 2, 12, 4, false},
    };
    for (const auto& l : linhas) {
        banco.GravarTransacao(Transacao(l.PK, hoje.IncDias(-l.Dias).IncMinutos(60 * l.Hora), l.Status));
    }
    auto tabela = TkoClients::CriaCliTransacoes();
    const auto filtro = FiltroTransacoes(Agora());
    banco.CarregarTransacoes(*tabela, filtro.Texto, filtro.Parametros);
    std::vector<std::string> vistos;
    for (tabela->First(); !tabela->Eof(); tabela->Next()) {
        vistos.push_back(tabela->FieldByName("pk").AsString());
    }
    EXPECT_EQ(vistos, (std::vector<std::string>{"pendente-hoje", "pendente-antiga", "recebida-hoje", "recebida-2d",
                                                "expirada-1d", "cancelada-hoje"}));
    tabela->First();
    // After a load, First puts the cursor on record 1.
    EXPECT_EQ(tabela->RecNo(), 1);
}

TEST_P(TkoSQLiteTeste, NaoConfirmadasFicamComAsPendentesEAsQueFalharamComAsCanceladas)
{
    TkoSQLite banco;
    const TDataHora hoje = Agora().Data();
    const struct
    {
        const char* PK;
        int Dias;
        int Status;
    } linhas[] = {{"pendente-hoje", 0, kStatusPendente},
                  {"nao-confirmada-1d", 1, kStatusNaoConfirmado},
                  {"pendente-antiga", 30, kStatusPendente},
                  {"cancelada-hoje", 0, kStatusCancelado},
                  {"falhou-1d", 1, kStatusFalhou},
                  {"falhou-2d", 2, kStatusFalhou},
                  {"nao-confirmada-90d", 90, kStatusNaoConfirmado}};
    for (const auto& l : linhas) {
        banco.GravarTransacao(Transacao(l.PK, hoje.IncDias(-l.Dias).IncMinutos(60), l.Status));
    }
    auto tabela = TkoClients::CriaCliTransacoes();
    const auto filtro = FiltroTransacoes(Agora());
    banco.CarregarTransacoes(*tabela, filtro.Texto, filtro.Parametros);
    std::vector<std::string> vistos;
    for (tabela->First(); !tabela->Eof(); tabela->Next()) {
        vistos.push_back(tabela->FieldByName("pk").AsString());
    }
    // Unconfirmed charges join the pending group at any age and sort by date within it, so
    // nao-confirmada-1d falls between the two pending rows. Failed ones join the cancelled group
    // and its short window, so falhou-2d is left out.
    EXPECT_EQ(vistos, (std::vector<std::string>{"pendente-hoje", "nao-confirmada-1d", "pendente-antiga",
                                                "nao-confirmada-90d", "cancelada-hoje", "falhou-1d"}));
}

TEST_P(TkoSQLiteTeste, GravarConfirmacaoEscreveOQueOPSPDeuSoNaLinhaDaChave)
{
    TkoSQLite banco;
    TkoTransacao t = Transacao("p1", Agora(), kStatusNaoConfirmado);
    // Saved first with no TxID, copy-paste or QR text.
    t.TxID.clear();
    t.CopiaECola.clear();
    t.qrCode.clear();
    banco.GravarTransacao(t);
    // p2 is a bystander that the confirmation must leave alone.
    banco.GravarTransacao(Transacao("p2", Agora(), kStatusNaoConfirmado));
    t.TxID = "txdopsp";
    t.CopiaECola = "000201copia";
    t.qrCode = "000201qr";
    t.DataExpiracao = t.DataHora.IncMinutos(30);
    t.Status = kStatusPendente;
    t.Valor = TkoMoeda::DeCentavos(1); // not a confirmation's business
    // Only the PSP's fields change: TxID, copy-paste, QR, expiry and status. The value stays 12345
    // cents, as checked below.
    banco.GravarConfirmacao(t);

    auto tabela = TkoClients::CriaCliTransacoes();
    banco.CarregarTransacoes(*tabela, "order by pk");
    EXPECT_EQ(tabela->FieldByName("txid").AsString(), "txdopsp");
    EXPECT_EQ(tabela->FieldByName("copiaecola").AsString(), "000201copia");
    EXPECT_EQ(tabela->FieldByName("qrcode").AsString(), "000201qr");
    EXPECT_EQ(tabela->FieldByName("dataexpiracao").AsDataHora(), t.DataHora.IncMinutos(30));
    EXPECT_EQ(tabela->FieldByName("status").AsInteger(), kStatusPendente);
    EXPECT_EQ(tabela->FieldByName("valor").AsMoeda(), TkoMoeda::DeCentavos(12345));
    // Rows come ordered by pk, so the next one is p2, unchanged.
    tabela->Next();
    EXPECT_EQ(tabela->FieldByName("txid").AsString(), "txp2");
    EXPECT_EQ(tabela->FieldByName("status").AsInteger(), kStatusNaoConfirmado);
}

TEST_P(TkoSQLiteTeste, CondicaoComErroDeixaATabelaComoEstava)
{
    TkoSQLite banco;
    banco.GravarTransacao(Transacao("p1", Agora(), 1));
    auto tabela = TkoClients::CriaCliTransacoes();
    banco.CarregarTransacoes(*tabela, "");
    // A condition naming a missing column throws EkoArmazenamento. The table keeps the row from
    // the earlier load rather than being left empty, and the connection is closed again.
    EXPECT_THROW(banco.CarregarTransacoes(*tabela, "where coluna_que_nao_existe=1"), EkoArmazenamento);
    EXPECT_EQ(tabela->RecordCount(), 1);
    EXPECT_FALSE(banco.Conexao().Aberta());
}

// Opens a named SQLite file directly, ignoring config.ini, and returns column 0 of each row as
// text.
std::vector<std::string> ColunaNoArquivo(const std::string& arquivo, const std::string& sql)
{
    TkoConexao c(koTipoConexao::kotcSqlLite);
    c.Database = arquivo;
    c.Abrir();
    TkoQuery q(c, sql);
    q.Abrir();
    std::vector<std::string> valores;
    for (; !q.Eof(); q.Proximo()) {
        valores.push_back(q.Campo(0).AsString());
    }
    return valores;
}

// Reads the archive: its own file next to the local database, a table of the same database on a server.
std::vector<std::string> ColunaDoHistorico(const std::string& sql)
{
    if (!TkoSQLite::NoServidor()) {
        return ColunaNoArquivo(TkoSQLite::ArquivoHistorico(), sql);
    }
    std::string noServidor = sql;
    // The server keeps the archive as the table historico_transacoes in the same database. The
    // first "from transacoes", 15 characters long, is rewritten, so sql must contain that phrase.
    noServidor.replace(noServidor.find("from transacoes"), 15, "from historico_transacoes");
    TkoConexao c;
    TkoSQLite::ConfigurarConexao(c);
    c.Abrir();
    TkoQuery q(c, noServidor);
    q.Abrir();
    std::vector<std::string> valores;
    for (; !q.Eof(); q.Proximo()) {
        valores.push_back(q.Campo(0).AsString());
    }
    return valores;
}

TEST_P(TkoSQLiteTeste, DeletarTransacoesMoveAsDeMaisDe200DiasParaOHistorico)
{
    TkoSQLite banco;
    const TDataHora agora = Agora();
    // Rows placed around 200 days back. Both 201-day rows go, whatever their status, and so does
    // the one 200 days and one second old. The one a second short of 200 days stays with the
    // 199-day row, so only rows older than now minus 200 days move.
    banco.GravarTransacao(Transacao("201-pendente", agora.IncDias(-201), 1));
    banco.GravarTransacao(Transacao("201-recebida", agora.IncDias(-201), 2));
    banco.GravarTransacao(Transacao("200-e-1s", agora.IncDias(-200).IncSegundos(-1), 2));
    banco.GravarTransacao(Transacao("200-mais-1s", agora.IncDias(-200).IncSegundos(1), 4));
    banco.GravarTransacao(Transacao("199-pendente", agora.IncDias(-199), 1));
    const std::string historico = FPasta.Arquivo("historico.sqlite");
    // The archive is historico.sqlite in the program folder, beside database.sqlite.
    EXPECT_EQ(TkoSQLite::ArquivoHistorico(), historico);
    const auto doHistorico = [](const std::string& sql) { return ColunaDoHistorico(sql); };
    // The call returns how many rows moved.
    EXPECT_EQ(banco.DeletarTransacoes(), 3);
    EXPECT_EQ(Coluna("select pk from transacoes order by pk", "pk"),
              (std::vector<std::string>{"199-pendente", "200-mais-1s"}));
    // Every column of the moved rows, whole, in the archive.
    const std::string todas = "select pk || '|' || codmeio || '|' || datahora || '|' || valor || '|' || comentario || "
                              "'|' || txid || '|' || copiaecola || '|' || qrcode || '|' || infopagador || '|' || "
                              "dataexpiracao || '|' || status from transacoes order by pk";
    const auto movidas = doHistorico(todas);
    ASSERT_EQ(movidas.size(), 3u);
    const TkoTransacao t = Transacao("201-recebida", agora.IncDias(-201), 2);
    // Rows are sorted by pk, so index 2 is 201-recebida. Every column arrives whole: 123.45 as the
    // value, both dates matching the first 19 characters of their ISO form, and the full
    // 60-character infoPagador.
    EXPECT_EQ(movidas[2], "201-recebida|m1|" + t.DataHora.FormatarISO().substr(0, 19) + "|123.45|café|tx201-recebida|" +
                              t.CopiaECola + "|" + t.qrCode + "|" + t.infoPagador + "|" +
                              t.DataExpiracao.FormatarISO().substr(0, 19) + "|2");
    EXPECT_EQ(doHistorico("select pk from transacoes order by pk"),
              (std::vector<std::string>{"200-e-1s", "201-pendente", "201-recebida"}));
    // The lists read the archive by date through an index, as they read the working table.
    const auto indices =
        NoServidor() ? Coluna("select indexdef from pg_indexes where tablename = 'historico_transacoes'", "indexdef")
                     : ColunaNoArquivo(historico, "select sql from sqlite_master where type = 'index'");
    // The archive has an index on datahora. On the server it is found through pg_indexes, and for
    // the file through sqlite_master.
    EXPECT_TRUE(std::any_of(indices.begin(), indices.end(), [](const std::string& i) {
        return i.find("(datahora)") != std::string::npos;
    })) << testing::PrintToString(indices);

    // The next start finds nothing old: neither file changes.
    if (!NoServidor()) {
        // File only: a call with nothing old returns 0 and leaves the archive byte for byte the
        // same.
        const std::string antes = FPasta.Ler("historico.sqlite");
        EXPECT_EQ(banco.DeletarTransacoes(), 0);
        EXPECT_TRUE(FPasta.Ler("historico.sqlite") == antes);
    }

    // Later moves add to the archive.
    FRelogio.Avancar(std::chrono::hours(24 * 2));
    // Two days on, 200-mais-1s and 199-pendente are past the cutoff. Both move, leaving the
    // working table empty and the archive with all five.
    EXPECT_EQ(banco.DeletarTransacoes(), 2);
    EXPECT_EQ(Coluna("select pk from transacoes", "pk"), std::vector<std::string>{});
    EXPECT_EQ(doHistorico("select count(*) from transacoes"), std::vector<std::string>{"5"});
}

TEST_F(TkoSQLiteArquivo, SemLinhasAntigasOHistoricoNaoECriado)
{
    TkoSQLite banco;
    banco.GravarTransacao(Transacao("hoje", Agora(), 1));
    // Nothing is old enough, so no archive file is created and the row stays.
    banco.DeletarTransacoes();
    EXPECT_FALSE(std::filesystem::exists(FPasta.Arquivo("historico.sqlite")));
    EXPECT_EQ(Coluna("select pk from transacoes", "pk"), std::vector<std::string>{"hoje"});
}

TEST_P(TkoSQLiteTeste, RetencaoVemDoConfigIni)
{
    struct Caso
    {
        const char* Config;
        std::vector<std::string> Ficam;
    };
    // Traced: 30 days keeps only 29-dias. 0 is not accepted, so the 200-day default applies and
    // keeps 29, 31 and 199. 365 keeps all four.
    const Caso casos[] = {
        {"[config]\r\nwDiasRetencao=30\r\n", {"29-dias"}},
        {"[config]\r\nwDiasRetencao=0\r\n", {"199-dias", "29-dias", "31-dias"}}, // nonsense: the default
        {"[config]\r\nwDiasRetencao=365\r\n", {"199-dias", "201-dias", "29-dias", "31-dias"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Config);
        teste::TPastaTemporaria pasta;
        pasta.Escrever("config.ini", c.Config);
        // Called after config.ini is written, so on the server the retention setting and the
        // pointer to the new database end up in the same folder's file.
        UsarMotor(GetParam());
        TkoSQLite banco;
        for (int dias : {29, 31, 199, 201}) {
            banco.GravarTransacao(Transacao(std::to_string(dias) + "-dias", Agora().IncDias(-dias), 2));
        }
        banco.DeletarTransacoes();
        EXPECT_EQ(Coluna("select pk from transacoes order by pk", "pk"), c.Ficam);
    }
}

TEST_F(TkoSQLiteArquivo, HistoricoDanificadoNaoApagaNada)
{
    TkoSQLite banco;
    banco.GravarTransacao(Transacao("velha", Agora().IncDias(-300), 2));
    // The archive is replaced by plain text, so the move cannot write there.
    FPasta.Escrever("historico.sqlite", std::string("isto não é um banco de dados, só um texto comprido qualquer"));
    try {
        banco.DeletarTransacoes();
        FAIL() << "sem erro";
    }
    catch (const EkoArmazenamento& e) {
        EXPECT_NE(std::string(e.what()).find(FPasta.Arquivo("historico.sqlite")), std::string::npos) << e.what();
    }
    // The failure leaves the old row in transacoes: nothing is deleted unless the archive took it.
    EXPECT_EQ(Coluna("select pk from transacoes", "pk"), std::vector<std::string>{"velha"});
}

TEST_F(TkoSQLiteArquivo, HistoricoDeOutroProgramaOuDanificadoNuncaEUsado)
{
    // A real archive, with enough rows to fill many pages, to be damaged below.
    const auto historicoComLinhas = [](const std::string& arquivo) {
        TkoConexao c(koTipoConexao::kotcSqlLite);
        c.Database = arquivo;
        // Creates the archive table from TabelaTransacoes().Criar and fills 400 rows of 250
        // characters, enough pages for a one-byte cut to land past the header.
        c.Executar(std::string(TabelaTransacoes().Criar) +
                   "; with recursive n(i) as (select 1 union all select i + 1 from n where i < 400) insert into "
                   "transacoes (pk, datahora, copiaecola, status) select 'pk' || i, '2025-12-13 10:00:00', "
                   "printf('%.250c', 'x'), 2 from n;");
    };
    const struct
    {
        const char* Nome;
        std::function<void(const std::string&)> Fazer;
        const char* Motivo;
    } casos[] = {
        {"outro programa",
         [](const std::string& a) {
             TkoConexao c(koTipoConexao::kotcSqlLite);
             c.Database = a;
             c.Executar("create table clientes (id integer primary key, nome text); insert into clientes (nome) "
                        "values ('Ana')");
         },
         "tem a tabela \"clientes\""},
        {"outro programa com uma tabela transacoes",
         [](const std::string& a) {
             TkoConexao c(koTipoConexao::kotcSqlLite);
             c.Database = a;
             c.Executar("create table transacoes (id integer primary key, total real)");
         },
         "não tem a coluna \"pk\""},
        {"cortado em 1 byte",
         [&](const std::string& a) {
             historicoComLinhas(a);
             const std::string inteiro = FPasta.Ler("historico.sqlite");
             FPasta.Escrever("historico.sqlite", inteiro.substr(0, inteiro.size() - 1));
         },
         "o arquivo está cortado"},
        {"texto qualquer",
         [&](const std::string&) {
             FPasta.Escrever("historico.sqlite", "isto não é um banco de dados, só um texto comprido qualquer");
         },
         "não é um histórico do Tecoro"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        const std::string arquivo = FPasta.Arquivo("historico.sqlite");
        // Each case starts from no archive and builds its own.
        std::filesystem::remove(arquivo);
        c.Fazer(arquivo);
        const std::string antes = FPasta.Ler("historico.sqlite");
        // A fresh program folder each time: this file was never checked in the process.
        teste::TPastaTemporaria outra;
        // The copy in outra is what the store meets, and it must end equal to the bytes saved in
        // antes.
        std::filesystem::copy_file(arquivo, outra.Arquivo("historico.sqlite"));
        TkoSQLite banco; // the start goes on
        banco.GravarTransacao(Transacao("velha", Agora().IncDias(-300), 2));
        // Both paths that read the archive must refuse it with the same message: moving old rows,
        // and reading a period from the start.
        const std::function<void()> usos[] = {
            [&] { banco.DeletarTransacoes(); },
            [&] {
                auto tabela = TkoClients::CriaCliTransacoes();
                banco.CarregarTransacoesDoPeriodo(*tabela, TDataHora(), "");
            },
        };
        for (const auto& usar : usos) {
            try {
                usar();
                ADD_FAILURE() << "histórico aceito";
            }
            catch (const EkoArmazenamento& e) {
                const std::string mensagem = e.what();
                // The message names the archive by its quoted path in outra, then gives the
                // reason.
                EXPECT_NE(mensagem.find("histórico de transações \"" + outra.Arquivo("historico.sqlite") + "\""),
                          std::string::npos)
                    << mensagem;
                EXPECT_NE(mensagem.find(c.Motivo), std::string::npos) << mensagem;
            }
        }
        EXPECT_TRUE(outra.Ler("historico.sqlite") == antes) << "o arquivo foi alterado";
        // The old row is still in the working table: a refused archive never costs a row.
        EXPECT_EQ(Coluna("select pk from transacoes", "pk"), std::vector<std::string>{"velha"});
    }
}

TEST_F(TkoSQLiteArquivo, HistoricoAntigoGanhaAsColunasNovas)
{
    {
        TkoConexao c(koTipoConexao::kotcSqlLite);
        c.Database = FPasta.Arquivo("historico.sqlite");
        // An archive table without infopagador; the next move must add that column before copying
        // rows into it.
        c.Executar("create table transacoes (pk varchar(36) not null primary key, codmeio, datahora, valor, "
                   "comentario, txid, e2e, copiaecola, qrcode, dataexpiracao, status)");
    }
    TkoSQLite banco;
    banco.GravarTransacao(Transacao("velha", Agora().IncDias(-300), 2));
    banco.DeletarTransacoes();
    // The moved row arrives with all 60 characters of infoPagador.
    EXPECT_EQ(ColunaNoArquivo(FPasta.Arquivo("historico.sqlite"), "select infopagador from transacoes"),
              std::vector<std::string>{std::string(60, 'i')});
}

TEST_P(TkoSQLiteTeste, PeriodoQuePassaDoCorteLeTambemOHistorico)
{
    TkoSQLite banco;
    const TDataHora agora = Agora();
    banco.GravarTransacao(Transacao("velha", agora.IncDias(-250), 2));
    banco.GravarTransacao(Transacao("recente", agora.IncDias(-10), 2));
    // velha, 250 days old, goes to the archive; recente stays.
    banco.DeletarTransacoes();
    struct Caso
    {
        TDataHora Inicio;
        std::vector<std::string> Lidas;
    };
    // A zero start means no lower bound and reads both places. A start before the cutoff reads the
    // archive too. A start 30 days back stays within the working table and finds only recente.
    const Caso casos[] = {
        {TDataHora(), {"recente", "velha"}},
        {agora.IncDias(-300), {"recente", "velha"}},
        {agora.IncDias(-30), {"recente"}},
    };
    for (const auto& c : casos) {
        auto tabela = TkoClients::CriaCliTransacoes();
        TkoParametrosSQL parametros;
        std::string condicao = "where status=2";
        // Only a set start adds the date condition, bound as :ini, to the condition both sources
        // are queried with.
        if (!c.Inicio.Zero()) {
            condicao += " and datahora >= :ini";
            parametros.emplace_back("ini", ValorDe(c.Inicio));
        }
        banco.CarregarTransacoesDoPeriodo(*tabela, c.Inicio, condicao + " order by pk", parametros);
        std::vector<std::string> lidas;
        for (tabela->First(); !tabela->Eof(); tabela->Next()) {
            lidas.push_back(tabela->FieldByName("pk").AsString());
        }
        EXPECT_EQ(lidas, c.Lidas);
    }
    // The working table alone, as the main window reads it.
    EXPECT_EQ(Coluna("select pk from transacoes", "pk"), std::vector<std::string>{"recente"});
}

TEST_F(TkoSQLiteArquivo, DemonstracaoTemSeusProprioArquivosEOsReaisFicamIntactos)
{
    const TDataHora agora = Agora();
    {
        TkoSQLite banco;
        banco.GravarTransacao(Transacao("real-velha", agora.IncDias(-300), 2));
        banco.DeletarTransacoes();
        banco.GravarTransacao(Transacao("real", agora, 2));
    }
    // Snapshots of the real database and archive, to prove demonstration mode never writes them.
    const std::string real = FPasta.Ler("database.sqlite");
    const std::string historicoReal = FPasta.Ler("historico.sqlite");

    FPasta.Escrever("config.ini", "[config]\r\nwDemo=SIM\r\n");
    // With wDemo=SIM, both names switch to the -demonstracao files in the same folder.
    EXPECT_EQ(TkoSQLite::ArquivoBanco(), FPasta.Arquivo("database-demonstracao.sqlite"));
    EXPECT_EQ(TkoSQLite::ArquivoHistorico(), FPasta.Arquivo("historico-demonstracao.sqlite"));
    {
        TkoSQLite banco;
        auto tabela = TkoClients::CriaCliTransacoes();
        banco.CarregarTransacoesDoPeriodo(*tabela, TDataHora(), "");
        // Demonstration mode starts empty and shows none of the real rows.
        EXPECT_EQ(tabela->RecordCount(), 0);
        banco.GravarTransacao(Transacao("demo-velha", agora.IncDias(-300), 2));
        banco.DeletarTransacoes();
        banco.GravarTransacao(Transacao("demo", agora, 1));
    }
    EXPECT_TRUE(FPasta.Ler("database.sqlite") == real) << "o banco real foi alterado";
    EXPECT_TRUE(FPasta.Ler("historico.sqlite") == historicoReal) << "o histórico real foi alterado";
    EXPECT_EQ(ColunaNoArquivo(FPasta.Arquivo("historico-demonstracao.sqlite"), "select pk from transacoes"),
              std::vector<std::string>{"demo-velha"});

    FPasta.Escrever("config.ini", "[config]\r\nwDemo=NAO\r\n");
    {
        TkoSQLite banco;
        auto tabela = TkoClients::CriaCliTransacoes();
        banco.CarregarTransacoesDoPeriodo(*tabela, TDataHora(), "order by pk");
        std::vector<std::string> lidas;
        for (tabela->First(); !tabela->Eof(); tabela->Next()) {
            lidas.push_back(tabela->FieldByName("pk").AsString());
        }
        // Back in normal mode, the period read joins the real table and the real archive; no
        // demonstration row shows.
        EXPECT_EQ(lidas, (std::vector<std::string>{"real", "real-velha"}));
    }
    EXPECT_TRUE(FPasta.Ler("database.sqlite") == real);
    // The demonstration database kept its own row.
    EXPECT_EQ(ColunaNoArquivo(FPasta.Arquivo("database-demonstracao.sqlite"), "select pk from transacoes"),
              std::vector<std::string>{"demo"});
}

TEST_P(TkoSQLiteTeste, GravarOperadorInsereUmaVezEDepoisAtualiza)
{
    TkoSQLite banco;
    auto operador = TkoClients::CriaCliOperador();
    operador->Append();
    operador->FieldByName("operador").SetAsString("000");
    operador->FieldByName("senha").SetAsString("D41D8CD98F00B204E9800998ECF8427E");
    operador->Post();
    banco.GravarOperador(*operador);
    operador->Edit();
    operador->FieldByName("senha").SetAsString("900150983CD24FB0D6963F7D28E17F72");
    operador->Post();
    // The second save updates the one row for operator 000 instead of inserting another.
    banco.GravarOperador(*operador);

    auto lido = TkoClients::CriaCliOperador();
    banco.CarregarOperador(*lido);
    ASSERT_EQ(lido->RecordCount(), 1);
    EXPECT_EQ(lido->FieldByName("operador").AsString(), "000");
    EXPECT_EQ(lido->FieldByName("senha").AsString(), "900150983CD24FB0D6963F7D28E17F72");
}

// Databases written before any value could hold other characters keep reading back unchanged.
TEST_P(TkoSQLiteTeste, CredencialMaiorQueOCampoNuncaECortada)
{
    {
        TkoSQLite banco;
    }
    const std::string senha(70, 's');
    // The 70-character value, scrambled by CifrarCredencial, is written straight into
    // configuracao, over the 64 characters the table field takes.
    ExecutarNoArquivo("insert into meiopgto (cod, descricao, convenio, configuracao) values ('san', 'Santander', "
                      "'SANTAN', 'santanderSenhaPFX=" +
                      CifrarCredencial(senha, true) + "\r\n')");
    TkoSQLite banco;
    TkoMeios meios;
    banco.CarregarMeioPgto(meios, false);
    // The list loader returns all 70 characters.
    EXPECT_EQ(meios.GetCod("san")->SantanderSenhaPFX, senha);
    auto tabela = TkoClients::CriaCliMeioPgto();
    try {
        // The table loader throws instead of cutting the value to the field. Its message names the
        // field, the method's description, the stored length and the limit.
        banco.CarregarMeioPgto(*tabela, false);
        FAIL() << "senha cortada sem aviso";
    }
    catch (const EkoArmazenamento& e) {
        EXPECT_STREQ(e.what(), "O campo \"santanderSenhaPFX\" do meio de pagamento \"Santander\" tem 70 caracteres "
                               "gravados e aceita no máximo 64.");
    }
    // The stored text keeps its length: the failed load wrote nothing.
    EXPECT_EQ(Coluna("select configuracao from meiopgto", "configuracao").at(0).size(),
              ("santanderSenhaPFX=" + CifrarCredencial(senha, true) + "\r\n").size());
}

TEST_P(TkoSQLiteTeste, CredenciaisGravadasAModaAntigaContinuamLegiveis)
{
    {
        TkoSQLite banco;
    }
    // This is the form used in configuracao: Base64 first, then TkoCripto64. The BB columns below
    // hold TkoCripto64 of the plain text, without Base64.
    const auto cifrar = [](const std::string& v) { return TkoCripto64::Criptografar(CodificarBase64(v)); };
    // The stored timeout of 3 reads back as 5 below.
    ExecutarNoArquivo("insert into meiopgto (cod, convenio, bb_clientid, bb_clientsecret, configuracao, timeout) "
                      "values ('bb', 'BB', '" +
                      TkoCripto64::Criptografar("ClientId123") + "', '" + TkoCripto64::Criptografar("Segredo9") +
                      "', '', 3)");
    // Includes a name in upper case and "ç", a value outside ASCII.
    ExecutarNoArquivo("insert into meiopgto (cod, convenio, configuracao) values ('san', 'SANTAN', "
                      "'santanderChavePIX=chave@x.example\r\nSANTANDERCONSUMERKEY=" +
                      cifrar("abc") + "\r\nsantanderConsumerSecret=" + cifrar("s3cr3t.k-y_") +
                      "\r\nsantanderSenhaPFX=" + cifrar("ç") + "\r\n')");
    TkoSQLite banco;
    TkoMeios meios;
    banco.CarregarMeioPgto(meios, false);
    ASSERT_EQ(meios.GetCount(), 2);
    const TkoMeioPgto& bb = *meios.GetCod("bb");
    EXPECT_EQ(bb.bb_ClientID, "ClientId123");
    EXPECT_EQ(bb.bb_ClientSecret, "Segredo9");
    EXPECT_EQ(bb.GetTimeOut(), 5);
    const TkoMeioPgto& san = *meios.GetCod("san");
    EXPECT_EQ(san.SantanderChavePix, "chave@x.example");
    EXPECT_EQ(san.SantanderConsumerKey, "abc");
    EXPECT_EQ(san.SantanderConsumerSecret, "s3cr3t.k-y_");
    EXPECT_EQ(san.SantanderSenhaPFX, "ç");

    // Saved again, a value that always worked is stored the same way: three characters, eight scrambled ones.
    auto tabela = TkoClients::CriaCliMeioPgto();
    banco.CarregarMeioPgto(*tabela, false);
    // Saving what was loaded, unchanged, must rewrite each value in the same stored form, both in
    // configuracao and in the BB columns.
    banco.GravarMeioPgto(*tabela);
    const std::string configuracao = Coluna("select configuracao from meiopgto where cod='san'", "configuracao").at(0);
    EXPECT_NE(configuracao.find("santanderConsumerKey=" + cifrar("abc") + "\r\n"), std::string::npos) << configuracao;
    EXPECT_EQ(cifrar("abc").size(), 8u);
    EXPECT_EQ(Coluna("select bb_clientid from meiopgto where cod='bb'", "bb_clientid").at(0),
              TkoCripto64::Criptografar("ClientId123"));
}

TEST_P(TkoSQLiteTeste, DevolucaoGravadaVoltaInteiraEOIdNuncaSeRepete)
{
    if (!NoServidor()) {
        // A file from before refunds existed, with a received charge: it gains the table and keeps its rows.
        ExecutarNoArquivo("create table transacoes (pk varchar(36) not null primary key, codmeio, datahora, valor, "
                          "comentario, txid, e2e, copiaecola, qrcode, infopagador, dataexpiracao, status); "
                          "insert into transacoes (pk, valor, status) values ('p1', 25.9, 2)");
    }
    TkoSQLite banco;
    if (NoServidor()) {
        // On the server, the charge is written through the store instead.
        banco.GravarTransacao(Transacao("p1", Agora(), kStatusRecebido));
    }
    TkoTransacoes transacoes;
    banco.CarregarTransacoes(transacoes, "");
    ASSERT_EQ(transacoes.GetCount(), 1);

    TkoDevolucao d;
    d.Id = "D20261213100000abcdefghijklmnopqrs";
    d.PKTransacao = "p1";
    d.E2E = "E0000000020261213093015abcdefghij";
    d.Valor = TkoMoeda::DeCentavos(1050);
    // Quotes and SQL text in Motivo must come back verbatim.
    d.Motivo = "troca; ' drop table transacoes --";
    d.Criacao = TDataHora::Criar(2026, 12, 13, 10, 0, 0);
    banco.GravarDevolucao(d);
    // The Id is unique, so a second save of it throws.
    EXPECT_THROW(banco.GravarDevolucao(d), EkoArmazenamento);

    TkoDevolucao outra = d;
    outra.Id = "D2";
    outra.PKTransacao = "p2";
    // Dated an hour before d and tied to another charge; it decides the order checked below.
    outra.Criacao = TDataHora::Criar(2026, 12, 13, 9, 0, 0);
    banco.GravarDevolucao(outra);

    const auto f = FiltroDevolucoesDaTransacao("p1");
    auto lidas = banco.CarregarDevolucoes(f.Texto, f.Parametros);
    ASSERT_EQ(lidas.size(), 1U);
    EXPECT_EQ(lidas[0].Motivo, d.Motivo);
    EXPECT_EQ(lidas[0].Valor, d.Valor);
    // A new refund reads back as in processing and unconfirmed.
    EXPECT_EQ(lidas[0].Status, kDevolucaoEmProcessamento);
    EXPECT_FALSE(lidas[0].Confirmada);
    EXPECT_EQ(lidas[0].Criacao, d.Criacao);

    TkoDevolucao feita = d;
    feita.Status = std::string(kDevolucaoDevolvida);
    feita.RtrId = "D0000000020261213100001abcdefghij";
    feita.Solicitacao = TDataHora::Criar(2026, 12, 13, 10, 0, 1);
    feita.Liquidacao = TDataHora::Criar(2026, 12, 13, 10, 0, 3);
    feita.Confirmada = true;
    // AtualizarDevolucao writes the status, RtrId, request and settlement times and Confirmada of
    // the row with that Id.
    banco.AtualizarDevolucao(feita);

    const auto pendentes = FiltroDevolucoesEmProcessamento();
    // Once d is settled, only D2 is still in processing.
    lidas = banco.CarregarDevolucoes(pendentes.Texto, pendentes.Parametros);
    ASSERT_EQ(lidas.size(), 1U);
    EXPECT_EQ(lidas[0].Id, "D2");
    lidas = banco.CarregarDevolucoes("");
    ASSERT_EQ(lidas.size(), 2U);
    EXPECT_EQ(lidas[0].Id, "D2") << "a mais antiga vem primeiro";
    EXPECT_EQ(lidas[1].Status, kDevolucaoDevolvida);
    EXPECT_EQ(lidas[1].RtrId, feita.RtrId);
    EXPECT_EQ(lidas[1].Liquidacao, feita.Liquidacao);
    EXPECT_TRUE(lidas[1].Confirmada);
}

} // namespace
} // namespace tecoro

namespace tecoro {
namespace {

TEST_F(TkoSQLiteArquivo, SecaoBancoLevaAoServidorMenosNaDemonstracao)
{
    auto& servidor = teste::TServidorPG::DoTeste();
    // This file fixture points its folder at the server by hand, so config.ini names the server.
    servidor.ApontarConfig(servidor.NovoBanco());
    {
        TkoSQLite banco;
        banco.GravarTransacao(Transacao("no-servidor", Agora(), 1));
    }
    EXPECT_TRUE(TkoSQLite::NoServidor());
    // On the server, no local database file appears.
    EXPECT_FALSE(std::filesystem::exists(FPasta.Arquivo("database.sqlite")));
    EXPECT_EQ(Coluna("select pk from transacoes", "pk"), std::vector<std::string>{"no-servidor"});

    // Demonstration mode keeps to its own file, whatever [Banco] says.
    GravarConfig(config::wDemo, "SIM");
    // wDemo=SIM wins over the server setting.
    EXPECT_FALSE(TkoSQLite::NoServidor());
    {
        TkoSQLite banco;
        banco.GravarTransacao(Transacao("demonstracao", Agora(), 1));
    }
    EXPECT_EQ(ColunaNoArquivo(FPasta.Arquivo("database-demonstracao.sqlite"), "select pk from transacoes"),
              std::vector<std::string>{"demonstracao"});
    // Back out of demonstration mode, the server's rows are read again.
    GravarConfig(config::wDemo, "NAO");
    EXPECT_EQ(Coluna("select pk from transacoes", "pk"), std::vector<std::string>{"no-servidor"});

    const struct
    {
        const char* Senha;
        const char* Motivo;
    } casos[] = {
        {"senha-de-teste", "não está cifrada"}, // typed plain into config.ini
        {"", "password"},                       // the server asks for one
    };
    // A plain password in config.ini is refused before use. An empty one reaches the server, whose
    // refusal mentions a password.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Senha);
        // Each case overwrites wBancoSenha in config.ini before a new start.
        GravarConfig(config::wBancoSenha, c.Senha);
        try {
            TkoSQLite banco;
            ADD_FAILURE() << "aberto sem a senha certa";
        }
        catch (const EkoArmazenamento& e) {
            EXPECT_NE(std::string(e.what()).find(c.Motivo), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace tecoro

namespace tecoro {
namespace {

TEST_P(TkoSQLiteTeste, ReservaDeixaCadaCobrancaComUmMonitorPorVez)
{
    TkoSQLite banco;
    const TDataHora agora = Agora();
    const struct
    {
        const char* PK;
        const char* Caixa;
        int MinutosAtras;
        int Status;
    } cobrancas[] = {{"minha", "caixa-1", 0, kStatusPendente},
                     {"outra", "caixa-2", 0, kStatusNaoConfirmado},
                     {"esquecida", "caixa-2", 5, kStatusPendente},
                     {"paga", "caixa-1", 0, kStatusRecebido}};
    for (const auto& c : cobrancas) {
        TkoTransacao t = Transacao(c.PK, agora.IncMinutos(-c.MinutosAtras), c.Status);
        t.Caixa = c.Caixa;
        banco.GravarTransacao(t);
    }
    const struct
    {
        const char* PK;
        const char* Dono;
        const char* Caixa;
        int SegundosDepois;
        bool Obtem;
    } passos[] = {
        {"minha", "m1", "caixa-1", 0, true},      // free, and its own counter's
        {"outra", "m1", "caixa-1", 0, false},     // another counter's, which may still take it
        {"esquecida", "m1", "caixa-1", 0, true},  // another counter's that never took it
        {"paga", "m1", "caixa-1", 0, false},      // settled: nothing left to check
        {"minha", "m2", "caixa-1", 30, false},    // m1 holds it for 60 s
        {"minha", "m1", "caixa-1", 30, true},     // m1 renews it, until 90 s
        {"minha", "m2", "caixa-2", 80, false},    // still m1's
        {"minha", "m2", "caixa-2", 100, true},    // m1 stopped renewing: anyone takes it over
        {"esquecida", "m2", "caixa-2", 100, true} // m1's lease ran out there too
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(std::string(p.PK) + " " + p.Dono + " +" + std::to_string(p.SegundosDepois));
        const TDataHora quando = agora.IncSegundos(p.SegundosDepois);
        // Each call asks for the lease from quando until 60 seconds later; the result tells
        // whether the caller now holds it.
        EXPECT_EQ(banco.ReservarCobranca(p.PK, p.Dono, p.Caixa, quando, quando.IncSegundos(60)), p.Obtem);
    }
    // A monitor that stops gives its leases up: its counter's charge is free for it at once.
    banco.LiberarReservas("m2");
    const TDataHora depois = agora.IncSegundos(101);
    // LiberarReservas ended m2's leases on minha and esquecida, so m3 gets minha. m4 is then
    // refused because m3's new lease holds.
    EXPECT_TRUE(banco.ReservarCobranca("minha", "m3", "caixa-1", depois, depois.IncSegundos(60)));
    EXPECT_FALSE(banco.ReservarCobranca("minha", "m4", "caixa-1", depois, depois.IncSegundos(60)));
}

TEST_P(TkoSQLiteTeste, DeMonitoresPedindoAMesmaCobrancaAoMesmoTempoSoUmAObtem)
{
    TkoTransacao t = Transacao("disputada", Agora(), kStatusPendente);
    t.Caixa = "caixa";
    // A temporary store writes the charge and is gone before the threads start.
    TkoSQLite().GravarTransacao(t);
    // Six threads, each with its own store. The counter makes every thread wait until all exist,
    // so the requests overlap. obtida stays -1 for a thread that never finished.
    constexpr int kMonitores = 6;
    std::vector<int> obtida(kMonitores, -1);
    std::atomic<int> prontos{0};
    std::vector<std::thread> linhas;
    for (int i = 0; i < kMonitores; ++i) {
        linhas.emplace_back([&, i] {
            TkoSQLite banco;
            ++prontos;
            while (prontos < kMonitores) {
                std::this_thread::yield();
            }
            const TDataHora agora = Agora();
            obtida[static_cast<std::size_t>(i)] =
                banco.ReservarCobranca("disputada", "m" + std::to_string(i), "caixa", agora, agora.IncSegundos(60)) ? 1
                                                                                                                    : 0;
        });
    }
    for (auto& l : linhas) {
        l.join();
    }
    std::string donos;
    for (int i = 0; i < kMonitores; ++i) {
        ASSERT_NE(obtida[static_cast<std::size_t>(i)], -1);
        donos += obtida[static_cast<std::size_t>(i)] == 1 ? "m" + std::to_string(i) + " " : "";
    }
    const auto gravado = Coluna("select reservado_por from transacoes", "reservado_por");
    // donos lists every winner followed by a space. It equals the stored reservado_por plus a
    // space only when exactly one thread won and it is the one recorded.
    EXPECT_EQ(donos, gravado.at(0) + " ");
}

TEST_P(TkoSQLiteTeste, DesfechoGravadoPrimeiroPrevaleceEAvisaTodosOsCaixas)
{
    TkoSQLite banco;
    // NumeroDeAlteracoes changes on every write, so other counters can tell something changed;
    // loads must leave it as it is.
    const std::int64_t inicial = banco.NumeroDeAlteracoes();
    TkoTransacao t = Transacao("p1", Agora(), kStatusNaoConfirmado);
    banco.GravarTransacao(t);
    const std::int64_t criada = banco.NumeroDeAlteracoes();
    EXPECT_NE(criada, inicial);
    t.Status = kStatusPendente;
    banco.GravarConfirmacao(t);
    const std::int64_t confirmada = banco.NumeroDeAlteracoes();
    EXPECT_NE(confirmada, criada);

    TkoTransacoes lista;
    banco.CarregarTransacoes(lista, "");
    EXPECT_EQ(banco.NumeroDeAlteracoes(), confirmada) << "uma leitura não é uma alteração";

    TkoTransacao paga = t;
    paga.Status = kStatusRecebido;
    paga.E2E = "E1";
    // GravarConclusao returns true when it settled the charge.
    EXPECT_TRUE(banco.GravarConclusao(paga));
    const std::int64_t recebida = banco.NumeroDeAlteracoes();
    EXPECT_NE(recebida, confirmada);
    // Another counter, a moment late, thinks the charge was removed: the payment stands.
    TkoTransacao removida = t;
    removida.Status = kStatusExpirado;
    // On a received charge, GravarConclusao returns false and leaves the status, E2E and counter
    // as they were, so the first settled outcome is kept.
    EXPECT_FALSE(banco.GravarConclusao(removida));
    EXPECT_EQ(banco.NumeroDeAlteracoes(), recebida);
    banco.CarregarTransacoes(lista, "");
    EXPECT_EQ(lista.GetIndice(0)->Status, kStatusRecebido);
    EXPECT_EQ(lista.GetIndice(0)->E2E, "E1");
}

TEST_P(TkoSQLiteTeste, WhatTheBankReportsIsKeptAndAReceiptFoundAtTheBankWinsOverAnyOpenOrLostStatus)
{
    TkoSQLite banco;
    const struct
    {
        const char* PK;
        int Status;
        bool Grava;
    } casos[] = {
        {"pendente", kStatusPendente, true},   {"expirada", kStatusExpirado, true},
        {"cancelada", kStatusCancelado, true}, {"naoconfirmada", kStatusNaoConfirmado, true},
        {"falhou", kStatusFalhou, true},       {"contingencia", kStatusContingencia, true},
        {"recebida", kStatusRecebido, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.PK);
        TkoTransacao t = Transacao(c.PK, Agora(), c.Status);
        // For each of the other listed statuses, GravarRecebidoNoBanco overwrites the status and
        // E2E and returns true. An already received charge keeps its own E2E, and the call returns
        // false without changing the counter.
        t.E2E = c.Status == kStatusRecebido ? "E-ANTIGO" : "";
        banco.GravarTransacao(t);
        const std::int64_t antes = banco.NumeroDeAlteracoes();
        t.Status = kStatusRecebido;
        t.E2E = "E-BANCO";
        t.infoPagador = "pelo banco";
        EXPECT_EQ(banco.GravarRecebidoNoBanco(t), c.Grava);
        EXPECT_EQ(banco.NumeroDeAlteracoes() != antes, c.Grava);
        TkoTransacoes lista;
        const auto filtro = FiltroPorPK(c.PK);
        banco.CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
        EXPECT_EQ(lista.GetIndice(0)->Status, kStatusRecebido);
        EXPECT_EQ(lista.GetIndice(0)->E2E, c.Grava ? "E-BANCO" : "E-ANTIGO");
    }
    // A contingency charge is open: the monitor's outcome is written like a pending charge's.
    TkoTransacao contingencia = Transacao("c2", Agora(), kStatusContingencia);
    banco.GravarTransacao(contingencia);
    // Contingency counts as open, so GravarConclusao may still expire it.
    contingencia.Status = kStatusExpirado;
    EXPECT_TRUE(banco.GravarConclusao(contingencia));

    // One row per end-to-end id: told again, the amount is replaced, not added.
    banco.GravarRecebimento({"E1", "pendente", "TX1", TkoMoeda::DeCentavos(1), Agora(), "consulta"});
    // The second row with E1 replaces the first, so the value and origin come from the last
    // report.
    banco.GravarRecebimento({"E1", "pendente", "TX1", TkoMoeda::DeCentavos(2), Agora(), "conciliacao"});
    banco.GravarRecebimento({"E2", "expirada", "TX2", TkoMoeda::DeCentavos(500), Agora(), "consulta"});
    // CarregarRecebimentos takes a condition and named parameters; only the E1 row belongs to
    // pendente.
    const auto recebimentos = banco.CarregarRecebimentos("where pktransacao = :pk", {{"pk", std::string("pendente")}});
    ASSERT_EQ(recebimentos.size(), 1u);
    EXPECT_EQ(recebimentos[0].Valor, TkoMoeda::DeCentavos(2));
    EXPECT_EQ(recebimentos[0].Origem, "conciliacao");

    TkoDevolucao d;
    d.Id = "MED1";
    d.PKTransacao = "expirada";
    d.Valor = TkoMoeda::DeCentavos(500);
    d.Status = std::string(kDevolucaoDevolvida);
    d.Natureza = "MED_FRAUDE";
    banco.GravarDevolucao(d);
    // Only the nature of MED1 is replaced, and the read below shows the new one.
    banco.GravarNaturezaDevolucao("MED1", "NATUREZA_NOVA");
    const auto filtro = FiltroDevolucoesDaTransacao("expirada");
    const auto devolucoes = banco.CarregarDevolucoes(filtro.Texto, filtro.Parametros);
    ASSERT_EQ(devolucoes.size(), 1u);
    EXPECT_EQ(devolucoes[0].Natureza, "NATUREZA_NOVA");
}

} // namespace
} // namespace tecoro

namespace tecoro {
namespace {

// A database as the previous version left it: no environment on methods or charges, one method, one charge of
// each age, and (on a server) its archive table made then.
void CriarBancoSemAmbiente()
{
    // The tables lack the ambiente column. The method row and the charge row are what the next
    // start must read as production.
    TkoConexao c;
    TkoSQLite::ConfigurarConexao(c);
    const TkoDialeto d = c.Dialeto();
    for (const char* sql :
         {"CREATE TABLE meiopgto (cod VARCHAR(36) NOT NULL PRIMARY KEY, descricao VARCHAR(40), convenio VARCHAR(6), "
          "bb_chavepix VARCHAR(150), bb_clientid VARCHAR(500), bb_clientsecret VARCHAR(600), configuracao TEXT, "
          "timeout INTEGER(4), dataexc DATETIME)",
          "CREATE TABLE transacoes (pk VARCHAR(36) NOT NULL PRIMARY KEY, codmeio VARCHAR(36), datahora DATETIME, "
          "valor DECIMAL(12,2), comentario VARCHAR(100), txid VARCHAR(80), e2e VARCHAR(80), copiaecola TEXT, "
          "qrcode TEXT, infopagador VARCHAR(50), dataexpiracao DATETIME, status INTEGER(2), caixa VARCHAR(40), "
          "reservado_por VARCHAR(80), reservado_ate DATETIME)",
          "CREATE TABLE alteracoes (id INTEGER NOT NULL PRIMARY KEY, n INTEGER NOT NULL)",
          "INSERT INTO alteracoes (id, n) VALUES (1, 0)", "CREATE TABLE versao_esquema (versao INTEGER NOT NULL)",
          "INSERT INTO versao_esquema (versao) VALUES (3)",
          "INSERT INTO meiopgto (cod, descricao, convenio, timeout) VALUES ('m1', 'Antigo', 'SICRED', 30)",
          "INSERT INTO transacoes (pk, codmeio, datahora, valor, status) VALUES ('antes', 'm1', "
          "'2026-12-01 10:00:00', 5, 2)"}) {
        // Esquema adapts each statement to the dialect of the configured engine.
        c.Executar(d.Esquema(sql));
    }
    if (d.PostgreSQL()) {
        // The server's archive table copies transacoes, so it lacks ambiente too.
        c.Executar("CREATE TABLE historico_transacoes (LIKE transacoes INCLUDING ALL)");
    }
}

TEST_P(TkoSQLiteTeste, BancoSemAmbienteGanhaAColunaEOQueExistiaFicaEmProducao)
{
    CriarBancoSemAmbiente();
    TkoSQLite banco;

    // What existed is production, as it always was.
    TkoMeios meios;
    banco.CarregarMeioPgto(meios, false);
    ASSERT_EQ(meios.GetCount(), 1);
    // A method row made before the column existed reads as production.
    EXPECT_EQ(meios.GetIndice(0)->Ambiente, kAmbienteProducao);
    TkoTransacoes antes;
    banco.CarregarTransacoes(antes, "where pk = 'antes'", {});
    ASSERT_EQ(antes.GetCount(), 1);
    EXPECT_EQ(antes.GetIndice(0)->Ambiente, kAmbienteProducao);

    // The method's environment is saved and read back by both loaders.
    auto tabela = TkoClients::CriaCliMeioPgto();
    banco.CarregarMeioPgto(*tabela, false);
    tabela->Edit();
    tabela->FieldByName("ambiente").SetAsInteger(kAmbienteSandbox);
    tabela->Post();
    banco.GravarMeioPgto(*tabela);
    banco.CarregarMeioPgto(meios, false);
    EXPECT_EQ(meios.GetIndice(0)->Ambiente, kAmbienteSandbox);
    banco.CarregarMeioPgto(*tabela, false);
    EXPECT_EQ(tabela->FieldByName("ambiente").AsInteger(), kAmbienteSandbox);

    // A charge keeps the environment it was made in, here and after it moved to the archive.
    TkoTransacao velha = Transacao("velha-homologacao", Agora().IncDias(-300), kStatusRecebido);
    velha.Ambiente = kAmbienteHomologacao;
    banco.GravarTransacao(velha);
    banco.GravarTransacao(Transacao("nova-producao", Agora(), kStatusPendente));
    auto grade = TkoClients::CriaCliTransacoes();
    banco.CarregarTransacoes(*grade, "order by pk", {});
    std::vector<std::string> lidas;
    for (grade->First(); !grade->Eof(); grade->Next()) {
        lidas.push_back(grade->FieldByName("pk").AsString() + "=" + grade->FieldByName("ambiente").AsString());
    }
    // The grid shows an empty ambiente for the row made before the column, while the list loader
    // reported production for it. New rows carry the value they were saved with.
    EXPECT_EQ(lidas, (std::vector<std::string>{"antes=", "nova-producao=0", "velha-homologacao=1"}));
    banco.DeletarTransacoes();
    // The archived row keeps its environment.
    EXPECT_EQ(ColunaDoHistorico("select pk || '=' || ambiente from transacoes"),
              std::vector<std::string>{"velha-homologacao=1"});
    auto periodo = TkoClients::CriaCliTransacoes();
    // Reading a period from the start finds the archived row with its environment.
    banco.CarregarTransacoesDoPeriodo(*periodo, TDataHora(), "where pk = :pk",
                                      {{"pk", std::string("velha-homologacao")}});
    ASSERT_EQ(periodo->RecordCount(), 1);
    EXPECT_EQ(periodo->FieldByName("ambiente").AsInteger(), kAmbienteHomologacao);
}

} // namespace
} // namespace tecoro
