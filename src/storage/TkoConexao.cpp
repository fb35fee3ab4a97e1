/*
 * Opens SQLite connections and runs statements on them, hands PostgreSQL work to AbrirPG,
 * ExecutarPG and FecharPG, and turns engine errors into EkoArmazenamento. Opening is lazy:
 * Executar calls Abrir first, so a closed connection reopens on its next statement.
 * TkoGuardaTransacao begins a transaction in its constructor and rolls it back in its destructor
 * unless Confirmar succeeded.
 */
#include "storage/TkoConexao.h"

#include "platform/TkoPlataforma.h"
#include "storage/EkoArmazenamento.h"

#include <sqlite3.h>
#include <thread>

namespace tecoro {

TkoConexao::~TkoConexao()
{
    Fechar();
}

void TkoConexao::Abrir()
{
    if (Aberta()) {
        return;
    }
    if (TipoConexao == koTipoConexao::kotcIndefinido) {
        throw EkoArmazenamento("Tipo de Conexão nao configurada");
    }
    if (TipoConexao == koTipoConexao::kotcPostgreSQL) {
        AbrirPG();
        return;
    }
    if (TipoConexao != koTipoConexao::kotcSqlLite) {
        throw EkoArmazenamento("Tipo de Conexão não suportada");
    }
    // Only plain file paths get their rights set. An empty name, ":memory:" and "file:" URIs name
    // no file to protect.
    if (!Database.empty() && Database != ":memory:" && Database.rfind("file:", 0) != 0) {
        // Created here with owner-only rights, so no other user ever holds it open; SQLite gives its journal
        // files the database file's rights.
        ProtegerArquivo(Database, true);
        for (const char* sufixo : {"-journal", "-wal", "-shm"}) {
            ProtegerArquivo(Database + sufixo);
        }
    }
    sqlite3* banco = nullptr;
    // NOMUTEX drops SQLite's own per-connection locking, which is acceptable because a connection
    // stays on one thread.
    const int codigo = sqlite3_open_v2(Database.c_str(), &banco,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (codigo != SQLITE_OK) {
        // SQLite usually returns a handle even on failure, and it carries the precise message. The
        // handle must still be closed; sqlite3_close_v2 accepts null.
        std::string mensagem = banco != nullptr ? sqlite3_errmsg(banco) : sqlite3_errstr(codigo);
        sqlite3_close_v2(banco);
        throw EkoArmazenamento("Não foi possível abrir o banco de dados \"" + Database + "\": " + mensagem);
    }
    // With extended codes on, the codes stored in EkoArmazenamento are extended ones, and their
    // low byte is the primary code.
    sqlite3_extended_result_codes(banco, 1);
    sqlite3_busy_handler(banco, &TkoConexao::AguardarTrava, this);
    FBanco = banco;
}

int TkoConexao::AguardarTrava(void* conexao, int tentativas)
{
    auto* self = static_cast<TkoConexao*>(conexao);
    const auto agora = std::chrono::steady_clock::now();
    // SQLite passes 0 on the first call of each wait, so the clock restarts for every lock. With
    // 5000 ms, the handler sleeps 1 ms and returns 1 until 5000 ms have passed since that first
    // call.
    if (tentativas == 0) {
        self->FInicioDaEspera = agora;
    }
    if (agora - self->FInicioDaEspera >= std::chrono::milliseconds(kEsperaPorTravaMs)) {
        return 0; // give up: the statement fails with "database is locked"
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

void TkoConexao::Fechar() noexcept
{
    FecharPG();
    if (FBanco != nullptr) {
        sqlite3_close_v2(FBanco);
        FBanco = nullptr;
    }
}

void TkoConexao::Executar(const std::string& sql)
{
    Abrir();
    if (FPG != nullptr) {
        ExecutarPG(sql);
        return;
    }
    char* erro = nullptr;
    const int codigo = sqlite3_exec(FBanco, sql.c_str(), nullptr, nullptr, &erro);
    if (codigo != SQLITE_OK) {
        std::string mensagem = erro != nullptr ? erro : sqlite3_errstr(codigo);
        sqlite3_free(erro);
        // SQLite allocates erro, so it is freed with sqlite3_free before the throw. The extended
        // code is read from the connection.
        throw EkoArmazenamento(mensagem, sqlite3_extended_errcode(FBanco));
    }
}

int TkoConexao::Alteracoes() const
{
    if (FPG != nullptr) {
        // PostgreSQL has no per-connection change count, so the value comes from what the last
        // query recorded through DefinirAlteracoes.
        return FAlteracoes;
    }
    return FBanco != nullptr ? sqlite3_changes(FBanco) : 0;
}

std::unique_ptr<TkoConexao> CriarConexao(koTipoConexao tipo)
{
    return std::make_unique<TkoConexao>(tipo);
}

void VerificarSQLite(sqlite3* banco, int codigo, const std::string& contexto)
{
    // SQLITE_ROW and SQLITE_DONE are normal results of sqlite3_step, so stepping code can pass
    // every return value through here.
    if (codigo == SQLITE_OK || codigo == SQLITE_ROW || codigo == SQLITE_DONE) {
        return;
    }
    std::string mensagem = banco != nullptr ? sqlite3_errmsg(banco) : sqlite3_errstr(codigo);
    const int estendido = banco != nullptr ? sqlite3_extended_errcode(banco) : codigo;
    throw EkoArmazenamento(contexto.empty() ? mensagem : contexto + ": " + mensagem, estendido);
}

TkoGuardaTransacao::TkoGuardaTransacao(TkoConexao& conexao) : FConexao(conexao)
{
    FConexao.Executar(FConexao.Dialeto().Iniciar());
}

TkoGuardaTransacao::~TkoGuardaTransacao()
{
    // Aberta is checked first because Executar would reopen a closed connection and send ROLLBACK
    // to a fresh one that holds no transaction.
    if (FAtiva && FConexao.Aberta()) {
        try {
            FConexao.Executar("ROLLBACK");
        }
        catch (...) {
            // A connection that broke has no transaction left to undo.
        }
    }
}

void TkoGuardaTransacao::Confirmar()
{
    FConexao.Executar("COMMIT");
    FAtiva = false;
}

} // namespace tecoro
