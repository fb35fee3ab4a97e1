// One SQL statement on a connection, with named parameters (":nome") bound as values, never pasted into the
// text. A select reads its whole result when opened; the caller then walks the rows. A large select can instead
// be walked as the engine produces it (AbrirCursor), without a copy of every row.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace tecoro {

class TkoConexao;

// A value as the engine holds it: NULL, integer, real or text.
using TkoValorSQL = std::variant<std::monostate, std::int64_t, double, std::string>;

// Conversions used for parameters: money as two decimals with a "." point; a date-time as
// "yyyy-mm-dd hh:nn:ss" (the zero date as NULL).
TkoValorSQL ValorDe(TkoMoeda valor);
TkoValorSQL ValorDe(TDataHora valor);

// Read-only view of one column of the current row, valid until the cursor moves.
class TkoCampoSQL
{
public:
    using TVista = std::variant<std::monostate, std::int64_t, double, std::string_view>;
    explicit TkoCampoSQL(const TkoValorSQL& valor);
    explicit TkoCampoSQL(TVista valor) : FValor(valor) {}
    bool Nulo() const { return std::holds_alternative<std::monostate>(FValor); }
    // NULL reads as "", a number as its decimal text.
    std::string AsString() const;
    // The same text without a copy when the value is text; a number's text is made in apoio.
    std::string_view AsTexto(std::string& apoio) const;
    // NULL or text that is not a whole number reads as 0.
    std::int64_t AsInteger() const;
    // NULL or malformed reads as 0.
    TkoMoeda AsMoeda() const;
    // NULL or malformed reads as the zero date.
    TDataHora AsDataHora() const;

private:
    TVista FValor;
};

class TkoQuery
{
public:
    TkoQuery(TkoConexao& conexao, std::string sql = {});
    ~TkoQuery();
    TkoQuery(const TkoQuery&) = delete;
    TkoQuery& operator=(const TkoQuery&) = delete;

    TkoConexao& Conexao() const { return FConexao; }
    const std::string& SQL() const { return FSQL; }
    // Replaces the text; parameters and rows are cleared.
    void SetSQL(std::string sql);

    // Sets a parameter by name, without the colon. Every parameter of the text must be set before running;
    // a missing one, or one the text does not have, is a programming error (std::logic_error).
    TkoQuery& Parametro(const std::string& nome, TkoValorSQL valor);
    TkoQuery& Parametro(const std::string& nome, const char* valor)
    {
        return Parametro(nome, TkoValorSQL{std::string(valor)});
    }
    TkoQuery& Parametro(const std::string& nome, int valor)
    {
        return Parametro(nome, TkoValorSQL{std::int64_t{valor}});
    }
    TkoQuery& Parametro(const std::string& nome, TkoMoeda valor) { return Parametro(nome, ValorDe(valor)); }
    TkoQuery& Parametro(const std::string& nome, TDataHora valor) { return Parametro(nome, ValorDe(valor)); }
    void LimparParametros() { FParametros.clear(); }

    // Runs the statement and reads every row; the cursor is left on the first row. The connection must be
    // open. Throws EkoArmazenamento with the engine's message.
    void Abrir();
    // Runs a select and leaves the cursor on its first row, reading each further row only when Proximo moves
    // to it: the cursor goes forward only (Primeiro and Quantidade are not available) and a field read is
    // valid until it moves. The statement holds its read until the end of the rows, another Abrir or the
    // query's end. On PostgreSQL the whole result arrives at once, as with Abrir.
    void AbrirCursor();
    // Runs a statement without rows (insert, update, delete); returns the rows changed. The statement stays
    // prepared, so running it again with other parameters costs only the binding.
    int Executar();

    bool Eof() const { return FAoVivo ? FFimAoVivo : FLinha >= FLinhas.size(); }
    void Primeiro();
    void Proximo();
    std::size_t Quantidade() const;
    const std::vector<std::string>& Colunas() const { return FColunas; }
    // Column index by name, without regard to case; -1 when the result has no such column.
    int IndiceDaColuna(std::string_view nome) const;
    // The column of the current row; throws EkoArmazenamento when the result has no such column, or
    // std::logic_error at the end of the rows.
    TkoCampoSQL Campo(std::string_view nome) const;
    // The column of the current row by index (from IndiceDaColuna), for loops over many rows.
    TkoCampoSQL Campo(int indice) const;

private:
    void Preparar();
    void Vincular();
    void Finalizar() noexcept;
    void Limpar();
    // Reads the columns' names of the prepared statement.
    void LerColunas();
    // Runs the statement up to its first row, as a live cursor; false on PostgreSQL, where AbrirPG has read the
    // whole result instead.
    bool IniciarLeitura();
    // The live cursor's next row.
    void Passo();
    // The same on a PostgreSQL connection: the statement's text with "$n" in place of the names, sent with
    // its values on every run.
    bool NoPostgreSQL() const;
    void AbrirPG();
    int ExecutarPG();

    TkoConexao& FConexao;
    std::string FSQL;
    sqlite3_stmt* FComando = nullptr;
    std::map<std::string, TkoValorSQL> FParametros;
    std::vector<std::string> FColunas;
    std::vector<std::vector<TkoValorSQL>> FLinhas;
    std::size_t FLinha = 0;
    bool FAoVivo = false;
    bool FFimAoVivo = true;
};

// A query with that text (may be empty) on the connection, which must outlive it.
std::unique_ptr<TkoQuery> CriarQuery(const std::string& sql, TkoConexao& conexao);

} // namespace tecoro
