/*
 * Runs one SQL statement through SQLite in one of two ways: Abrir copies the whole result into
 * owned rows, and AbrirCursor reads it row by row from the live statement. Executar runs
 * statements that return no rows. Each run goes Limpar, Preparar, Vincular, then steps. The
 * prepared statement stays in FComando and is reset for reuse until SetSQL or the destructor
 * finalizes it. FAoVivo and FFimAoVivo decide whether Eof, Proximo and Campo read the live
 * statement or FLinhas at FLinha, and PostgreSQL connections go to AbrirPG and ExecutarPG instead.
 */
#include "storage/TkoQuery.h"

#include "storage/EkoArmazenamento.h"
#include "storage/TkoConexao.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <type_traits>

namespace tecoro {

namespace {

bool IguaisSemCaixa(std::string_view a, std::string_view b)
{
    // Sizes must match first; each byte goes through tolower as an unsigned value, so bytes of
    // UTF-8 text above 127 are passed as valid arguments.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string TextoDeReal(double v)
{
    char buf[32];
    // %.15g keeps up to 15 significant digits and drops trailing zeros: 0.1 gives "0.1" and 2.5e20
    // gives "2.5e+20"; any double fits the 32-byte buffer.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

} // namespace

TkoValorSQL ValorDe(TkoMoeda valor)
{
    return valor.FormatarPonto();
}

TkoValorSQL ValorDe(TDataHora valor)
{
    if (valor.Zero()) {
        return std::monostate{};
    }
    return valor.FormatarISO();
}

namespace {

TkoCampoSQL::TVista VistaDe(const TkoValorSQL& valor)
{
    // Text is viewed, not copied, so the view is usable only while valor lives; the other
    // alternatives carry over unchanged.
    return std::visit(
        [](const auto& v) -> TkoCampoSQL::TVista {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                return std::string_view(v);
            }
            else {
                return v;
            }
        },
        valor);
}

// The current row's column as the engine holds it; text is valid until the statement moves.
TkoCampoSQL::TVista LerColuna(sqlite3_stmt* comando, int c)
{
    // The column's storage class picks the alternative; blobs also fall to the default branch and
    // are read as text bytes.
    switch (sqlite3_column_type(comando, c)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(comando, c));
    case SQLITE_FLOAT:
        return sqlite3_column_double(comando, c);
    case SQLITE_NULL:
        return std::monostate{};
    default: {
        // The text is fetched before its byte count, so the count matches the converted text.
        const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(comando, c));
        return std::string_view(texto, static_cast<std::size_t>(sqlite3_column_bytes(comando, c)));
    }
    }
}

// Copies viewed text into an owned string so a row kept in FLinhas outlives the next step of the
// statement.
TkoValorSQL Guardar(const TkoCampoSQL::TVista& valor)
{
    return std::visit(
        [](const auto& v) -> TkoValorSQL {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string_view>) {
                return std::string(v);
            }
            else {
                return v;
            }
        },
        valor);
}

} // namespace

TkoCampoSQL::TkoCampoSQL(const TkoValorSQL& valor) : FValor(VistaDe(valor)) {}

std::string TkoCampoSQL::AsString() const
{
    std::string apoio;
    const std::string_view texto = AsTexto(apoio);
    // When AsTexto returned apoio (a number or NULL), its buffer is moved out; otherwise the
    // viewed text is copied. Comparing data pointers tells the two cases apart.
    return texto.data() == apoio.data() ? std::move(apoio) : std::string(texto);
}

std::string_view TkoCampoSQL::AsTexto(std::string& apoio) const
{
    if (const auto* t = std::get_if<std::string_view>(&FValor)) {
        return *t;
    }
    if (const auto* i = std::get_if<std::int64_t>(&FValor)) {
        apoio = std::to_string(*i);
    }
    else if (const auto* d = std::get_if<double>(&FValor)) {
        apoio = TextoDeReal(*d);
    }
    else {
        apoio.clear();
    }
    return apoio;
}

std::int64_t TkoCampoSQL::AsInteger() const
{
    if (const auto* i = std::get_if<std::int64_t>(&FValor)) {
        return *i;
    }
    if (const auto* d = std::get_if<double>(&FValor)) {
        // Beyond the 64-bit range (or NaN) the cast would be undefined.
        return (*d > -9.2e18 && *d < 9.2e18) ? static_cast<std::int64_t>(*d) : 0;
    }
    if (const auto* t = std::get_if<std::string_view>(&FValor)) {
        std::int64_t v = 0;
        const auto* fim = t->data() + t->size();
        // The whole view must be consumed: "42" gives 42, while "42a", " 42", "+42", "4.2" or a
        // value beyond 64 bits all give 0.
        const auto r = std::from_chars(t->data(), fim, v);
        return (r.ec == std::errc{} && r.ptr == fim) ? v : 0;
    }
    return 0;
}

TkoMoeda TkoCampoSQL::AsMoeda() const
{
    if (const auto* i = std::get_if<std::int64_t>(&FValor)) {
        // An integer goes through TkoMoeda::DeReais and a real through DeDouble; text that
        // TkoMoeda::Ler rejects gives a default TkoMoeda.
        return TkoMoeda::DeReais(*i);
    }
    if (const auto* d = std::get_if<double>(&FValor)) {
        return TkoMoeda::DeDouble(*d);
    }
    if (const auto* t = std::get_if<std::string_view>(&FValor)) {
        return TkoMoeda::Ler(*t).value_or(TkoMoeda{});
    }
    return {};
}

TDataHora TkoCampoSQL::AsDataHora() const
{
    // Only text is parsed; a stored integer or real also yields TDataHora{}.
    if (const auto* t = std::get_if<std::string_view>(&FValor)) {
        return TDataHora::LerISO(*t).value_or(TDataHora{});
    }
    return {};
}

TkoQuery::TkoQuery(TkoConexao& conexao, std::string sql) : FConexao(conexao), FSQL(std::move(sql)) {}

TkoQuery::~TkoQuery()
{
    Finalizar();
}

void TkoQuery::Finalizar() noexcept
{
    if (FComando != nullptr) {
        sqlite3_finalize(FComando);
        FComando = nullptr;
    }
}

void TkoQuery::SetSQL(std::string sql)
{
    // The old statement is finalized so the next run prepares the new text instead of resetting
    // the old one.
    Finalizar();
    FSQL = std::move(sql);
    FParametros.clear();
    Limpar();
}

void TkoQuery::Limpar()
{
    FColunas.clear();
    FLinhas.clear();
    FLinha = 0;
    // A live cursor stopped before its last row still holds its read on the database; the reset
    // releases it. Passo already reset one that reached the end.
    if (FAoVivo && !FFimAoVivo && FComando != nullptr) {
        sqlite3_reset(FComando); // ends the read the cursor held
    }
    FAoVivo = false;
    FFimAoVivo = true;
}

void TkoQuery::LerColunas()
{
    const int colunas = sqlite3_column_count(FComando);
    for (int c = 0; c < colunas; ++c) {
        FColunas.emplace_back(sqlite3_column_name(FComando, c));
    }
}

TkoQuery& TkoQuery::Parametro(const std::string& nome, TkoValorSQL valor)
{
    FParametros[nome] = std::move(valor);
    return *this;
}

void TkoQuery::Preparar()
{
    // Already prepared: the reset rewinds the statement and clear_bindings sets every parameter to
    // NULL, so no value from the previous run carries over.
    if (FComando != nullptr) {
        sqlite3_reset(FComando);
        sqlite3_clear_bindings(FComando);
        return;
    }
    if (!FConexao.Aberta()) {
        throw std::logic_error("TkoQuery: conexão fechada");
    }
    const char* resto = nullptr;
    // resto receives where the first statement's text ended.
    const int codigo =
        sqlite3_prepare_v2(FConexao.Handle(), FSQL.c_str(), static_cast<int>(FSQL.size()), &FComando, &resto);
    VerificarSQLite(FConexao.Handle(), codigo);
    // SQLite reports success with no statement when the text is empty or only whitespace and
    // comments.
    if (FComando == nullptr) {
        throw std::logic_error("TkoQuery: texto SQL vazio");
    }
    // The engine compiles only the first statement; a second one would silently not run.
    for (; resto != nullptr && *resto != '\0'; ++resto) {
        // Only whitespace and semicolons may follow: "select 1;" passes, while "select 1; select
        // 2" or any text after the first statement, even a comment, is refused.
        if (std::isspace(static_cast<unsigned char>(*resto)) == 0 && *resto != ';') {
            // Finalizing before the throw keeps a later Preparar from reusing the accepted first
            // statement.
            Finalizar();
            throw std::logic_error("TkoQuery: mais de um comando no mesmo texto");
        }
    }
}

void TkoQuery::Vincular()
{
    // Indexes start at 1; a name used twice in the text shares one index, so it is bound and
    // counted once.
    const int n = sqlite3_bind_parameter_count(FComando);
    std::size_t usados = 0;
    for (int i = 1; i <= n; ++i) {
        const char* nome = sqlite3_bind_parameter_name(FComando, i);
        // Anonymous "?" parameters have no name and are refused, as are names starting with "@" or
        // "$".
        if (nome == nullptr || nome[0] != ':') {
            throw std::logic_error("TkoQuery: só parâmetros com nome (:nome) são aceitos");
        }
        // nome + 1 skips the colon, matching the key that Parametro stores.
        const auto it = FParametros.find(nome + 1);
        if (it == FParametros.end()) {
            throw std::logic_error(std::string("TkoQuery: parâmetro sem valor: ") + nome);
        }
        ++usados;
        int codigo = SQLITE_OK;
        const TkoValorSQL& v = it->second;
        if (const auto* t = std::get_if<std::string>(&v)) {
            // SQLITE_TRANSIENT makes SQLite copy the text, so FParametros may change after
            // binding.
            codigo = sqlite3_bind_text(FComando, i, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
        }
        else if (const auto* inteiro = std::get_if<std::int64_t>(&v)) {
            codigo = sqlite3_bind_int64(FComando, i, *inteiro);
        }
        else if (const auto* d = std::get_if<double>(&v)) {
            codigo = sqlite3_bind_double(FComando, i, *d);
        }
        else {
            codigo = sqlite3_bind_null(FComando, i);
        }
        VerificarSQLite(FConexao.Handle(), codigo);
    }
    // Each index matched a distinct key, so a count below the map's size means a key the text
    // never names: with :a and :b set and only :a in the text, usados is 1 against 2.
    if (usados != FParametros.size()) {
        throw std::logic_error("TkoQuery: parâmetro que o texto não usa");
    }
}

bool TkoQuery::IniciarLeitura()
{
    if (NoPostgreSQL()) {
        AbrirPG();
        return false;
    }
    Limpar();
    Preparar();
    Vincular();
    LerColunas();
    // Marked live before the first step, so an empty result ends with Eof already true.
    FAoVivo = true;
    FFimAoVivo = false;
    Passo();
    return true;
}

void TkoQuery::Abrir()
{
    if (!IniciarLeitura()) {
        return;
    }
    // The whole result: each row kept as the cursor passes it. An engine error leaves no rows.
    const std::size_t colunas = FColunas.size();
    try {
        // Passo runs after each row is copied; at the end it sets FFimAoVivo and resets the
        // statement, which ends the loop.
        for (; !FFimAoVivo; Passo()) {
            auto& linha = FLinhas.emplace_back();
            linha.reserve(colunas);
            for (std::size_t c = 0; c < colunas; ++c) {
                linha.push_back(Guardar(LerColuna(FComando, static_cast<int>(c))));
            }
        }
    }
    catch (...) {
        // Limpar drops the partial rows and resets the statement if it was still reading, so no
        // half result stays visible.
        Limpar();
        throw;
    }
    // Leaving live mode makes Eof, Campo and Proximo read FLinhas from FLinha 0.
    FAoVivo = false;
}

void TkoQuery::AbrirCursor()
{
    // The return value is ignored: on PostgreSQL AbrirPG has already read the rows and the query
    // then behaves as after Abrir.
    IniciarLeitura();
}

void TkoQuery::Passo()
{
    const int codigo = sqlite3_step(FComando);
    if (codigo == SQLITE_ROW) {
        return;
    }
    FFimAoVivo = true;
    // Reset on the end and on an error alike, so the statement releases its read before any code
    // other than SQLITE_DONE is passed to VerificarSQLite.
    sqlite3_reset(FComando);
    if (codigo != SQLITE_DONE) {
        VerificarSQLite(FConexao.Handle(), codigo);
    }
}

void TkoQuery::Primeiro()
{
    if (FAoVivo) {
        throw std::logic_error("TkoQuery: o cursor só anda para a frente");
    }
    FLinha = 0;
}

void TkoQuery::Proximo()
{
    if (FAoVivo) {
        if (!FFimAoVivo) {
            Passo();
        }
    }
    else if (FLinha < FLinhas.size()) {
        // Stops at FLinhas.size(), the Eof position; further calls change nothing.
        ++FLinha;
    }
}

std::size_t TkoQuery::Quantidade() const
{
    if (FAoVivo) {
        throw std::logic_error("TkoQuery: o cursor não sabe quantas linhas virão");
    }
    return FLinhas.size();
}

int TkoQuery::Executar()
{
    if (NoPostgreSQL()) {
        return ExecutarPG();
    }
    Limpar();
    Preparar();
    Vincular();
    int codigo = SQLITE_ROW;
    // Any rows the statement returns are stepped over and discarded until SQLITE_DONE or an error
    // code.
    while (codigo == SQLITE_ROW) {
        codigo = sqlite3_step(FComando);
    }
    // Reset before the check, so an error still leaves the prepared statement ready for another
    // run.
    sqlite3_reset(FComando);
    VerificarSQLite(FConexao.Handle(), codigo);
    return FConexao.Alteracoes();
}

int TkoQuery::IndiceDaColuna(std::string_view nome) const
{
    for (std::size_t c = 0; c < FColunas.size(); ++c) {
        if (IguaisSemCaixa(FColunas[c], nome)) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

TkoCampoSQL TkoQuery::Campo(std::string_view nome) const
{
    const int c = IndiceDaColuna(nome);
    if (c < 0) {
        throw EkoArmazenamento("Campo \"" + std::string(nome) + "\" não encontrado");
    }
    return Campo(c);
}

TkoCampoSQL TkoQuery::Campo(int indice) const
{
    // Checked first so FLinhas[FLinha] is never indexed past the end; at() then rejects a bad
    // column index in copied rows.
    if (Eof()) {
        throw std::logic_error("TkoQuery: fim dos registros");
    }
    if (!FAoVivo) {
        return TkoCampoSQL(FLinhas[FLinha].at(static_cast<std::size_t>(indice)));
    }
    if (indice < 0 || static_cast<std::size_t>(indice) >= FColunas.size()) {
        throw std::out_of_range("TkoQuery: coluna fora do resultado");
    }
    // This field views the engine's current row and is valid only until the next Passo.
    return TkoCampoSQL(LerColuna(FComando, indice));
}

std::unique_ptr<TkoQuery> CriarQuery(const std::string& sql, TkoConexao& conexao)
{
    // The query keeps a reference to conexao, not a copy.
    return std::make_unique<TkoQuery>(conexao, sql);
}

} // namespace tecoro
