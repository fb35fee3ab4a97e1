/*
 * Tests TkoCadIni::Executar, which reads cadtecoro.ini from the temporary program folder and, when
 * its authentication value matches the one computed from the other fields, stores one company and
 * one BB payment method and then deletes the file. TSemente builds both the seed text and its
 * valid authentication. Each test writes the file, runs Executar, then reads the store back
 * through TkoSQLite and checks the captured warnings. A stored company, a bad authentication or a
 * store error leaves the seed in place, and demo mode writes only to the demo database.
 */
#include "domain/TkoClients.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTabela.h"
#include "storage/EkoArmazenamento.h"
#include "storage/TkoCadIni.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace tecoro {
namespace {

struct TSemente
{
    // The name holds non-ASCII text and the credentials hold '-', '_', '.', '+' and '/', so
    // reading the seed must keep those characters exactly as written.
    std::string cnpj = "11222333000181", nome = "Padaria São João", cep = "80010000", uf = "PR", cidade = "Curitiba",
                chavePIX = "pix@padaria.example", clientID = "eyJpZCI6ImE-b_c.d",
                clientSecret = "eyDuGUFuJBTtIzQ0Ji2+/Kh";

    // Computed by AutenticacaoCadIni over the same eight fields, so Arquivo(Autenticacao()) is a
    // seed that passes.
    std::string Autenticacao() const
    {
        return AutenticacaoCadIni(cnpj, nome, cep, uf, cidade, chavePIX, clientID, clientSecret);
    }
    // Seed text with CRLF line ends in the sections Empresa, BB and Autenticacao; passing any
    // other authentication value gives a seed that must fail.
    std::string Arquivo(const std::string& autenticacao) const
    {
        return "[Empresa]\r\ncnpj=" + cnpj + "\r\nnome=" + nome + "\r\ncep=" + cep + "\r\nuf=" + uf +
               "\r\ncidade=" + cidade + "\r\n[BB]\r\nchavePIX=" + chavePIX + "\r\nclientID=" + clientID +
               "\r\nclientSecret=" + clientSecret + "\r\n[Autenticacao]\r\nautenticacao=" + autenticacao + "\r\n";
    }
};

// Lowercases byte by byte; the cast to unsigned char keeps bytes above 127 from reaching tolower
// as negative values.
std::string Minusculas(std::string t)
{
    for (char& c : t) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return t;
}

class TkoCadIniTeste : public ::testing::Test
{
protected:
    // Count of stored companies, read through a fresh TkoSQLite so it sees what Executar
    // committed.
    int Empresas()
    {
        TkoSQLite banco;
        auto empresa = TkoClients::CriaCliEmpresa();
        banco.CarregarEmpresa(*empresa);
        return empresa->RecordCount();
    }

    teste::TPastaTemporaria FPasta;
    teste::TAvisosGravados FAvisos;
};

TEST_F(TkoCadIniTeste, SementeAutenticadaCriaUmaEmpresaEUmMeioBBESome)
{
    const TSemente s;
    FPasta.Escrever("cadtecoro.ini", s.Arquivo(s.Autenticacao()));
    TkoCadIni cad;
    cad.Executar();

    // The seed is consumed: deleted once both rows are stored, with no warning shown.
    EXPECT_FALSE(std::filesystem::exists(FPasta.Arquivo("cadtecoro.ini")));
    EXPECT_TRUE(FAvisos.Avisos().empty());
    TkoSQLite banco;
    auto empresa = TkoClients::CriaCliEmpresa();
    banco.CarregarEmpresa(*empresa);
    ASSERT_EQ(empresa->RecordCount(), 1);
    EXPECT_EQ(empresa->FieldByName("cnpj").AsString(), s.cnpj);
    EXPECT_EQ(empresa->FieldByName("nome").AsString(), s.nome);
    EXPECT_EQ(empresa->FieldByName("estado").AsString(), s.uf);
    EXPECT_EQ(empresa->FieldByName("cep").AsString(), s.cep);
    EXPECT_EQ(empresa->FieldByName("cidade").AsString(), s.cidade);

    TkoMeios meios;
    banco.CarregarMeioPgto(meios, true);
    ASSERT_EQ(meios.GetCount(), 1);
    const TkoMeioPgto& m = *meios.GetIndice(0);
    // The method's code is a fresh GUID: 36 characters with a dash after the first eight.
    EXPECT_EQ(m.Cod.size(), 36u);
    EXPECT_EQ(m.Cod[8], '-');
    EXPECT_EQ(m.Descricao, "Banco do Brasil");
    EXPECT_EQ(m.Convenio, "BB");
    EXPECT_EQ(m.GetTimeOut(), 30);
    EXPECT_EQ(m.bb_ChavePIX, s.chavePIX);
    EXPECT_EQ(m.bb_ClientID, s.clientID);
    EXPECT_EQ(m.bb_ClientSecret, s.clientSecret);
}

TEST_F(TkoCadIniTeste, SementeQueFalhaNaAutenticacaoFicaEEAvisada)
{
    const TSemente s;
    TSemente alterada = s;
    alterada.chavePIX = "outra@chave.example";
    struct Caso
    {
        const char* Nome;
        std::string Conteudo;
    };
    // Each case fails in its own way: a lowercased authentication (the comparison is
    // case-sensitive), a field changed after the value was computed, an empty value, and bytes
    // that are not a readable INI at all.
    const Caso casos[] = {
        {"hexadecimal minusculo", s.Arquivo(Minusculas(s.Autenticacao()))},
        {"valor alterado", alterada.Arquivo(s.Autenticacao())},
        {"sem autenticacao", s.Arquivo("")},
        {"arquivo estragado", std::string("\x00\xff\xfe[Empresa\ncnpj", 16)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        teste::TPastaTemporaria pasta;
        teste::TAvisosGravados avisos;
        pasta.Escrever("cadtecoro.ini", c.Conteudo);
        TkoCadIni cad;
        cad.Executar();
        // The seed stays byte for byte, and exactly one warning is shown, with the single option
        // "&OK".
        EXPECT_TRUE(pasta.Ler("cadtecoro.ini") == c.Conteudo);
        ASSERT_EQ(avisos.Avisos().size(), 1u);
        EXPECT_EQ(avisos.Avisos()[0].Texto, "Erro de autenticação para o cadastro INI");
        EXPECT_EQ(avisos.Avisos()[0].Opcoes, "&OK");
        EXPECT_EQ(Empresas(), 0);
    }
}

// Once a company exists the seed is skipped before authentication, so even a wrong value raises no
// warning and the file is left untouched.
TEST_F(TkoCadIniTeste, ComEmpresaGravadaASementeNaoELidaNemApagada)
{
    {
        TkoSQLite banco;
        auto empresa = TkoClients::CriaCliEmpresa();
        empresa->Append();
        empresa->FieldByName("cnpj").SetAsString("99999999000191");
        empresa->Post();
        banco.GravarEmpresa(*empresa);
    }
    const std::string conteudo = "[Autenticacao]\r\nautenticacao=errada\r\n";
    FPasta.Escrever("cadtecoro.ini", conteudo);
    TkoCadIni cad;
    cad.Executar();
    EXPECT_EQ(FPasta.Ler("cadtecoro.ini"), conteudo);
    EXPECT_TRUE(FAvisos.Avisos().empty());
    EXPECT_EQ(Empresas(), 1);
}

TEST_F(TkoCadIniTeste, SemSementeNadaAcontece)
{
    TkoCadIni cad;
    cad.Executar();
    EXPECT_EQ(Empresas(), 0);
    EXPECT_TRUE(FAvisos.Avisos().empty());
}

TEST_F(TkoCadIniTeste, FalhaAoGravarNaoGravaNadaEMantemASemente)
{
    const TSemente s;
    const std::string conteudo = s.Arquivo(s.Autenticacao());
    FPasta.Escrever("cadtecoro.ini", conteudo);
    {
        TkoSQLite banco;
        // The payment method is refused after the company went in: both must go or neither.
        TkoConexao c(koTipoConexao::kotcSqlLite);
        c.Database = TkoSQLite::ArquivoBanco();
        // The trigger is created through a separate connection to the same file. TkoCadIni's
        // insert into meiopgto then aborts with 'disco cheio' after the company insert has already
        // run.
        c.Executar("create trigger recusa before insert on meiopgto begin select raise(abort, 'disco cheio'); end");
    }
    TkoCadIni cad;
    try {
        cad.Executar();
        ADD_FAILURE() << "sem erro";
    }
    catch (const EkoArmazenamento& e) {
        // The error names the seed's full path and carries the engine's message. The company count
        // of zero shows that both inserts were undone together.
        const std::string mensagem = e.what();
        EXPECT_NE(mensagem.find(FPasta.Arquivo("cadtecoro.ini")), std::string::npos) << mensagem;
        EXPECT_NE(mensagem.find("disco cheio"), std::string::npos) << mensagem;
    }
    EXPECT_EQ(FPasta.Ler("cadtecoro.ini"), conteudo);
    EXPECT_EQ(Empresas(), 0);

    // Once the store works again, the next start consumes the file.
    {
        TkoConexao c(koTipoConexao::kotcSqlLite);
        c.Database = TkoSQLite::ArquivoBanco();
        c.Executar("drop trigger recusa");
    }
    TkoCadIni().Executar();
    EXPECT_EQ(Empresas(), 1);
    EXPECT_FALSE(std::filesystem::exists(FPasta.Arquivo("cadtecoro.ini")));
}

TEST_F(TkoCadIniTeste, SementeQueNaoPodeSerApagadaFicaComOCadastroGravado)
{
    const TSemente s;
    FPasta.Escrever("cadtecoro.ini", s.Arquivo(s.Autenticacao()));
    {
        // The database is created while the folder can still be written.
        TkoSQLite banco;
    }
    // Owner read and execute only: the seed can be read but not deleted.
    std::filesystem::permissions(FPasta.Caminho(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Some users, such as root, can write the folder anyway. The rights are restored before
    // skipping so the temporary folder can still be removed.
    if (access(FPasta.Caminho().c_str(), W_OK) == 0) {
        std::filesystem::permissions(FPasta.Caminho(), std::filesystem::perms::owner_all);
        GTEST_SKIP() << "este usuário apaga arquivos de pastas protegidas";
    }
    TkoCadIni cad;
    // Executar throws when the seed cannot be deleted, and the file is still there afterwards.
    EXPECT_THROW(cad.Executar(), EkoArmazenamento);
    std::filesystem::permissions(FPasta.Caminho(), std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::exists(FPasta.Arquivo("cadtecoro.ini")));
}

TEST_F(TkoCadIniTeste, DemonstracaoGravaNoSeuBancoENaoTocaNoReal)
{
    {
        TkoSQLite banco;
        auto meios = TkoClients::CriaCliMeioPgto();
        meios->Append();
        meios->FieldByName("cod").SetAsString("real");
        meios->FieldByName("convenio").SetAsString("ITAU");
        meios->Post();
        banco.GravarMeioPgto(*meios);
    }
    // The real database's bytes are kept to show later that the demo runs never write to it.
    const std::string real = FPasta.Ler("database.sqlite");
    FPasta.Escrever("config.ini", "[config]\r\nwDemo=SIM\r\n");
    // Two runs with Demo set still leave one company and one method, so a repeated demo start adds
    // no duplicates. No cadtecoro.ini exists here, so Executar supplies the demo data itself.
    for (int vez = 0; vez < 2; ++vez) {
        TkoCadIni cad;
        cad.Demo = true;
        cad.Executar();
    }
    EXPECT_TRUE(FPasta.Ler("database.sqlite") == real) << "o banco real foi alterado";
    TkoSQLite banco;
    // With wDemo=SIM in config.ini, TkoSQLite opens database-demonstracao.sqlite instead of
    // database.sqlite.
    EXPECT_EQ(banco.Conexao().Database, FPasta.Arquivo("database-demonstracao.sqlite"));
    auto empresa = TkoClients::CriaCliEmpresa();
    banco.CarregarEmpresa(*empresa);
    ASSERT_EQ(empresa->RecordCount(), 1);
    EXPECT_EQ(empresa->FieldByName("cnpj").AsString(), "99999999000191");
    EXPECT_EQ(empresa->FieldByName("nome").AsString(), "SISTEMA DEMONSTRAÇÃO TECORO");
    EXPECT_EQ(empresa->FieldByName("estado").AsString(), "SP");
    EXPECT_FALSE(empresa->FieldByName("cidade").AsString().empty());
    EXPECT_EQ(empresa->FieldByName("cep").AsString().size(), 8u);

    TkoMeios todos;
    banco.CarregarMeioPgto(todos, true);
    ASSERT_EQ(todos.GetCount(), 1);
    const TkoMeioPgto& m = *todos.GetIndice(0);
    EXPECT_EQ(m.Cod, "codDemonstracao");
    EXPECT_EQ(m.Descricao, "Demonstração");
    EXPECT_EQ(m.Convenio, "BB");
    // The demo method's timeout is 10, against 30 for a seeded method.
    EXPECT_EQ(m.GetTimeOut(), 10);
    EXPECT_FALSE(m.bb_ChavePIX.empty());
    EXPECT_FALSE(m.bb_ClientID.empty());
    EXPECT_FALSE(m.bb_ClientSecret.empty());

    // Back to the real mode: the real method is there, active, as it was.
    FPasta.Escrever("config.ini", "[config]\r\nwDemo=NAO\r\n");
    TkoMeios ativos;
    // With wDemo back at NAO, loading with false returns the real method from database.sqlite,
    // whose bytes are still unchanged.
    TkoSQLite().CarregarMeioPgto(ativos, false);
    ASSERT_EQ(ativos.GetCount(), 1);
    EXPECT_EQ(ativos.GetIndice(0)->Cod, "real");
    EXPECT_TRUE(FPasta.Ler("database.sqlite") == real);
}

} // namespace
} // namespace tecoro
