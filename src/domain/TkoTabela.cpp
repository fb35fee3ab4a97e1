#include "domain/TkoTabela.h"

#include "domain/TkoUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

namespace tecoro {

struct TkoCampo::TLookup
{
    TkoTabela* Picker = nullptr; // null once the picker is gone
    int Chave = -1;              // index of the key field in this table
    bool Cache = false;
    std::string CampoResultado;
    std::string CampoChavePicker;
    std::unordered_map<std::string, std::string> Valores; // key text -> result text, first picker row wins
};

namespace {

const TkoValor kNulo{};

bool Nulo(const TkoValor& v)
{
    return std::holds_alternative<std::monostate>(v);
}

// Whole amount, rounded half away from zero.
std::int64_t Arredondar(TkoMoeda m)
{
    const std::int64_t v = m.DecimosMilesimos();
    const std::int64_t a = v < 0 ? -v : v;
    const std::int64_t q = (a + TkoMoeda::kEscala / 2) / TkoMoeda::kEscala;
    return v < 0 ? -q : q;
}

std::string TextoDeReal(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", v);
    std::string s = b;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// Plain Brazilian text of an amount: no grouping, no trailing zeros ("12,5", "1234", "-0,0001").
std::string TextoDeMoeda(TkoMoeda m)
{
    const std::int64_t v = m.DecimosMilesimos();
    const std::uint64_t a = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string s = std::to_string(a / TkoMoeda::kEscala);
    std::string frac = std::to_string(a % TkoMoeda::kEscala);
    frac.insert(0, 4 - frac.size(), '0');
    while (!frac.empty() && frac.back() == '0') {
        frac.pop_back();
    }
    if (!frac.empty()) {
        s += ',' + frac;
    }
    return v < 0 ? '-' + s : s;
}

// Formats an amount by a display pattern such as "#0.00", "#,0.00", "#,##0.0#" or "R$ #,0.00", with the
// Brazilian separators ("," decimal, "." thousands). Only the first ";" section is used.
std::string FormatarNumero(TkoMoeda m, std::string_view formato)
{
    formato = formato.substr(0, formato.find(';'));
    const std::size_t ini = formato.find_first_of("#0");
    if (ini == std::string_view::npos) {
        return std::string(formato);
    }
    const std::size_t fim = formato.find_last_of("#0.,") + 1;
    const std::string_view prefixo = formato.substr(0, ini);
    const std::string_view sufixo = formato.substr(fim);
    std::string_view padrao = formato.substr(ini, fim - ini);
    // A "." just before the digits belongs to the pattern ("#0." has no decimals but is still a pattern).
    const std::size_t ponto = padrao.find('.');
    const std::string_view inteira = padrao.substr(0, ponto);
    const std::string_view decimal = ponto == std::string_view::npos ? std::string_view{} : padrao.substr(ponto + 1);
    const bool agrupar = inteira.find(',') != std::string_view::npos;
    const int minInteiros = static_cast<int>(std::count(inteira.begin(), inteira.end(), '0'));
    const int obrigatorias = static_cast<int>(std::count(decimal.begin(), decimal.end(), '0'));
    const int casas = obrigatorias + static_cast<int>(std::count(decimal.begin(), decimal.end(), '#'));

    const std::int64_t v = m.DecimosMilesimos();
    std::uint64_t a = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const int usadas = std::min(casas, 4);
    std::uint64_t unidade = 1;
    for (int i = usadas; i < 4; ++i) {
        unidade *= 10;
    }
    a = (a + unidade / 2) / unidade; // now in units of 10^-usadas
    std::uint64_t escala = 1;
    for (int i = 0; i < usadas; ++i) {
        escala *= 10;
    }
    std::string inteiros = std::to_string(a / escala);
    if (inteiros == "0" && minInteiros == 0) {
        inteiros.clear();
    }
    if (static_cast<int>(inteiros.size()) < minInteiros) {
        inteiros.insert(0, static_cast<std::size_t>(minInteiros) - inteiros.size(), '0');
    }
    if (agrupar) {
        for (int p = static_cast<int>(inteiros.size()) - 3; p > 0; p -= 3) {
            inteiros.insert(static_cast<std::size_t>(p), 1, '.');
        }
    }
    std::string frac;
    if (usadas > 0) {
        frac = std::to_string(a % escala);
        frac.insert(0, static_cast<std::size_t>(usadas) - frac.size(), '0');
    }
    frac.append(static_cast<std::size_t>(casas - usadas), '0');
    while (static_cast<int>(frac.size()) > obrigatorias && frac.back() == '0') {
        frac.pop_back();
    }
    std::string r(prefixo);
    r += inteiros;
    if (!frac.empty()) {
        r += ',' + frac;
    }
    r += sufixo;
    return (v < 0 && a != 0) ? '-' + r : r;
}

std::optional<std::int64_t> LerInteiro(std::string_view t)
{
    const std::string s = Aparar(t);
    std::string_view d = s;
    if (!d.empty() && d.front() == '+') {
        d.remove_prefix(1);
    }
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
    if (ec != std::errc() || p != d.data() + d.size() || d.empty()) {
        return std::nullopt;
    }
    return v;
}

std::optional<double> LerReal(std::string_view t)
{
    std::string s = Aparar(t);
    // Brazilian form: "." groups thousands and "," is the decimal point.
    if (s.find(',') != std::string::npos) {
        s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
        std::replace(s.begin(), s.end(), ',', '.');
    }
    std::string_view d = s;
    if (!d.empty() && d.front() == '+') {
        d.remove_prefix(1);
    }
    double v = 0;
    const auto [p, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
    if (ec != std::errc() || p != d.data() + d.size() || d.empty()) {
        return std::nullopt;
    }
    return v;
}

std::optional<TDataHora> LerHora(std::string_view t)
{
    const std::string s = Aparar(t);
    int h = 0;
    int n = 0;
    int seg = 0;
    char sobra = 0;
    const int lidos = std::sscanf(s.c_str(), "%d:%d:%d%c", &h, &n, &seg, &sobra);
    if (lidos != 2 && lidos != 3) {
        return std::nullopt;
    }
    if (h < 0 || h > 23 || n < 0 || n > 59 || seg < 0 || seg > 59) {
        return std::nullopt;
    }
    return TDataHora().IncSegundos(h * 3600 + n * 60 + seg);
}

std::optional<bool> LerLogico(std::string_view t)
{
    const std::string s = Aparar(t);
    for (const char* v : {"true", "t", "sim", "s", "1", "yes", "y"}) {
        if (IgualSemCaixa(s, v)) {
            return true;
        }
    }
    for (const char* v : {"false", "f", "não", "nao", "n", "0", "no"}) {
        if (IgualSemCaixa(s, v)) {
            return false;
        }
    }
    if (s == "NÃO" || s == "Não") {
        return false;
    }
    return std::nullopt;
}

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
    if (linha < 0 || linha >= FTabela.RecordCount()) {
        return FTipo == TTipoCampo::tcAgregado ? Agregar() : kNulo;
    }
    if (FTipo == TTipoCampo::tcAgregado) {
        return Agregar();
    }
    if (!FLookup) {
        return FTabela.FLinhas[static_cast<std::size_t>(linha)][static_cast<std::size_t>(FIndice)];
    }
    const TkoCampo& chave = *FTabela.FCampos[static_cast<std::size_t>(FLookup->Chave)];
    const TkoValor vChave = chave.ValorNaLinha(linha);
    if (Nulo(vChave)) {
        return kNulo;
    }
    const std::string texto = chave.TextoDe(vChave, false);
    std::optional<std::string> achado;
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
    const std::size_t a = e.find('(');
    if (a == std::string::npos || e.back() != ')') {
        return kNulo;
    }
    const std::string funcao = Aparar(std::string_view(e).substr(0, a));
    const std::string nome = Aparar(std::string_view(e).substr(a + 1, e.size() - a - 2));
    const int linhas = FTabela.RecordCount();
    if (IgualSemCaixa(funcao, "COUNT") && nome == "*") {
        return static_cast<std::int64_t>(linhas);
    }
    const TkoCampo* campo = FTabela.FindField(nome);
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
        if (Nulo(menor) || v < menor) {
            menor = v;
        }
        if (Nulo(maior) || maior < v) {
            maior = v;
        }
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
            const std::int64_t q = (s < 0 ? s - quantos / 2 : s + quantos / 2) / quantos;
            return TkoMoeda::DeDecimosMilesimos(q);
        }
        if (const auto* i = std::get_if<std::int64_t>(&soma)) {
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
    const std::string* texto = std::get_if<std::string>(&v);
    switch (FTipo) {
    case TTipoCampo::tcTexto:
        return CortarTexto(texto != nullptr ? *texto : TextoDe(v, false), static_cast<std::size_t>(FTamanho));
    case TTipoCampo::tcMemo:
    case TTipoCampo::tcImagem:
        return texto != nullptr ? *texto : TextoDe(v, false);
    case TTipoCampo::tcInteiro:
        if (texto != nullptr) {
            if (Aparar(*texto).empty()) {
                return kNulo;
            }
            const auto i = LerInteiro(*texto);
            if (!i) {
                Invalido(*texto, "um valor inteiro válido");
            }
            return *i;
        }
        if (const auto* m = std::get_if<TkoMoeda>(&v)) {
            return Arredondar(*m);
        }
        if (const auto* d = std::get_if<double>(&v)) {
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
            const auto d = LerReal(*texto);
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
                d = LerHora(*texto);
            }
            else {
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
            return d->Data();
        }
        if (FTipo == TTipoCampo::tcHora) {
            return TDataHora() + (*d - d->Data());
        }
        return *d;
    }
    case TTipoCampo::tcLogico:
        if (texto != nullptr) {
            if (Aparar(*texto).empty()) {
                return kNulo;
            }
            const auto b = LerLogico(*texto);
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
            return Exibicao && !Campo.FFormato.empty() ? FormatarNumero(m, Campo.FFormato) : TextoDeMoeda(m);
        }
        std::string operator()(double d) const
        {
            return Exibicao && !Campo.FFormato.empty() && std::fabs(d) < 9e14
                       ? FormatarNumero(TkoMoeda::DeDouble(d), Campo.FFormato)
                       : TextoDeReal(d);
        }
        std::string operator()(bool b) const
        {
            if (Exibicao) {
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
        return 0;
    }
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        return *i;
    }
    if (const auto* m = std::get_if<TkoMoeda>(&v)) {
        return Arredondar(*m);
    }
    if (const auto* d = std::get_if<double>(&v)) {
        return static_cast<std::int64_t>(std::llround(*d));
    }
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b ? 1 : 0;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        if (const auto i = LerInteiro(*s)) {
            return *i;
        }
        Invalido(*s, "um valor inteiro válido");
    }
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
        if (const auto d = LerReal(*s)) {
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
        if (const auto b = LerLogico(*s)) {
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
    FTabela.Celula(FIndice) = std::move(valor);
    FTabela.Alterou(FTabela.FCursor);
}

void TkoCampo::SetValor(const TkoValor& valor)
{
    if (ReadOnly()) {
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
        Atribuir(std::string(texto));
    }
    else {
        SetValor(TkoValor{std::string(texto)});
    }
}

void TkoCampo::SetAsInteger(std::int64_t valor)
{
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
    SetValor(kNulo);
}

// --------------------------------------------------------------------------------------------- TkoTabela

TkoTabela::TkoTabela() = default;

TkoTabela::~TkoTabela()
{
    for (TkoTabela* p : FPickers) {
        std::erase(p->FDependentes, this);
    }
    for (TkoTabela* d : FDependentes) {
        d->PickerDestruido(this);
    }
    for (auto* o : std::vector<TkoObservadorTabela*>(FObservadores)) {
        o->TabelaDestruida();
    }
}

void TkoTabela::PickerDestruido(const TkoTabela* picker)
{
    for (auto& c : FCampos) {
        if (c->FLookup && c->FLookup->Picker == picker) {
            c->FLookup->Picker = nullptr;
        }
    }
    std::erase(FPickers, picker);
    Avisar([](TkoObservadorTabela& o) { o.ExibicaoAlterada(); });
}

void TkoTabela::PickerAlterado()
{
    for (TkoTabela* d : FDependentes) {
        const bool semCache = std::any_of(d->FCampos.begin(), d->FCampos.end(), [this](const auto& c) {
            return c->FLookup && !c->FLookup->Cache && c->FLookup->Picker == this;
        });
        if (semCache) {
            d->Avisar([](TkoObservadorTabela& o) { o.ExibicaoAlterada(); });
        }
    }
}

template <typename F> void TkoTabela::Avisar(F&& f)
{
    if (FDesligados > 0) {
        FPerdeuAvisos = true;
        return;
    }
    // A copy: an observer may unregister itself while being told.
    for (auto* o : std::vector<TkoObservadorTabela*>(FObservadores)) {
        f(*o);
    }
}

void TkoTabela::ExigirAberta() const
{
    if (!Active()) {
        throw std::logic_error("Operação numa tabela fechada");
    }
}

void TkoTabela::ExigirEstrutura() const
{
    if (Active()) {
        throw std::logic_error("A estrutura da tabela só muda com ela fechada");
    }
}

TkoCampo& TkoTabela::AdicionarCampo(std::string nome, char letra, TTipoCampo tipo, int tamanho, int decimais)
{
    ExigirEstrutura();
    if (FindField(nome) != nullptr) {
        throw ETabela("Campo '" + nome + "' repetido");
    }
    const int indice = FieldCount();
    FCampos.push_back(
        std::unique_ptr<TkoCampo>(new TkoCampo(*this, indice, std::move(nome), letra, tipo, tamanho, decimais)));
    for (auto& linha : FLinhas) {
        linha.emplace_back();
    }
    Avisar([](TkoObservadorTabela& o) { o.EstruturaAlterada(); });
    return *FCampos.back();
}

void TkoTabela::DefinirCampoLookup(const std::string& nomeCampo, TkoTabela& picker, const std::string& campoChave,
                                   bool cache, const std::string& campoResultado, const std::string& campoChavePicker)
{
    ExigirEstrutura();
    TkoCampo& campo = FieldByName(nomeCampo);
    const TkoCampo& chave = FieldByName(campoChave);
    picker.FieldByName(campoResultado);
    picker.FieldByName(campoChavePicker);
    if (&chave == &campo || &picker == this) {
        throw std::logic_error("Campo de exibição inválido: " + nomeCampo);
    }
    auto lookup = std::make_unique<TkoCampo::TLookup>();
    lookup->Picker = &picker;
    lookup->Chave = chave.FIndice;
    lookup->Cache = cache;
    lookup->CampoResultado = campoResultado;
    lookup->CampoChavePicker = campoChavePicker;
    campo.FLookup = std::move(lookup);
    if (std::find(FPickers.begin(), FPickers.end(), &picker) == FPickers.end()) {
        FPickers.push_back(&picker);
        picker.FDependentes.push_back(this);
    }
    Avisar([](TkoObservadorTabela& o) { o.EstruturaAlterada(); });
}

TkoCampo& TkoTabela::Field(int indice) const
{
    if (indice < 0 || indice >= FieldCount()) {
        throw std::out_of_range("TkoTabela::Field");
    }
    return *FCampos[static_cast<std::size_t>(indice)];
}

TkoCampo* TkoTabela::FindField(std::string_view nome) const
{
    for (const auto& c : FCampos) {
        if (IgualSemCaixa(c->FNome, nome)) {
            return c.get();
        }
    }
    return nullptr;
}

TkoCampo& TkoTabela::FieldByName(std::string_view nome) const
{
    TkoCampo* c = FindField(nome);
    if (c == nullptr) {
        throw ETabela("Campo '" + std::string(nome) + "' não encontrado");
    }
    return *c;
}

void TkoTabela::CarregarCaches()
{
    for (auto& c : FCampos) {
        if (!c->FLookup || !c->FLookup->Cache || c->FLookup->Picker == nullptr) {
            continue;
        }
        TkoCampo::TLookup& l = *c->FLookup;
        const TkoTabela& p = *l.Picker;
        const TkoCampo& pChave = p.FieldByName(l.CampoChavePicker);
        const TkoCampo& pResultado = p.FieldByName(l.CampoResultado);
        l.Valores.clear();
        for (int r = 0; r < p.RecordCount(); ++r) {
            const TkoValor vp = pChave.ValorNaLinha(r);
            if (!Nulo(vp)) {
                l.Valores.emplace(pChave.TextoDe(vp, false), pResultado.TextoDe(pResultado.ValorNaLinha(r), false));
            }
        }
    }
}

void TkoTabela::Open()
{
    if (Active()) {
        return;
    }
    Avisar([](TkoObservadorTabela& o) { o.AntesDeReiniciar(); });
    CarregarCaches();
    FEstado = TEstadoTabela::etNavegando;
    FCursor = FLinhas.empty() ? -1 : 0;
    FBof = true;
    FEof = FLinhas.empty();
    Avisar([](TkoObservadorTabela& o) { o.TabelaReiniciada(); });
    Avisar([this](TkoObservadorTabela& o) { o.CursorMovido(FCursor); });
}

void TkoTabela::Close()
{
    if (!Active()) {
        return;
    }
    ConfirmarPendente();
    Avisar([](TkoObservadorTabela& o) { o.AntesDeReiniciar(); });
    FEstado = TEstadoTabela::etFechada;
    FCursor = -1;
    FBof = FEof = true;
    Avisar([](TkoObservadorTabela& o) { o.TabelaReiniciada(); });
}

void TkoTabela::EmptyDataSet()
{
    ExigirAberta();
    Avisar([](TkoObservadorTabela& o) { o.AntesDeReiniciar(); });
    FEstado = TEstadoTabela::etNavegando;
    FCopia.clear();
    FLinhas.clear();
    FCursor = -1;
    FBof = FEof = true;
    Avisar([](TkoObservadorTabela& o) { o.TabelaReiniciada(); });
    Avisar([](TkoObservadorTabela& o) { o.CursorMovido(-1); });
    PickerAlterado();
}

void TkoTabela::ConfirmarPendente()
{
    if (FEstado == TEstadoTabela::etEditando || FEstado == TEstadoTabela::etInserindo) {
        Post();
    }
}

void TkoTabela::DefinirCursor(int linha)
{
    if (linha == FCursor) {
        return;
    }
    FCursor = linha;
    Avisar([linha](TkoObservadorTabela& o) { o.CursorMovido(linha); });
}

TkoValor& TkoTabela::Celula(int campo)
{
    if (FEstado != TEstadoTabela::etEditando && FEstado != TEstadoTabela::etInserindo) {
        throw std::logic_error("A tabela não está em edição nem em inclusão");
    }
    return FLinhas[static_cast<std::size_t>(FCursor)][static_cast<std::size_t>(campo)];
}

void TkoTabela::Alterou(int linha)
{
    Avisar([linha](TkoObservadorTabela& o) { o.LinhaAlterada(linha); });
}

void TkoTabela::Append()
{
    ExigirAberta();
    ConfirmarPendente();
    const int linha = RecordCount();
    Avisar([linha](TkoObservadorTabela& o) { o.AntesDeInserirLinha(linha); });
    FLinhas.emplace_back(FCampos.size());
    FEstado = TEstadoTabela::etInserindo;
    Avisar([linha](TkoObservadorTabela& o) { o.LinhaInserida(linha); });
    FBof = FEof = false;
    DefinirCursor(linha);
}

void TkoTabela::Insert()
{
    ExigirAberta();
    ConfirmarPendente();
    const int linha = FCursor < 0 ? 0 : FCursor;
    Avisar([linha](TkoObservadorTabela& o) { o.AntesDeInserirLinha(linha); });
    FLinhas.emplace(FLinhas.begin() + linha, FCampos.size());
    FEstado = TEstadoTabela::etInserindo;
    Avisar([linha](TkoObservadorTabela& o) { o.LinhaInserida(linha); });
    FBof = FEof = false;
    // The old current row moved down; the new one takes its place.
    FCursor = -1;
    DefinirCursor(linha);
}

void TkoTabela::Edit()
{
    ExigirAberta();
    if (FEstado == TEstadoTabela::etEditando || FEstado == TEstadoTabela::etInserindo) {
        return;
    }
    if (FLinhas.empty()) {
        Append();
        return;
    }
    FCopia = FLinhas[static_cast<std::size_t>(FCursor)];
    FEstado = TEstadoTabela::etEditando;
}

void TkoTabela::Post()
{
    if (FEstado != TEstadoTabela::etEditando && FEstado != TEstadoTabela::etInserindo) {
        return;
    }
    FEstado = TEstadoTabela::etNavegando;
    FCopia.clear();
    Alterou(FCursor);
    PickerAlterado();
}

void TkoTabela::Cancel()
{
    if (FEstado == TEstadoTabela::etEditando) {
        FLinhas[static_cast<std::size_t>(FCursor)] = std::move(FCopia);
        FCopia.clear();
        FEstado = TEstadoTabela::etNavegando;
        Alterou(FCursor);
    }
    else if (FEstado == TEstadoTabela::etInserindo) {
        FEstado = TEstadoTabela::etNavegando;
        const int linha = FCursor;
        Avisar([linha](TkoObservadorTabela& o) { o.AntesDeRemoverLinha(linha); });
        FLinhas.erase(FLinhas.begin() + linha);
        Avisar([linha](TkoObservadorTabela& o) { o.LinhaRemovida(linha); });
        FCursor = -1;
        DefinirCursor(std::min(linha, RecordCount() - 1));
        FBof = FEof = FLinhas.empty();
    }
}

void TkoTabela::Delete()
{
    ExigirAberta();
    if (FEstado == TEstadoTabela::etInserindo) {
        Cancel();
        PickerAlterado();
        return;
    }
    if (FLinhas.empty()) {
        throw ETabela("Não há registro para apagar");
    }
    FEstado = TEstadoTabela::etNavegando;
    FCopia.clear();
    const int linha = FCursor;
    const bool eraUltima = linha == RecordCount() - 1;
    Avisar([linha](TkoObservadorTabela& o) { o.AntesDeRemoverLinha(linha); });
    FLinhas.erase(FLinhas.begin() + linha);
    Avisar([linha](TkoObservadorTabela& o) { o.LinhaRemovida(linha); });
    FCursor = -1;
    DefinirCursor(std::min(linha, RecordCount() - 1));
    // Deleting the last row ends a "while not Eof" walk that deletes as it goes.
    FEof = eraUltima || FLinhas.empty();
    FBof = FLinhas.empty();
    PickerAlterado();
}

void TkoTabela::First()
{
    ExigirAberta();
    ConfirmarPendente();
    DefinirCursor(FLinhas.empty() ? -1 : 0);
    FBof = true;
    FEof = FLinhas.empty();
}

void TkoTabela::Last()
{
    ExigirAberta();
    ConfirmarPendente();
    DefinirCursor(RecordCount() - 1);
    FEof = true;
    FBof = FLinhas.empty();
}

void TkoTabela::Next()
{
    ExigirAberta();
    ConfirmarPendente();
    if (FCursor + 1 < RecordCount()) {
        DefinirCursor(FCursor + 1);
        FBof = FEof = false;
    }
    else {
        FEof = true;
        FBof = FLinhas.empty();
    }
}

void TkoTabela::Prior()
{
    ExigirAberta();
    ConfirmarPendente();
    if (FCursor > 0) {
        DefinirCursor(FCursor - 1);
        FBof = FEof = false;
    }
    else {
        FBof = true;
        FEof = FLinhas.empty();
    }
}

void TkoTabela::MoveTo(int linha)
{
    ExigirAberta();
    ConfirmarPendente();
    if (FLinhas.empty()) {
        FBof = FEof = true;
        return;
    }
    DefinirCursor(std::clamp(linha, 0, RecordCount() - 1));
    FBof = FEof = false;
}

bool TkoTabela::Locate(std::string_view campo, const TkoValor& valor, bool semCaixa)
{
    ExigirAberta();
    const TkoCampo& c = FieldByName(campo);
    ConfirmarPendente();
    TkoValor alvo;
    try {
        alvo = c.Converter(valor);
    }
    catch (const ETabela&) {
        return false; // a value the field cannot hold matches no row
    }
    const std::string* textoAlvo = std::get_if<std::string>(&alvo);
    for (int r = 0; r < RecordCount(); ++r) {
        const TkoValor v = c.ValorNaLinha(r);
        const std::string* texto = std::get_if<std::string>(&v);
        const bool igual =
            (semCaixa && texto != nullptr && textoAlvo != nullptr) ? IgualSemCaixa(*texto, *textoAlvo) : v == alvo;
        if (igual) {
            DefinirCursor(r);
            FBof = FEof = false;
            return true;
        }
    }
    return false;
}

TkoValor TkoTabela::ValorEm(int linha, int campo) const
{
    return Field(campo).ValorNaLinha(linha);
}

std::string TkoTabela::TextoEm(int linha, int campo) const
{
    const TkoCampo& c = Field(campo);
    return c.TextoDe(c.ValorNaLinha(linha), true);
}

void TkoTabela::DisableControls()
{
    ++FDesligados;
}

void TkoTabela::EnableControls()
{
    if (FDesligados == 0) {
        return;
    }
    if (--FDesligados > 0 || !FPerdeuAvisos) {
        return;
    }
    FPerdeuAvisos = false;
    Avisar([](TkoObservadorTabela& o) { o.AntesDeReiniciar(); });
    Avisar([](TkoObservadorTabela& o) { o.TabelaReiniciada(); });
    Avisar([this](TkoObservadorTabela& o) { o.CursorMovido(FCursor); });
}

void TkoTabela::AdicionarObservador(TkoObservadorTabela* observador)
{
    if (observador != nullptr &&
        std::find(FObservadores.begin(), FObservadores.end(), observador) == FObservadores.end()) {
        FObservadores.push_back(observador);
    }
}

void TkoTabela::RemoverObservador(TkoObservadorTabela* observador)
{
    std::erase(FObservadores, observador);
}

} // namespace tecoro
