/*
 * Answers the engine-specific SQL questions for one connection type and rewrites statements for
 * that engine. TkoDialeto holds only the type: each method tests PostgreSQL() and returns either
 * the server text or the SQLite text. Esquema rewrites the local file's column types with regular
 * expressions. NumerarParametros does not depend on the type; it scans a statement once, turning
 * each ":name" into "$n" and collecting the names in binding order.
 */
#include "storage/TkoDialeto.h"

#include "storage/TkoConexao.h"

#include <cctype>
#include <regex>

namespace tecoro {

namespace {

bool Nome(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

} // namespace

bool TkoDialeto::PostgreSQL() const
{
    return FTipo == koTipoConexao::kotcPostgreSQL;
}

std::string TkoDialeto::Esquema(std::string_view sql) const
{
    std::string sqlTexto(sql);
    if (!PostgreSQL()) {
        return sqlTexto;
    }
    // Dates stay whole seconds, as the file keeps them ("yyyy-mm-dd hh:nn:ss"); money keeps two decimals. Texts
    // are not cut at a length, as the file never cuts them: the screens' fields set the lengths.
    static const std::regex texto(R"(\bVARCHAR\(\d+\))", std::regex::icase);
    // The patterns are static, so they are compiled once and shared by every call.
    static const std::regex datahora(R"(\bDATETIME\b)", std::regex::icase);
    static const std::regex inteiro(R"(\bINTEGER\(\d+\))", std::regex::icase);
    static const std::regex decimal(R"(\bDECIMAL\()", std::regex::icase);
    // Word boundaries leave names such as "xDATETIME" alone, while "valor DECIMAL(12,2)" becomes
    // "valor NUMERIC(12,2)" and "status INTEGER(2)" becomes "status INTEGER".
    sqlTexto = std::regex_replace(sqlTexto, texto, "VARCHAR");
    sqlTexto = std::regex_replace(sqlTexto, datahora, "TIMESTAMP(0)");
    sqlTexto = std::regex_replace(sqlTexto, inteiro, "INTEGER");
    return std::regex_replace(sqlTexto, decimal, "NUMERIC(");
}

const char* TkoDialeto::Iniciar() const
{
    // BEGIN IMMEDIATE makes SQLite take its write lock at the start of the transaction, not at its
    // first write.
    return PostgreSQL() ? "BEGIN" : "BEGIN IMMEDIATE";
}

const char* TkoDialeto::ColunasDaTabela() const
{
    return PostgreSQL() ? "select column_name as name from information_schema.columns where table_schema = "
                          "current_schema() and table_name = :tabela"
                        : "select name from pragma_table_info(:tabela)";
}

const char* TkoDialeto::Tabelas() const
{
    return PostgreSQL() ? "select table_name as name from information_schema.tables where table_schema = "
                          "current_schema()"
                        : "select name from sqlite_master where type in ('table', 'view') and name not like 'sqlite_%'";
}

const char* TkoDialeto::TravaDoEsquema() const
{
    // Any fixed number: only Tecoro's schema step takes this lock.
    return PostgreSQL() ? "select pg_advisory_xact_lock(48270611)" : "";
}

const char* TkoDialeto::TabelaHistorico() const
{
    return PostgreSQL() ? "historico_transacoes" : "historico.transacoes";
}

TkoSQLNumerado NumerarParametros(std::string_view sql)
{
    TkoSQLNumerado r;
    r.Texto.reserve(sql.size() + 8);
    std::size_t i = 0;
    // For example, "x = :a or y = :b or z = :a" gives "x = $1 or y = $2 or z = $1" with Nomes
    // {"a", "b"}.
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A quoted literal or name runs to its closing quote; a doubled quote stays inside it.
            std::size_t fim = i + 1;
            // An unclosed quote runs to the end of the text, and all of the rest is copied
            // unchanged.
            while (fim < sql.size()) {
                if (sql[fim] == c) {
                    if (fim + 1 < sql.size() && sql[fim + 1] == c) {
                        fim += 2;
                        continue;
                    }
                    break;
                }
                ++fim;
            }
            fim = fim < sql.size() ? fim + 1 : fim;
            r.Texto.append(sql.substr(i, fim - i));
            i = fim;
        }
        else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // The comment is copied up to its newline but not including it; the plain-character
            // branch then copies the newline.
            const std::size_t fim = sql.find('\n', i);
            const std::size_t ate = fim == std::string_view::npos ? sql.size() : fim;
            r.Texto.append(sql.substr(i, ate - i));
            i = ate;
        }
        else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            r.Texto.append("::");
            i += 2;
        }
        else if (c == ':' && i + 1 < sql.size() && Nome(sql[i + 1]) &&
                 std::isdigit(static_cast<unsigned char>(sql[i + 1])) == 0) {
            // A parameter opens only when the colon is followed by a letter or an underscore; ":1"
            // falls to the plain branch and is copied as it is.
            std::size_t fim = i + 1;
            while (fim < sql.size() && Nome(sql[fim])) {
                ++fim;
            }
            const std::string nome(sql.substr(i + 1, fim - i - 1));
            std::size_t n = 0;
            // A linear search keeps the numbering by first appearance, so a repeated name reuses
            // its earlier position.
            while (n < r.Nomes.size() && r.Nomes[n] != nome) {
                ++n;
            }
            if (n == r.Nomes.size()) {
                r.Nomes.push_back(nome);
            }
            r.Texto += '$';
            r.Texto += std::to_string(n + 1);
            i = fim;
        }
        else {
            if (c == ';') {
                // The scan reads the raw remaining text, so "select 1;" stays a single command
                // while "select 1; -- end" counts as several.
                for (std::size_t j = i + 1; j < sql.size(); ++j) {
                    if (std::isspace(static_cast<unsigned char>(sql[j])) == 0 && sql[j] != ';') {
                        r.VariosComandos = true;
                        break;
                    }
                }
            }
            r.Texto += c;
            ++i;
        }
    }
    return r;
}

} // namespace tecoro
