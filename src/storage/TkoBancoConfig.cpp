// Where the store's database is (config.ini), this counter's name, and the servers already checked.
#include "domain/TkoCripto64.h"
#include "domain/TkoUtil.h"
#include "platform/TkoPlataforma.h"
#include "storage/EkoArmazenamento.h"
#include "storage/TkoConfig.h"
#include "storage/TkoQuery.h"
#include "storage/TkoSQLite.h"

#include <mutex>
#include <set>
#include <unistd.h>

namespace tecoro {

std::string TkoSQLite::CaixaAtual()
{
    std::string caixa = Aparar(LerConfig(config::wCaixa));
    if (caixa.empty()) {
        char nome[256] = {};
        if (gethostname(nome, sizeof nome - 1) == 0) {
            caixa = nome;
        }
    }
    return caixa.substr(0, 40);
}

bool TkoSQLite::NoServidor()
{
    // Demonstration mode always keeps to its own file, so trying it never touches the shop's data.
    return !LerConfigSim(config::wDemo) && IgualSemCaixa(Aparar(LerConfig(config::wBancoTipo)), "PostgreSQL");
}

void TkoSQLite::ConfigurarConexao(TkoConexao& conexao)
{
    if (!NoServidor()) {
        conexao.TipoConexao = koTipoConexao::kotcSqlLite;
        conexao.Database = ArquivoBanco();
        return;
    }
    ConfigurarServidor(conexao);
}

void TkoSQLite::ConfigurarServidor(TkoConexao& conexao)
{
    conexao.TipoConexao = koTipoConexao::kotcPostgreSQL;
    conexao.HostName = Aparar(LerConfig(config::wBancoHost));
    conexao.Port = LerConfigInteiro(config::wBancoPorta);
    conexao.Database = Aparar(LerConfig(config::wBancoNome));
    conexao.User = Aparar(LerConfig(config::wBancoUsuario));
    conexao.ModoSSL = Aparar(LerConfig(config::wBancoModoSSL));
    try {
        conexao.Password = DecifrarCredencial(Aparar(LerConfig(config::wBancoSenha)), false);
    }
    catch (const std::exception&) {
        throw EkoArmazenamento("A senha do banco de dados em \"" + ArquivoConfig() +
                               "\" ([Banco] password) não está cifrada: grave-a como \"tecoro-mover-banco cifrar\" "
                               "a mostra.");
    }
}

namespace {

// Databases whose schema this process has already checked and brought up to date (the store is made per
// operation, and the check reads every table's columns). A server is checked once per process. A file is checked
// again when it is another file at that path, or when its tables changed: SQLite raises the schema counter at
// every change to a table or an index, whoever made it.
std::mutex gTravaConferidos;
std::set<std::string> gConferidos;

std::string ChaveDoEsquema(TkoConexao& c)
{
    if (c.Dialeto().PostgreSQL()) {
        return c.HostName + '\n' + std::to_string(c.Port) + '\n' + c.Database;
    }
    const std::string arquivo = IdentidadeDoArquivo(c.Database);
    if (arquivo.empty()) {
        return {}; // in memory, or not there: checked every time
    }
    TkoQuery q(c, "PRAGMA schema_version");
    q.Abrir();
    return c.Database + '\n' + arquivo + '\n' + q.Campo(0).AsString();
}

} // namespace

bool TkoSQLite::EsquemaConferido()
{
    const std::string chave = ChaveDoEsquema(FConexao);
    const std::lock_guard l(gTravaConferidos);
    return !chave.empty() && gConferidos.count(chave) > 0;
}

void TkoSQLite::MarcarEsquemaConferido()
{
    const std::string chave = ChaveDoEsquema(FConexao); // after the update: the counter it raised
    if (!chave.empty()) {
        const std::lock_guard l(gTravaConferidos);
        gConferidos.insert(chave);
    }
}

} // namespace tecoro
