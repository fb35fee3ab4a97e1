// One connection to the database (the SQLite file, or a PostgreSQL server shared by several counters), and the
// transaction guard used on it. A connection and everything made on it belong to one thread; other threads open
// their own.
#pragma once

#include "storage/TkoDialeto.h"

#include <chrono>
#include <memory>
#include <string>

struct sqlite3;
struct pg_conn;

namespace tecoro {

enum class koTipoConexao { kotcIndefinido, kotcMySQL, kotcSqlLite, kotcPostgreSQL };

// How long a statement waits for a lock held by another connection before failing with "database is locked".
// The window and the charge monitor each write through their own connection; their writes are short, so a
// few seconds is far more than either ever holds the file. The wait retries every millisecond, so a connection
// that writes often cannot keep the other one out by taking the lock again between its retries.
inline constexpr int kEsperaPorTravaMs = 5000;

class TkoConexao
{
public:
    explicit TkoConexao(koTipoConexao tipo = koTipoConexao::kotcIndefinido) : TipoConexao(tipo) {}
    ~TkoConexao();
    TkoConexao(const TkoConexao&) = delete;
    TkoConexao& operator=(const TkoConexao&) = delete;

    std::string HostName;
    std::string User;
    std::string Password;
    std::string Database; // for SQLite, the file path
    koTipoConexao TipoConexao = koTipoConexao::kotcIndefinido;
    int Port = 3306;
    std::string ModoSSL; // PostgreSQL's sslmode; empty: the client library's default

    // SQLite: opens the file named by Database (created when missing) in normal locking mode, with the busy
    // time-out above. PostgreSQL: connects to HostName:Port (a lock is waited for as long as the busy
    // time-out), reusing a connection this process closed before. Does nothing when already open. Throws
    // EkoArmazenamento: "Tipo de Conexão nao configurada" for kotcIndefinido, or the engine's message when the
    // file cannot be opened or the server cannot be reached.
    void Abrir();
    // Closes the connection; queries made on it must be gone by then. Never throws.
    void Fechar() noexcept;
    bool Aberta() const { return FBanco != nullptr || FPG != nullptr; }
    TkoDialeto Dialeto() const { return TkoDialeto(TipoConexao); }
    // Runs one or more statements without parameters or rows (schema, pragmas). Opens when needed.
    void Executar(const std::string& sql);
    // Rows changed by the last insert, update or delete on this connection.
    int Alteracoes() const;
    sqlite3* Handle() const { return FBanco; }
    pg_conn* HandlePG() const { return FPG; }
    // PostgreSQL reports the rows a statement changed with its result; the query hands them over here.
    void DefinirAlteracoes(int n) { FAlteracoes = n; }
    // True while a TkoManterAberta holds the connection: an operation then leaves it open for the next.
    bool Mantida() const { return FMantida > 0; }

private:
    friend class TkoManterAberta;
    static int AguardarTrava(void* conexao, int tentativas);
    void AbrirPG();
    void FecharPG() noexcept;
    void ExecutarPG(const std::string& sql);

    sqlite3* FBanco = nullptr;
    pg_conn* FPG = nullptr;
    int FAlteracoes = 0;
    int FMantida = 0;
    std::chrono::steady_clock::time_point FInicioDaEspera;
};

// Keeps a connection open across the operations made while it lives, which would otherwise each open and close
// it, and closes it at the end. For a run of reads of the working tables, such as loading a window: an operation
// that attaches the archive expects a connection of its own.
class TkoManterAberta
{
public:
    explicit TkoManterAberta(TkoConexao& conexao) : FConexao(conexao) { ++FConexao.FMantida; }
    ~TkoManterAberta()
    {
        if (--FConexao.FMantida == 0) {
            FConexao.Fechar();
        }
    }
    TkoManterAberta(const TkoManterAberta&) = delete;
    TkoManterAberta& operator=(const TkoManterAberta&) = delete;

private:
    TkoConexao& FConexao;
};

// A connection of that kind, not yet open.
std::unique_ptr<TkoConexao> CriarConexao(koTipoConexao tipo);

// Turns the engine's result code into an EkoArmazenamento carrying the engine's message (and what was being
// done, when given). Does nothing for success codes.
void VerificarSQLite(sqlite3* banco, int codigo, const std::string& contexto = {});

// A write transaction for the guard's scope. On SQLite, BEGIN IMMEDIATE takes the write lock at once (waiting up
// to the busy time-out), so two connections never deadlock on a read lock upgraded to a write. Rolled back on
// destruction unless Confirmar was called.
class TkoGuardaTransacao
{
public:
    explicit TkoGuardaTransacao(TkoConexao& conexao);
    ~TkoGuardaTransacao();
    TkoGuardaTransacao(const TkoGuardaTransacao&) = delete;
    TkoGuardaTransacao& operator=(const TkoGuardaTransacao&) = delete;
    // Commits; throws EkoArmazenamento when the engine refuses (the guard then rolls back).
    void Confirmar();

private:
    TkoConexao& FConexao;
    bool FAtiva = true;
};

} // namespace tecoro
