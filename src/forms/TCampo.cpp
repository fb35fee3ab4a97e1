/*
 * Implements the field descriptions the Inspector works from. Each TCampo keeps a typed value
 * whose reading and fixed-width text depend on its type letter, plus the option list its editor
 * offers, stored as entries whose parts are joined by "[#]". The list is filled by hand or from a
 * select. The select runs over the connection given, else the field's IntListConn, else the
 * program-wide default. For IntLookUpLow fields the SQL is only stored, and GetListaLow runs it
 * later with the typed text bound. TCampos owns the fields in order; fields of kind IntBanda act
 * as band headers, and band navigation walks that order.
 */
#include "forms/TCampo.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoUtil.h"
#include "forms/TkoSelect.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace tecoro {

namespace {

// Program-wide fallback connection, set through DefinirConexaoPadrao; it stays null until then.
TkoConexao* gConexaoPadrao = nullptr;

// Joins the parts of an IntList entry; the builders and PartesDaLista must all use this same
// three-character text.
const std::string kSeparadorLista = "[#]";

// True when the value counts as empty for a date field: a date that is Zero() or whose
// Milissegundos() is 0, a numeric zero, or no value at all. Any other kind, including text and
// money, is not empty.
bool ZeroOuVazio(const TkoValor& v)
{
    if (std::holds_alternative<TDataHora>(v)) {
        return std::get<TDataHora>(v).Zero() || std::get<TDataHora>(v).Milissegundos() == 0;
    }
    if (std::holds_alternative<std::int64_t>(v)) {
        return std::get<std::int64_t>(v) == 0;
    }
    if (std::holds_alternative<double>(v)) {
        return std::get<double>(v) == 0;
    }
    return std::holds_alternative<std::monostate>(v);
}

// Whole numbers below 1e18 in magnitude print without decimals. Others go through std::to_string
// (six decimals), lose their trailing zeros and get a comma as decimal point, e.g. 2.5 →
// "2.500000" → "2.5" → "2,5".
std::string TextoNumero(double v)
{
    if (std::floor(v) == v && std::fabs(v) < 1e18) {
        return std::to_string(static_cast<long long>(v));
    }
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    for (char& c : s) {
        if (c == '.') {
            c = ',';
        }
    }
    return s;
}

// Display text of any stored value; booleans as "True"/"False", while a zero date and an empty
// value give empty text.
std::string Texto(const TkoValor& v)
{
    if (const auto* s = std::get_if<std::string>(&v)) {
        return *s;
    }
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        return std::to_string(*i);
    }
    if (const auto* m = std::get_if<TkoMoeda>(&v)) {
        return TextoNumero(m->ComoDouble());
    }
    if (const auto* d = std::get_if<double>(&v)) {
        return TextoNumero(*d);
    }
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b ? "True" : "False";
    }
    if (const auto* dh = std::get_if<TDataHora>(&v)) {
        return dh->Zero() ? std::string() : dh->Formatar("dd/mm/yyyy hh:nn:ss");
    }
    return {};
}

// Digits of a number value for the fixed-width text, scaled by 10^decimais and cut to its integer part.
std::string DigitosEscalados(const TkoValor& v, int decimais)
{
    if (const auto* m = std::get_if<TkoMoeda>(&v)) {
        // 10^decimais as an integer; the product below is taken in 128 bits so a large amount
        // times the scale does not overflow before the division.
        std::int64_t escala = 1;
        for (int i = 0; i < decimais; ++i) {
            escala *= 10;
        }
        // Exact for money: ten-thousandths times 10^decimais, then down to whole units.
        const __int128 x = static_cast<__int128>(m->DecimosMilesimos()) * escala / TkoMoeda::kEscala;
        return std::to_string(static_cast<long long>(x));
    }
    // Integers and doubles are scaled in floating point and truncated toward zero, e.g. 1.239 with
    // decimais 2 gives 123.9 and then "123". Text is returned unscaled, and blank text as empty.
    double d = 0;
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        d = static_cast<double>(*i);
    }
    else if (const auto* r = std::get_if<double>(&v)) {
        d = *r;
    }
    else if (const auto* s = std::get_if<std::string>(&v)) {
        if (Aparar(*s).empty()) {
            return {};
        }
        return *s;
    }
    return TextoNumero(std::trunc(d * std::pow(10.0, decimais)));
}

// Splits on every separator: "a[#]b[#]" gives "a", "b" and a last empty part, and empty input
// gives one empty part.
std::vector<std::string> PartesDaLista(const std::string& entrada)
{
    std::vector<std::string> partes;
    std::size_t inicio = 0;
    for (;;) {
        const std::size_t p = entrada.find(kSeparadorLista, inicio);
        if (p == std::string::npos) {
            partes.push_back(entrada.substr(inicio));
            return partes;
        }
        partes.push_back(entrada.substr(inicio, p - inicio));
        inicio = p + kSeparadorLista.size();
    }
}

} // namespace

void DefinirConexaoPadrao(TkoConexao* conexao)
{
    gConexaoPadrao = conexao;
}

TkoConexao* ConexaoPadrao()
{
    return gConexaoPadrao;
}

// Setting type "G" clears the picture, so a field retyped as picture starts without one; other
// types leave ValorGrafico as it is.
void TCampo::SetTipo(const std::string& tipo)
{
    FTipo = tipo;
    if (tipo == "G") {
        ValorGrafico = QImage();
    }
}

// Date types are checked before FAtribuido, so a written zero date still reads as null.
TkoValor TCampo::Valor() const
{
    if (FTipo == "D" || FTipo == "W") {
        return ZeroOuVazio(FValor) ? TkoValor{} : FValor;
    }
    if (!FAtribuido) {
        if (FTipo == "C") {
            return std::string();
        }
        if (FTipo == "N") {
            return std::int64_t{0};
        }
    }
    return FValor;
}

void TCampo::SetValor(const TkoValor& valor)
{
    // Any write marks the field as assigned, even when the number conversion below then throws.
    FAtribuido = true;
    const auto* texto = std::get_if<std::string>(&valor);
    if (FTipo != "N" || texto == nullptr) {
        FValor = valor;
        return;
    }
    const std::string t = Aparar(*texto);
    if (t.empty()) {
        FValor = std::string();
        return;
    }
    std::string numero = t;
    // A comma marks a decimal number; a point alone is rejected below, so "1.5" throws while "1,5"
    // becomes the double 1.5 and "12" the integer 12.
    const bool decimal = numero.find(',') != std::string::npos;
    for (char& c : numero) {
        if (c == ',') {
            c = '.';
        }
    }
    char* fim = nullptr;
    const double d = std::strtod(numero.c_str(), &fim);
    // strtod must consume the whole text. The letters e, n and x are refused, so exponents,
    // nan/inf words and hex forms that strtod would accept never pass.
    if (fim == numero.c_str() || *fim != '\0' || numero.find_first_of("eEnNxX") != std::string::npos ||
        (!decimal && numero.find('.') != std::string::npos)) {
        throw ETecoro("'" + t + "' não é um valor numérico válido");
    }
    // Integers of magnitude 9e18 and above, too close to the int64 limit, are kept as double
    // instead.
    if (!decimal && std::fabs(d) < 9e18) {
        FValor = static_cast<std::int64_t>(std::strtoll(numero.c_str(), nullptr, 10));
    }
    else {
        FValor = d;
    }
}

std::string TCampo::ValorStr() const
{
    if (FTipo == "C") {
        return AjustarTexto(Aparar(Texto(Valor())), Tamanho);
    }
    if (FTipo == "M") {
        return Texto(FValor);
    }
    if (FTipo == "D" || FTipo == "W") {
        const TkoValor v = Valor();
        if (const auto* dh = std::get_if<TDataHora>(&v)) {
            return dh->Formatar(FTipo == "D" ? "dd/mm/yyyy" : "dd/mm/yyyy hh:nn:ss");
        }
        return Texto(v);
    }
    // For numbers, a field never written gives Tamanho zeros. Otherwise the digits are left-padded
    // with zeros, and when longer than Tamanho only the rightmost Tamanho characters remain, e.g.
    // Tamanho 5, Decimal 2, value 3.5 → "350" → "00350".
    const int n = std::max(Tamanho, 0);
    if (!FAtribuido) {
        return std::string(static_cast<std::size_t>(n), '0');
    }
    std::string s = Decimal > 0 ? DigitosEscalados(FValor, Decimal) : Texto(FValor);
    if (s.size() < static_cast<std::size_t>(n)) {
        s.insert(0, static_cast<std::size_t>(n) - s.size(), '0');
    }
    return s.substr(s.size() - static_cast<std::size_t>(n));
}

void TCampo::IntListAdd(const std::string& cCodigo, const std::string& cNome, const std::string& cFiltro1)
{
    IntList.push_back(cCodigo + kSeparadorLista + cNome + kSeparadorLista + cFiltro1);
}

void TCampo::IntListAddTree(const std::string& cCodigo, const std::string& cNome, bool concilia,
                            const std::string& codPai)
{
    // The empty third part keeps the parent at part 4 and the S/N flag at part 5, as ParteDaLista
    // numbers them.
    IntList.push_back(cCodigo + kSeparadorLista + cNome + kSeparadorLista + kSeparadorLista + codPai + kSeparadorLista +
                      (concilia ? "S" : "N"));
}

// n counts from 1; 0, negatives and numbers beyond the last part give empty text.
std::string TCampo::ParteDaLista(const std::string& entrada, int n)
{
    const std::vector<std::string> partes = PartesDaLista(entrada);
    if (n < 1 || static_cast<std::size_t>(n) > partes.size()) {
        return {};
    }
    return partes[static_cast<std::size_t>(n) - 1];
}

namespace {

// Picks the connection in the order given, stored, program default; throws ETecoro naming the
// field when all three are null.
TkoConexao& ConexaoDe(TkoConexao* dada, TkoConexao* guardada, const std::string& nome)
{
    TkoConexao* c = dada != nullptr ? dada : guardada != nullptr ? guardada : gConexaoPadrao;
    if (c == nullptr) {
        throw ETecoro("Conexão com o banco de dados não definida para o campo " + nome);
    }
    return *c;
}

} // namespace

void TCampo::IntListSqlAdd(const std::string& cSql, TkoConexao* Conexao)
{
    if (IntTipo == TIntTipo::IntNormal) {
        IntTipo = TIntTipo::IntLookUpList;
    }
    // Stored bound values are reused only with the stored SQL; new SQL text runs without
    // parameters.
    TParametrosSql parametros = cSql.empty() ? FParametrosLista : TParametrosSql{};
    const std::string sql = cSql.empty() ? IntListSQL : cSql;
    if (Aparar(sql).empty()) {
        Avisar("SQL de [IntListSqlAdd] não definida", "&OK", "cor=VERMELHO");
        return;
    }
    // Low-lookup fields only remember the SQL and, when given, the connection; GetListaLow runs it
    // later for each typed text.
    if (IntTipo == TIntTipo::IntLookUpLow) {
        IntListSQL = sql;
        IntListConn = Conexao != nullptr ? Conexao : IntListConn;
        return;
    }
    TkoConexao& conexao = ConexaoDe(Conexao, IntListConn, Nome);
    const TResultadoSelect r = ExecutarSelect(conexao, sql, parametros);
    // The old list is cleared only after the select returned, so a failing query leaves IntList as
    // it was.
    IntList.clear();
    for (const auto& linha : r.Linhas) {
        IntListAdd(linha.size() > 0 ? linha[0] : std::string(), linha.size() > 1 ? linha[1] : std::string(),
                   linha.size() > 2 ? linha[2] : std::string());
    }
    // Remembering SQL, connection and parameters lets a later call with empty cSql refill the same
    // list.
    IntListSQL = sql;
    IntListConn = &conexao;
    FParametrosLista = std::move(parametros);
}

void TCampo::IntListLookUp(const std::string& tabela, const std::string& campo, TkoConexao* Conexao,
                           const std::string& filtro)
{
    // tabela and campo are bound as :tabela and :campo; filtro is appended verbatim after the
    // where clause.
    std::string sql = "select codigo, descricao, filtro from lookup where tabela = :tabela and campo = :campo";
    if (!filtro.empty()) {
        sql += " " + filtro;
    }
    IntListSQL = sql;
    FParametrosLista = {{"tabela", tabela}, {"campo", campo}};
    // Empty cSql makes IntListSqlAdd take the IntListSQL and parameters set just above.
    IntListSqlAdd({}, Conexao);
}

// Appends to IntList without clearing it. Columns are found by name, so their order in the select
// does not matter.
void TCampo::IntTreeAbastecer(const std::string& sql, TkoConexao* Conexao)
{
    const TResultadoSelect r = ExecutarSelect(ConexaoDe(Conexao, IntListConn, Nome), sql);
    const int cCodigo = r.Coluna("codigo");
    const int cDescricao = r.Coluna("descricao");
    const int cConcilia = r.Coluna("concilia");
    if (cCodigo < 0 || cDescricao < 0 || cConcilia < 0) {
        throw ETecoro("A consulta da árvore deve trazer as colunas codigo, descricao e concilia");
    }
    for (const auto& linha : r.Linhas) {
        const std::string& codigo = linha[static_cast<std::size_t>(cCodigo)];
        // Codes of two characters or fewer are roots with an empty parent; "0102" has parent "01".
        const std::string pai = codigo.size() > 2 ? codigo.substr(0, codigo.size() - 2) : std::string();
        IntListAddTree(codigo, linha[static_cast<std::size_t>(cDescricao)],
                       linha[static_cast<std::size_t>(cConcilia)] == "S", pai);
    }
}

std::string TCampo::GetListaLow(const std::string& valor)
{
    std::string sql = IntListSQL;
    TParametrosSql parametros;
    // The token is searched in an upper-case copy so any letter case matches. The replacement is
    // made at the same position in the original text, and only the first occurrence is replaced.
    std::string maiusculo = sql;
    for (char& c : maiusculo) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::size_t p = maiusculo.find("<#LOW#>");
    if (p != std::string::npos) {
        sql.replace(p, 7, ":low");
        // Without the token no parameter is bound, and valor has no effect on the query.
        parametros.emplace_back("low", "%" + valor + "%");
    }
    // Added on its own line so a trailing line comment in IntListSQL cannot swallow it.
    sql += "\nlimit 20";
    const TResultadoSelect r = ExecutarSelect(ConexaoDe(nullptr, IntListConn, Nome), sql, parametros);
    std::string lista;
    // Each value is preceded by CR LF, so a non-empty result starts with a line break; no rows
    // give empty text.
    for (const auto& linha : r.Linhas) {
        lista += "\r\n" + (linha.empty() ? std::string() : linha[0]);
    }
    return lista;
}

void TCampo::Copiar(const TCampo& Campo)
{
    if (&Campo == this) {
        return;
    }
    // Self-copy returns early above. Otherwise the whole object is assigned, and the owner pointer
    // saved here is put back afterwards.
    QObject* dono = AOwner;
    *this = Campo;
    AOwner = dono;
}

TCampo* TCampos::Add(std::unique_ptr<TCampo> campo)
{
    FCampos.push_back(std::move(campo));
    return FCampos.back().get();
}

TCampo* TCampos::Add()
{
    return Add(std::make_unique<TCampo>());
}

void TCampos::SetCampo(int indice, std::unique_ptr<TCampo> campo)
{
    // at() throws std::out_of_range for an index outside the list; the replaced field is
    // destroyed.
    FCampos.at(static_cast<std::size_t>(indice)) = std::move(campo);
}

TCampo* TCampos::FieldByName(const std::string& nome) const
{
    for (const auto& c : FCampos) {
        if (IgualSemCaixa(c->Nome, nome)) {
            return c.get();
        }
    }
    return nullptr;
}

namespace {

bool Banda(const TCampo& c)
{
    return c.IntTipo == TIntTipo::IntBanda;
}

} // namespace

// The first pass records the band heading cCampo and its position (empty band and 0 when cCampo is
// absent). The second pass waits for a band other than that one and returns the first non-band
// field after it: in [B1, a, b, B2, c], "a" gives "c".
std::string TCampos::proximaBanda(const std::string& cCampo) const
{
    std::string banda;
    std::string bandaDoCampo;
    std::size_t posicao = 0;
    for (std::size_t i = 0; i < FCampos.size(); ++i) {
        if (Banda(*FCampos[i])) {
            banda = FCampos[i]->Nome;
        }
        else if (IgualSemCaixa(FCampos[i]->Nome, cCampo)) {
            bandaDoCampo = banda;
            posicao = i;
            break;
        }
    }
    bool procurando = false;
    for (std::size_t i = posicao; i < FCampos.size(); ++i) {
        if (Banda(*FCampos[i])) {
            if (!procurando && !IgualSemCaixa(FCampos[i]->Nome, bandaDoCampo)) {
                procurando = true;
            }
        }
        else if (procurando) {
            return FCampos[i]->Nome;
        }
    }
    return cCampo;
}

// Walks back from cCampo. The first band met is cCampo's own, unless bOK is already true, and the
// next band met gives the field just after it. In [B1, a, B2, b, c], "c" gives "a", or "b" with
// bOK; a band that is the list's last element is passed over.
std::string TCampos::anteriorBanda(const std::string& cCampo, bool bOK) const
{
    std::size_t posicao = 0;
    for (std::size_t i = 0; i < FCampos.size(); ++i) {
        if (!Banda(*FCampos[i]) && IgualSemCaixa(FCampos[i]->Nome, cCampo)) {
            posicao = i;
            break;
        }
    }
    // Counts i from posicao down to 0 without wrapping the unsigned index.
    for (std::size_t i = posicao + 1; i-- > 0;) {
        if (!Banda(*FCampos[i])) {
            continue;
        }
        if (!bOK) {
            bOK = true;
        }
        else if (i + 1 < FCampos.size()) {
            return FCampos[i + 1]->Nome;
        }
    }
    return cCampo;
}

} // namespace tecoro
