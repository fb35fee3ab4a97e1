#include "storage/TkoSQLite.h"

#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"
#include "platform/TkoPlataforma.h"
#include "storage/EkoArmazenamento.h"
#include "storage/TkoConferenciaSQLite.h"
#include "storage/TkoConfig.h"
#include "storage/TkoEsquema.h"
#include "storage/TkoSQLiteAuxiliar.h"

#include <mutex>
#include <set>
#include <sqlite3.h>

namespace tecoro {

void LimparTabela(TkoTabela& tabela)
{
    if (!tabela.Active()) {
        tabela.Open();
    }
    tabela.Cancel();
    tabela.EmptyDataSet();
}

std::string TkoSQLite::ArquivoBanco()
{
    return PastaDoPrograma() + (LerConfigSim(config::wDemo) ? "database-demonstracao.sqlite" : "database.sqlite");
}

std::string TkoSQLite::ArquivoHistorico()
{
    return PastaDoPrograma() + (LerConfigSim(config::wDemo) ? "historico-demonstracao.sqlite" : "historico.sqlite");
}

TkoSQLite::TkoSQLite()
{
    ConfigurarConexao(FConexao);
    // Left open for the operation the store is made for, which closes it when done: one opening, and one reading
    // of the file's tables, serve both. Its failure already names the file.
    FConexao.Abrir();
    try {
        // Checked before anything is created, so a damaged or foreign file is left exactly as it was.
        if (!FConexao.Dialeto().PostgreSQL()) {
            ConferirIntegridade();
        }
        if (!EsquemaConferido()) {
            if (ConferirColunas()) {
                ConferirDono();
            }
            AtualizarEsquema(FConexao);
            MarcarEsquemaConferido();
        }
    }
    catch (const EkoArmazenamento& e) {
        const int codigo = e.CodigoSQLite() & 0xff;
        const std::string motivo =
            codigo == SQLITE_NOTADB || codigo == SQLITE_CORRUPT
                ? std::string("o arquivo não é um banco de dados do Tecoro ou está danificado (") + e.what() + ")"
                : std::string(e.what());
        if (FConexao.Dialeto().PostgreSQL()) {
            throw EkoArmazenamento("Não foi possível usar o banco de dados \"" + FConexao.Database + "\" em " +
                                   FConexao.HostName + ":" + std::to_string(FConexao.Port) + ": " + motivo + ".");
        }
        throw EkoArmazenamento("Não foi possível usar o banco de dados \"" + FConexao.Database + "\": " + motivo +
                                   ". Nada foi gravado nele; restaure uma cópia ou mova-o para outra pasta.",
                               e.CodigoSQLite());
    }
}

void TkoSQLite::ConferirIntegridade()
{
    // A full check reads every page and every index, so it runs once per file and process (the start), not at
    // every operation; its cost on a large file is measured by the storage benchmark.
    static std::mutex trava;
    static std::set<std::string> conferidos;
    {
        const std::lock_guard<std::mutex> guarda(trava);
        if (conferidos.count(FConexao.Database) > 0) {
            return;
        }
    }
    // Under a read lock, so no writer is half-way through a commit: a file shorter than its header says is a cut
    // copy, and an index that disagrees with its table answers queries with rows the table does not have.
    FConexao.Executar("begin");
    try {
        TkoQuery q(FConexao, "select count(*) from sqlite_master");
        q.Abrir();
        ConferirTamanhoDoArquivo(FConexao.Database);
        ConferirIntegridadeCompleta(FConexao);
    }
    catch (...) {
        FConexao.Executar("rollback");
        throw;
    }
    FConexao.Executar("rollback");
    const std::lock_guard<std::mutex> guarda(trava);
    conferidos.insert(FConexao.Database);
}

void TkoSQLite::ConferirDono()
{
    TkoQuery q(FConexao, FConexao.Dialeto().Tabelas());
    q.Abrir();
    bool outras = false;
    for (; !q.Eof(); q.Proximo()) {
        const std::string nome = q.Campo(0).AsString();
        for (const auto& tabela : Esquema()) {
            if (IgualSemCaixa(nome, tabela.Nome)) {
                return; // an older Tecoro file: its missing tables are added
            }
        }
        outras = true;
    }
    if (outras) {
        throw EkoArmazenamento("o arquivo é de outro programa: não tem nenhuma das tabelas do Tecoro", SQLITE_NOTADB);
    }
}

TkoSQLite::~TkoSQLite() = default;

bool TkoSQLite::ConferirColunas()
{
    bool falta = false;
    TkoQuery q(FConexao, FConexao.Dialeto().ColunasDaTabela());
    for (const auto& tabela : Esquema()) {
        q.Parametro("tabela", tabela.Nome).Abrir();
        std::vector<std::string> existentes;
        for (q.Primeiro(); !q.Eof(); q.Proximo()) {
            existentes.push_back(q.Campo(0).AsString());
        }
        if (existentes.empty()) {
            falta = true; // created next
            continue;
        }
        for (const char* coluna : tabela.Colunas) {
            bool achou = false;
            for (const auto& e : existentes) {
                achou = achou || IgualSemCaixa(e, coluna);
            }
            if (!achou) {
                throw EkoArmazenamento(std::string("a tabela \"") + tabela.Nome + "\" não tem a coluna \"" + coluna +
                                       "\"");
            }
        }
    }
    return falta;
}

void TkoSQLite::AvisarAlteracao()
{
    FConexao.Executar("update alteracoes set n = n + 1 where id = 1");
    ContarAlteracaoPropria();
}

} // namespace tecoro
