/*
 * Implements TkoCampo, one column of an in-memory TkoTabela: reading its value in a row,
 * converting values to the column's type, turning them into text and writing them into the table's
 * current row. Plain columns read the table's cell directly; lookup columns find their text
 * through a key column, either in a cached map or by scanning a picker table; aggregate columns
 * compute SUM, COUNT, MIN, MAX or AVG over all rows. Writes pass through Converter, which yields
 * the column's own variant alternative or throws ETabela, and then Atribuir stores the cell and
 * reports the current row as changed.
 */
#include "domain/TkoFormatos.h"
#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"

#include <cmath>
#include <stdexcept>

namespace tecoro {

namespace {

// The shared null value, returned wherever a read finds nothing.
const TkoValor kNulo{};

bool Nulo(const TkoValor& v)
{
    return std::holds_alternative<std::monostate>(v);
}

// Throws the table's error with the rejected text quoted, for example "'abc' não é um valor
// inteiro válido".
[[noreturn]] void Invalido(std::string_view texto, std::string_view oque)
{
    throw ETabela("'" + std::string(texto) + "' não é " + std::string(oque));
}

} // namespace

// ---------------------------------------------------------------------------------------------- TkoCampo

TkoCampo::TkoCampo(TkoTabela& tabela, int indice, std::string nome, char letra, TTipoCampo tipo, int tamanho,
                   int decimais)
    : FTabela(tabela), FIndice(indice), FNome(std::move(nome)), FRotulo(FNome), FLetra(letra), FTipo(tipo),
      FTamanho(tamanho), FDecimais(decimais)
{
}

TkoCampo::~TkoCampo() = default;

TkoValor TkoCampo::ValorNaLinha(int linha) const
{
    // A row out of range reads as null, but an aggregate does not depend on the row, so it still
    // answers, for example on an empty table.
    if (linha < 0 || linha >= FTabela.RecordCount()) {
        return FTipo == TTipoCampo::tcAgregado ? Agregar() : kNulo;
    }
    if (FTipo == TTipoCampo::tcAgregado) {
        return Agregar();
    }
    if (!FLookup) {
        return FTabela.FLinhas[static_cast<std::size_t>(linha)][static_cast<std::size_t>(FIndice)];
    }
    // The key column's value in the same row, as stored text, is what gets matched; a null key
    // gives null without any search.
    const TkoCampo& chave = *FTabela.FCampos[static_cast<std::size_t>(FLookup->Chave)];
    const TkoValor vChave = chave.ValorNaLinha(linha);
    if (Nulo(vChave)) {
        return kNulo;
    }
    const std::string texto = chave.TextoDe(vChave, false);
    std::optional<std::string> achado;
    // With the cache on, only the cached map is consulted even when a picker is set; a miss gives
    // null.
    if (FLookup->Cache) {
        const auto it = FLookup->Valores.find(texto);
        if (it != FLookup->Valores.end()) {
            achado = it->second;
        }
    }
    else if (FLookup->Picker != nullptr) {
        const TkoTabela& p = *FLookup->Picker;
        const TkoCampo* pChave = p.FindField(FLookup->CampoChavePicker);
        const TkoCampo* pResultado = p.FindField(FLookup->CampoResultado);
        if (pChave != nullptr && pResultado != nullptr) {
            // Linear scan: the first picker row whose key text equals the key's text wins, and
            // null keys in the picker never match.
            for (int r = 0; r < p.RecordCount(); ++r) {
                const TkoValor vp = pChave->ValorNaLinha(r);
                if (!Nulo(vp) && pChave->TextoDe(vp, false) == texto) {
                    achado = pResultado->TextoDe(pResultado->ValorNaLinha(r), false);
                    break;
                }
            }
        }
    }
    if (!achado) {
        return kNulo;
    }
    // The found text is converted to this column's type; text that does not fit, such as a letter
    // for an integer column, reads as null instead of throwing.
    try {
        return Converter(TkoValor{*achado});
    }
    catch (const ETabela&) {
        return kNulo;
    }
}

TkoValor TkoCampo::Agregar() const
{
    // "SUM(valor)", "COUNT(*)", "MIN(x)", "MAX(x)", "AVG(x)"; anything else is null.
    const std::string e = Aparar(FExpressao);
    // find fails first on an empty expression, so e.back() is never reached on empty text.
    const std::size_t a = e.find('(');
    if (a == std::string::npos || e.back() != ')') {
        return kNulo;
    }
    const std::string funcao = Aparar(std::string_view(e).substr(0, a));
    // The substring drops both parentheses: "SUM( valor )" gives "valor" after trimming.
    const std::string nome = Aparar(std::string_view(e).substr(a + 1, e.size() - a - 2));
    const int linhas = FTabela.RecordCount();
    // COUNT(*) counts every row, nulls included; COUNT of a named column, below, counts only its
    // non-null values.
    if (IgualSemCaixa(funcao, "COUNT") && nome == "*") {
        return static_cast<std::int64_t>(linhas);
    }
    const TkoCampo* campo = FTabela.FindField(nome);
    // Refusing this column and every other aggregate keeps Agregar from calling itself through
    // another aggregate.
    if (campo == nullptr || campo == this || campo->FTipo == TTipoCampo::tcAgregado) {
        return kNulo;
    }
    std::int64_t quantos = 0;
    TkoValor soma, menor, maior;
    for (int r = 0; r < linhas; ++r) {
        const TkoValor v = campo->ValorNaLinha(r);
        if (Nulo(v)) {
            continue;
        }
        ++quantos;
        // MIN and MAX use the variant's operator<, which orders values of different alternatives
        // by alternative index first.
        if (Nulo(menor) || v < menor) {
            menor = v;
        }
        if (Nulo(maior) || maior < v) {
            maior = v;
        }
        // Only integers, money and doubles add to the sum; text, booleans and dates still count
        // for COUNT, MIN and MAX but leave the sum null.
        if (const auto* i = std::get_if<std::int64_t>(&v)) {
            soma = Nulo(soma) ? *i : std::get<std::int64_t>(soma) + *i;
        }
        else if (const auto* m = std::get_if<TkoMoeda>(&v)) {
            soma = Nulo(soma) ? *m : std::get<TkoMoeda>(soma) + *m;
        }
        else if (const auto* d = std::get_if<double>(&v)) {
            soma = Nulo(soma) ? *d : std::get<double>(soma) + *d;
        }
    }
    if (IgualSemCaixa(funcao, "COUNT")) {
        return quantos;
    }
    if (IgualSemCaixa(funcao, "MIN")) {
        return menor;
    }
    if (IgualSemCaixa(funcao, "MAX")) {
        return maior;
    }
    if (IgualSemCaixa(funcao, "SUM")) {
        return soma;
    }
    if (IgualSemCaixa(funcao, "AVG") && quantos > 0 && !Nulo(soma)) {
        if (const auto* m = std::get_if<TkoMoeda>(&soma)) {
            const std::int64_t s = m->DecimosMilesimos();
            // Rounds half away from zero in ten-thousandths: a sum of 5 over 2 rows gives (5 + 1)
            // / 2 = 3, and -5 gives (-5 - 1) / 2 = -3.
            const std::int64_t q = (s < 0 ? s - quantos / 2 : s + quantos / 2) / quantos;
            return TkoMoeda::DeDecimosMilesimos(q);
        }
        if (const auto* i = std::get_if<std::int64_t>(&soma)) {
            // The average of an integer column is a double: 3 rows summing 10 give 3.333...
            return static_cast<double>(*i) / static_cast<double>(quantos);
        }
        return std::get<double>(soma) / static_cast<double>(quantos);
    }
    return kNulo;
}

TkoValor TkoCampo::Converter(const TkoValor& v) const
{
    if (Nulo(v)) {
        return kNulo;
    }
    // Text is parsed according to the column's type, other alternatives are converted numerically,
    // and a pairing with no rule falls through to the type error at the end.
    const std::string* texto = std::get_if<std::string>(&v);
    switch (FTipo) {
    case TTipoCampo::tcTexto:
        // Text columns are cut to FTamanho; a value that is not text goes through TextoDe first,
        // so 12 becomes "12".
        return CortarTexto(texto != nullptr ? *texto : TextoDe(v, false), static_cast<std::size_t>(FTamanho));
    case TTipoCampo::tcMemo:
    case TTipoCampo::tcImagem:
        return texto != nullptr ? *texto : TextoDe(v, false);
    case TTipoCampo::tcInteiro:
        if (texto != nullptr) {
            // Blank text means null for every type that is not text.
            if (Aparar(*texto).empty()) {
                return kNulo;
            }
            const auto i = LerTextoInteiro(*texto);
            if (!i) {
                Invalido(*texto, "um valor inteiro válido");
            }
            return *i;
        }
        if (const auto* m = std::get_if<TkoMoeda>(&v)) {
            return ArredondarReais(*m);
        }
        if (const auto* d = std::get_if<double>(&v)) {
            // llround rounds to nearest with halves away from zero: 2.5 gives 3.
            return static_cast<std::int64_t>(std::llround(*d));
        }
        if (const auto* b = std::get_if<bool>(&v)) {
            return static_cast<std::int64_t>(*b ? 1 : 0);
        }
        if (std::holds_alternative<std::int64_t>(v)) {
            return v;
        }
        break;
    case TTipoCampo::tcDecimal:
        if (texto != nullptr) {
            if (Aparar(*texto).empty()) {
                return kNulo;
            }
            const auto m = TkoMoeda::Ler(*texto);
            if (!m) {
                Invalido(*texto, "um valor numérico válido");
            }
            return *m;
        }
        if (const auto* i = std::get_if<std::int64_t>(&v)) {
            return TkoMoeda::DeReais(*i);
        }
        if (const auto* d = std::get_if<double>(&v)) {
            return TkoMoeda::DeDouble(*d);
        }
        if (std::holds_alternative<TkoMoeda>(v)) {
            return v;
        }
        break;
    case TTipoCampo::tcReal:
        if (texto != nullptr) {
            if (Aparar(*texto).empty()) {
                return kNulo;
            }
            const auto d = LerTextoReal(*texto);
            if (!d) {
                Invalido(*texto, "um valor numérico válido");
            }
            return *d;
        }
        if (const auto* i = std::get_if<std::int64_t>(&v)) {
            return static_cast<double>(*i);
        }
        if (const auto* m = std::get_if<TkoMoeda>(&v)) {
            return m->ComoDouble();
        }
        if (std::holds_alternative<double>(v)) {
            return v;
        }
        break;
    case TTipoCampo::tcData:
    case TTipoCampo::tcHora:
    case TTipoCampo::tcDataHora: {
        std::optional<TDataHora> d;
        if (texto != nullptr) {
            if (Aparar(*texto).empty()) {
                return kNulo;
            }
            if (FTipo == TTipoCampo::tcHora) {
                d = LerTextoHora(*texto);
            }
            else {
                // The Brazilian form is tried first, then ISO, both on trimmed text.
                d = TDataHora::LerBR(Aparar(*texto));
                if (!d) {
                    d = TDataHora::LerISO(Aparar(*texto));
                }
            }
            if (!d) {
                Invalido(*texto, FTipo == TTipoCampo::tcHora ? "uma hora válida" : "uma data válida");
            }
        }
        else if (const auto* dh = std::get_if<TDataHora>(&v)) {
            d = *dh;
        }
        if (!d) {
            break;
        }
        if (FTipo == TTipoCampo::tcData) {
            // A date column drops the time of day.
            return d->Data();
        }
        if (FTipo == TTipoCampo::tcHora) {
            // A time column keeps only the offset within its day, added to the zero date:
            // 2024-05-01 08:30 becomes 1899-12-30 08:30.
            return TDataHora() + (*d - d->Data());
        }
        return *d;
    }
    case TTipoCampo::tcLogico:
        if (texto != nullptr) {
            if (Aparar(*texto).empty()) {
                return kNulo;
            }
            const auto b = LerTextoLogico(*texto);
            if (!b) {
                Invalido(*texto, "um valor lógico válido");
            }
            return *b;
        }
        if (const auto* i = std::get_if<std::int64_t>(&v)) {
            return *i != 0;
        }
        if (std::holds_alternative<bool>(v)) {
            return v;
        }
        break;
    case TTipoCampo::tcAgregado:
        return v;
    }
    // Reached for pairings with no rule, for example a boolean into a decimal column or a date
    // into an integer column.
    throw ETabela("Valor de tipo incompatível com o campo '" + FNome + "'");
}

std::string TkoCampo::TextoDe(const TkoValor& v, bool exibicao) const
{
    struct TVisitante
    {
        const TkoCampo& Campo;
        bool Exibicao;
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(TkoMoeda m) const
        {
            // The column's display format applies only when display text is asked for and the
            // column has a format.
            return Exibicao && !Campo.FFormato.empty() ? FormatarComPadrao(m, Campo.FFormato) : TextoDeMoeda(m);
        }
        std::string operator()(double d) const
        {
            // Doubles of magnitude 9e14 or more skip the column's format and use plain real text.
            return Exibicao && !Campo.FFormato.empty() && std::fabs(d) < 9e14
                       ? FormatarComPadrao(TkoMoeda::DeDouble(d), Campo.FFormato)
                       : TextoDeReal(d);
        }
        std::string operator()(bool b) const
        {
            if (Exibicao) {
                // Display text reads "Sim" or "Não"; the stored form is "True" or "False".
                return b ? "Sim" : "Não";
            }
            return b ? "True" : "False";
        }
        std::string operator()(TDataHora d) const
        {
            switch (Campo.FTipo) {
            case TTipoCampo::tcHora:
                return d.Formatar("hh:nn:ss");
            case TTipoCampo::tcData:
                // The zero date means no date, so date and date-time columns show it as empty
                // text, while a time column still shows 00:00:00.
                return d.Zero() ? std::string() : d.Formatar("dd/mm/yyyy");
            default:
                return d.Zero() ? std::string() : d.Formatar("dd/mm/yyyy hh:nn:ss");
            }
        }
    };
    return std::visit(TVisitante{*this, exibicao}, v);
}

TkoValor TkoCampo::Valor() const
{
    // Reads the row under the table's cursor.
    return ValorNaLinha(FTabela.FCursor);
}

bool TkoCampo::IsNull() const
{
    return Nulo(Valor());
}

std::string TkoCampo::AsString() const
{
    return TextoDe(Valor(), false);
}

std::string TkoCampo::DisplayText() const
{
    return TextoDe(Valor(), true);
}

std::int64_t TkoCampo::AsInteger() const
{
    const TkoValor v = Valor();
    if (Nulo(v)) {
        // Null reads as 0 rather than throwing; the getters below likewise give empty money, 0.0,
        // the zero date and false.
        return 0;
    }
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        return *i;
    }
    if (const auto* m = std::get_if<TkoMoeda>(&v)) {
        return ArredondarReais(*m);
    }
    if (const auto* d = std::get_if<double>(&v)) {
        return static_cast<std::int64_t>(std::llround(*d));
    }
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b ? 1 : 0;
    }
    // Text is parsed on read; text that does not parse throws ETabela.
    if (const auto* s = std::get_if<std::string>(&v)) {
        if (const auto i = LerTextoInteiro(*s)) {
            return *i;
        }
        Invalido(*s, "um valor inteiro válido");
    }
    // Dates and any other alternative cannot be read as an integer and throw.
    throw ETabela("O campo '" + FNome + "' não é um número");
}

TkoMoeda TkoCampo::AsMoeda() const
{
    const TkoValor v = Valor();
    if (Nulo(v)) {
        return {};
    }
    if (const auto* m = std::get_if<TkoMoeda>(&v)) {
        return *m;
    }
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        return TkoMoeda::DeReais(*i);
    }
    if (const auto* d = std::get_if<double>(&v)) {
        return TkoMoeda::DeDouble(*d);
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        if (const auto m = TkoMoeda::Ler(*s)) {
            return *m;
        }
        Invalido(*s, "um valor numérico válido");
    }
    throw ETabela("O campo '" + FNome + "' não é um número");
}

double TkoCampo::AsFloat() const
{
    const TkoValor v = Valor();
    if (Nulo(v)) {
        return 0;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        return *d;
    }
    if (const auto* m = std::get_if<TkoMoeda>(&v)) {
        return m->ComoDouble();
    }
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        return static_cast<double>(*i);
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        if (const auto d = LerTextoReal(*s)) {
            return *d;
        }
        Invalido(*s, "um valor numérico válido");
    }
    throw ETabela("O campo '" + FNome + "' não é um número");
}

TDataHora TkoCampo::AsDataHora() const
{
    const TkoValor v = Valor();
    if (Nulo(v)) {
        return {};
    }
    if (const auto* d = std::get_if<TDataHora>(&v)) {
        return *d;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        auto d = TDataHora::LerBR(Aparar(*s));
        if (!d) {
            d = TDataHora::LerISO(Aparar(*s));
        }
        if (d) {
            return *d;
        }
        Invalido(*s, "uma data válida");
    }
    throw ETabela("O campo '" + FNome + "' não é uma data");
}

bool TkoCampo::AsBoolean() const
{
    const TkoValor v = Valor();
    if (Nulo(v)) {
        return false;
    }
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b;
    }
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        return *i != 0;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        if (const auto b = LerTextoLogico(*s)) {
            return *b;
        }
        Invalido(*s, "um valor lógico válido");
    }
    throw ETabela("O campo '" + FNome + "' não é lógico");
}

void TkoCampo::Atribuir(TkoValor valor)
{
    if (ReadOnly()) {
        throw std::logic_error("O campo '" + FNome + "' não pode ser alterado");
    }
    // Stores into this column's cell of the current row, then reports the cursor's row as changed.
    FTabela.Celula(FIndice) = std::move(valor);
    FTabela.Alterou(FTabela.FCursor);
}

void TkoCampo::SetValor(const TkoValor& valor)
{
    if (ReadOnly()) {
        // Checked before Converter, so a read-only column throws logic_error even when the value
        // would also fail conversion.
        throw std::logic_error("O campo '" + FNome + "' não pode ser alterado");
    }
    Atribuir(Converter(valor));
}

void TkoCampo::SetAsString(std::string_view texto)
{
    // Text into text: one copy, already cut (loading a large view sets many of these).
    if (FTipo == TTipoCampo::tcTexto) {
        Atribuir(CortarTexto(texto, static_cast<std::size_t>(FTamanho)));
    }
    else if (FTipo == TTipoCampo::tcMemo || FTipo == TTipoCampo::tcImagem) {
        // Memo and image text is stored whole, without cutting.
        Atribuir(std::string(texto));
    }
    else {
        // Other types parse the text through Converter, which may throw ETabela.
        SetValor(TkoValor{std::string(texto)});
    }
}

void TkoCampo::SetAsInteger(std::int64_t valor)
{
    // Every typed setter goes through Converter: on a decimal column this stores money, and on a
    // text column it stores "12" for 12.
    SetValor(valor);
}

void TkoCampo::SetAsMoeda(TkoMoeda valor)
{
    SetValor(valor);
}

void TkoCampo::SetAsFloat(double valor)
{
    SetValor(valor);
}

void TkoCampo::SetAsDataHora(TDataHora valor)
{
    SetValor(valor);
}

void TkoCampo::SetAsBoolean(bool valor)
{
    SetValor(valor);
}

void TkoCampo::Clear()
{
    // Null passes Converter unchanged, so Clear works for every type while still refusing
    // read-only columns.
    SetValor(kNulo);
}

} // namespace tecoro
