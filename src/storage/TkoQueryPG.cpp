// The PostgreSQL side of TkoQuery: the named parameters become "$n" and travel apart from the text.
#include "storage/EkoArmazenamento.h"
#include "storage/TkoConexao.h"
#include "storage/TkoDialeto.h"
#include "storage/TkoLibPQ.h"
#include "storage/TkoQuery.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace tecoro {

namespace {

// Type numbers of the server's catalogue (pg_type) for the values read back as numbers.
constexpr Oid kBool = 16;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;

// Deleter for the unique_ptr below, so each PGresult is cleared through the loaded library when
// its holder leaves scope, also when Rodar throws after executing.
struct TLiberaResultado
{
    void operator()(PGresult* r) const { LibPQ().PQclear(r); }
};
using TResultado = std::unique_ptr<PGresult, TLiberaResultado>;

std::string TextoDoValor(const TkoValorSQL& v)
{
    if (const auto* t = std::get_if<std::string>(&v)) {
        return *t;
    }
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        return std::to_string(*i);
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(v));
    return buf;
}

// Runs the statement with its values (all sent as text of unknown type, so the server reads each as its
// column's type); throws EkoArmazenamento with the server's message.
TResultado Rodar(TkoConexao& conexao, const std::string& sql, const std::map<std::string, TkoValorSQL>& parametros)
{
    if (conexao.HandlePG() == nullptr) {
        throw std::logic_error("TkoQuery: conexão fechada");
    }
    // NumerarParametros rewrites the text; its Nomes list gives, in order, the name bound to each
    // "$n", so Nomes[i] supplies $(i+1).
    const TkoSQLNumerado numerado = NumerarParametros(sql);
    if (numerado.VariosComandos) {
        throw std::logic_error("TkoQuery: mais de um comando no mesmo texto");
    }
    // textos owns the strings and valores points into them, so valores is filled in a second pass
    // after textos is complete and its pointers stay valid.
    std::vector<std::string> textos;
    std::vector<const char*> valores;
    textos.reserve(numerado.Nomes.size());
    for (const auto& nome : numerado.Nomes) {
        const auto it = parametros.find(nome);
        if (it == parametros.end()) {
            throw std::logic_error("TkoQuery: parâmetro sem valor: :" + nome);
        }
        // A null still gets an empty placeholder so textos stays aligned with Nomes; its pointer
        // becomes nullptr below, which libpq sends as SQL NULL.
        textos.push_back(std::holds_alternative<std::monostate>(it->second) ? std::string() : TextoDoValor(it->second));
    }
    // Every name in the text was found above, so a size mismatch means the map holds extra names;
    // text with :a and parameters {a, b} gives 1 != 2 and throws.
    if (numerado.Nomes.size() != parametros.size()) {
        throw std::logic_error("TkoQuery: parâmetro que o texto não usa");
    }
    for (std::size_t i = 0; i < textos.size(); ++i) {
        const auto& v = parametros.at(numerado.Nomes[i]);
        valores.push_back(std::holds_alternative<std::monostate>(v) ? nullptr : textos[i].c_str());
    }
    // Null types let the server infer each type, null lengths and formats mean text parameters,
    // and the final 0 asks for text results, which ValorDoCampo parses.
    TResultado r(LibPQ().PQexecParams(conexao.HandlePG(), numerado.Texto.c_str(), static_cast<int>(valores.size()),
                                      nullptr, valores.data(), nullptr, nullptr, 0));
    const ExecStatusType estado = LibPQ().PQresultStatus(r.get());
    // COMMAND_OK (writes) and TUPLES_OK (selects) are the only successes; any other state,
    // including that of a null result, throws.
    if (estado != PGRES_COMMAND_OK && estado != PGRES_TUPLES_OK) {
        std::string mensagem = LibPQ().PQresultErrorMessage(r.get());
        // A result without its own message falls back to the connection's message.
        if (mensagem.empty()) {
            mensagem = LibPQ().PQerrorMessage(conexao.HandlePG());
        }
        // libpq messages end with a newline, trimmed so the exception reads as one line.
        while (!mensagem.empty() && mensagem.back() == '\n') {
            mensagem.pop_back();
        }
        throw EkoArmazenamento(mensagem);
    }
    // PQcmdTuples gives the affected-row count as text, empty for commands that report none; "3"
    // after an update of three rows records 3, empty text records 0.
    const char* linhas = LibPQ().PQcmdTuples(r.get());
    conexao.DefinirAlteracoes(linhas != nullptr && *linhas != '\0' ? std::atoi(linhas) : 0);
    return r;
}

// Converts one text-format field by its column type: null to monostate, bool to 1 or 0 from the
// server's 't', integer types and oid via from_chars, floats via strtod, anything else as text of
// its exact length.
TkoValorSQL ValorDoCampo(const PGresult* r, int linha, int coluna)
{
    if (LibPQ().PQgetisnull(r, linha, coluna) != 0) {
        return std::monostate{};
    }
    const char* texto = LibPQ().PQgetvalue(r, linha, coluna);
    const auto tamanho = static_cast<std::size_t>(LibPQ().PQgetlength(r, linha, coluna));
    switch (LibPQ().PQftype(r, coluna)) {
    case kBool:
        return std::int64_t{texto[0] == 't' ? 1 : 0};
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: {
        std::int64_t v = 0;
        // from_chars leaves v at 0 when the text does not parse; "-42" gives -42.
        std::from_chars(texto, texto + tamanho, v);
        return v;
    }
    case kFloat4:
    case kFloat8:
        return std::strtod(texto, nullptr);
    default:
        // numeric stays text, so money is read without passing through a binary fraction.
        return std::string(texto, tamanho);
    }
}

} // namespace

bool TkoQuery::NoPostgreSQL() const
{
    return FConexao.TipoConexao == koTipoConexao::kotcPostgreSQL;
}

// The statement runs before Limpar, so a failing select throws before Limpar is called; then every
// column name goes into FColunas and each row, field by field, into FLinhas.
void TkoQuery::AbrirPG()
{
    const TResultado r = Rodar(FConexao, FSQL, FParametros);
    Limpar();
    const int colunas = LibPQ().PQnfields(r.get());
    const int linhas = LibPQ().PQntuples(r.get());
    for (int c = 0; c < colunas; ++c) {
        FColunas.emplace_back(LibPQ().PQfname(r.get(), c));
    }
    FLinhas.reserve(static_cast<std::size_t>(linhas));
    for (int l = 0; l < linhas; ++l) {
        auto& linha = FLinhas.emplace_back();
        linha.reserve(static_cast<std::size_t>(colunas));
        for (int c = 0; c < colunas; ++c) {
            linha.push_back(ValorDoCampo(r.get(), l, c));
        }
    }
}

// The result is freed at once; the count returned is the one Rodar just passed to
// DefinirAlteracoes, such as 1 for an update that matched one row.
int TkoQuery::ExecutarPG()
{
    Rodar(FConexao, FSQL, FParametros);
    return FConexao.Alteracoes();
}

} // namespace tecoro
