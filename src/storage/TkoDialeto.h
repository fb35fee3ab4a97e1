// Everything that differs between the two engines in the SQL the store writes. The store's statements are
// written once, in the common subset of both, with named parameters (":nome"); what cannot be is asked here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tecoro {

enum class koTipoConexao;

class TkoDialeto
{
public:
    explicit TkoDialeto(koTipoConexao tipo) : FTipo(tipo) {}

    bool PostgreSQL() const;
    // A schema statement written with the types of the local file (DATETIME, DECIMAL, INTEGER(n)) in the
    // engine's own types; unchanged for SQLite.
    std::string Esquema(std::string_view sql) const;
    // Starts a write transaction that holds the write lock from its first statement.
    const char* Iniciar() const;
    // Select giving one row per column of table :tabela, its name in the column "name".
    const char* ColunasDaTabela() const;
    // Select giving the names of every table and view of the database that is not the engine's own.
    const char* Tabelas() const;
    // Statement run first inside a transaction that two counters starting at once must not run side by side
    // (the schema steps, the move to the archive); empty when the transaction itself already excludes the other
    // (SQLite's write lock).
    const char* TravaDoEsquema() const;
    // The archive's transactions table as statements name it: an attached file on SQLite, a table of the same
    // database on PostgreSQL.
    const char* TabelaHistorico() const;

private:
    koTipoConexao FTipo;
};

// The named parameters of a statement, in order of appearance (a name repeated counts once), and the text with
// each one as "$n". Literals in quotes, quoted names, comments and "::" casts are left alone.
struct TkoSQLNumerado
{
    std::string Texto;
    std::vector<std::string> Nomes;
    bool VariosComandos = false; // something other than blanks follows a ";"
};
TkoSQLNumerado NumerarParametros(std::string_view sql);

} // namespace tecoro
