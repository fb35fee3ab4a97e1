/*
 * Converts between the in-memory tables' texts and values in the Brazilian form. Amounts are
 * written from TkoMoeda's ten-thousandths count, either plainly or by a display pattern. Integers,
 * reals, times and booleans are read from trimmed text, each reader giving nullopt for anything it
 * cannot take whole. The functions hold no state and do not call one another.
 */
#include "domain/TkoFormatos.h"

#include "domain/TkoUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tecoro {

// Whole amount, rounded half away from zero.
std::int64_t ArredondarReais(TkoMoeda m)
{
    // Works on the magnitude because integer division truncates toward zero; adding half a unit
    // first makes 2,5 give 3 and -2,5 give -3.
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
    // Negating in unsigned arithmetic also handles the most negative count without overflow. -1
    // ten-thousandth gives a = 1, whole part "0" and fraction "0001", hence "-0,0001".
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
std::string FormatarComPadrao(TkoMoeda m, std::string_view formato)
{
    formato = formato.substr(0, formato.find(';'));
    // The digits run from the first "#" or "0" to the last "#", "0", "." or ","; text before them
    // is kept as a prefix and text after as a suffix. "R$ #,0.00" has prefix "R$ " and no suffix,
    // and a section with no digit placeholder comes back as its own text.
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
    // At most four places exist, and the count is first rounded, half up on the magnitude, to
    // usadas places. By "#,##0.0#" (1 required place of 2, grouped, 1 integer digit), 1234,567
    // (12345670) becomes 123457 hundredths, shown "1.234,57".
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
    // Without a required integer digit, a zero integer part is left out: 0,5 by "#.00" gives
    // ",50".
    if (inteiros == "0" && minInteiros == 0) {
        inteiros.clear();
    }
    if (static_cast<int>(inteiros.size()) < minInteiros) {
        inteiros.insert(0, static_cast<std::size_t>(minInteiros) - inteiros.size(), '0');
    }
    if (agrupar) {
        // Dots go in from the right every three digits, and inserting at p leaves the positions to
        // its left unmoved, so "1234567" becomes "1.234.567".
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
    // The sign goes before the prefix, and only when the rounded value is not zero, so -0,001 by
    // "0.00" shows "0,00".
    return (v < 0 && a != 0) ? '-' + r : r;
}

std::optional<std::int64_t> LerTextoInteiro(std::string_view t)
{
    const std::string s = Aparar(t);
    std::string_view d = s;
    // std::from_chars takes a leading "-" but not "+", so a plus sign is removed here. Empty text,
    // leftover characters and values out of range all give nullopt.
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

std::optional<double> LerTextoReal(std::string_view t)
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

std::optional<TDataHora> LerTextoHora(std::string_view t)
{
    const std::string s = Aparar(t);
    int h = 0;
    int n = 0;
    int seg = 0;
    char sobra = 0;
    // A fourth item read means text after the seconds, which is refused. "08:30" gives 8 * 3600 +
    // 30 * 60 = 30600 seconds past the zero date.
    const int lidos = std::sscanf(s.c_str(), "%d:%d:%d%c", &h, &n, &seg, &sobra);
    if (lidos != 2 && lidos != 3) {
        return std::nullopt;
    }
    if (h < 0 || h > 23 || n < 0 || n > 59 || seg < 0 || seg > 59) {
        return std::nullopt;
    }
    return TDataHora().IncSegundos(h * 3600 + n * 60 + seg);
}

std::optional<bool> LerTextoLogico(std::string_view t)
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

} // namespace tecoro
