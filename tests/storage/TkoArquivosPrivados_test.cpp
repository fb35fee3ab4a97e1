// Files of the program folder that hold credentials, settings or logs are readable by their owner only.
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "platform/TkoPlataforma.h"
#include "storage/TkoConexao.h"
#include "storage/TkoConfig.h"
#include "storage/TkoIni.h"
#include "storage/TkoLogTxt.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace tecoro {
namespace {

using teste::TPastaTemporaria;

// The rights of the file, or -1 when it does not exist.
int Modo(const std::string& caminho)
{
    struct stat st
    {
    };
    return ::stat(caminho.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// A umask that lets new files be read by everyone, as many desktops have, for the test's life.
class TArquivosPrivados : public testing::Test
{
protected:
    void SetUp() override { FAnterior = ::umask(022); }
    void TearDown() override { ::umask(FAnterior); }
    mode_t FAnterior = 0;
    TPastaTemporaria FPasta;
};

// Moves one old charge into the mode's archive, as every start does.
void Arquivar()
{
    TkoSQLite banco;
    TkoTransacao t;
    t.PK = NovoGuid();
    t.CodMeio = "m1";
    t.DataHora = Agora().IncDias(-300);
    t.Status = 2;
    banco.GravarTransacao(t);
    banco.DeletarTransacoes();
}

struct TCaso
{
    const char* Arquivo;
    std::function<void()> Criar; // creates or writes the file as the program does
};

std::vector<TCaso> Casos()
{
    return {
        {"database.sqlite", [] { TkoSQLite banco; }},
        {"config.ini", [] { GravarConfig(config::wModelo, "EscPosEpson"); }},
        {"LogTecoroThread.txt",
         [] {
             TkoLogTxt log;
             log.Arquivo = PastaDoPrograma() + "LogTecoroThread.txt";
             log.AddLog("linha");
         }},
        // The engine creates an attached file itself, with the process's default rights.
        {"historico.sqlite", Arquivar},
        {"historico-demonstracao.sqlite",
         [] {
             GravarConfig(config::wDemo, "SIM");
             Arquivar();
             GravarConfig(config::wDemo, "NAO");
         }},
    };
}

TEST_F(TArquivosPrivados, CriadosSoParaODono)
{
    for (const auto& c : Casos()) {
        c.Criar();
        EXPECT_EQ(Modo(FPasta.Arquivo(c.Arquivo)), 0600) << c.Arquivo;
        c.Criar(); // rewritten (the log and the settings through a temporary file): still private
        EXPECT_EQ(Modo(FPasta.Arquivo(c.Arquivo)), 0600) << c.Arquivo;
    }
}

TEST_F(TArquivosPrivados, ArquivoExistenteAbertoEhFechado)
{
    for (const auto& c : Casos()) {
        c.Criar();
        ASSERT_EQ(::chmod(FPasta.Arquivo(c.Arquivo).c_str(), 0644), 0);
        c.Criar();
        EXPECT_EQ(Modo(FPasta.Arquivo(c.Arquivo)), 0600) << c.Arquivo;
    }
    // Reading the settings tightens them too.
    ASSERT_EQ(::chmod(FPasta.Arquivo("config.ini").c_str(), 0664), 0);
    EXPECT_EQ(LerConfig(config::wModelo), "EscPosEpson");
    EXPECT_EQ(Modo(FPasta.Arquivo("config.ini")), 0600);
}

TEST_F(TArquivosPrivados, DiarioDoBancoTemOsDireitosDoBanco)
{
    {
        TkoSQLite banco;
    }
    const std::string diario = FPasta.Arquivo("database.sqlite-journal");
    TkoConexao c;
    c.TipoConexao = koTipoConexao::kotcSqlLite;
    c.Database = FPasta.Arquivo("database.sqlite");
    c.Executar("BEGIN IMMEDIATE; INSERT INTO operador (operador, senha) VALUES ('000', 'x')");
    EXPECT_EQ(Modo(diario), 0600); // exists while the transaction is open
    c.Executar("ROLLBACK");
    c.Fechar();

    // A journal left behind, readable by others, is tightened when the database is opened.
    FPasta.Escrever("database.sqlite-wal", "");
    ASSERT_EQ(::chmod(FPasta.Arquivo("database.sqlite-wal").c_str(), 0644), 0);
    {
        TkoSQLite banco;
    }
    EXPECT_EQ(Modo(FPasta.Arquivo("database.sqlite-wal")), 0600);
}

} // namespace
} // namespace tecoro
