/*
 * Reads and writes amounts held as a count of ten-thousandths. Ler accepts either decimal
 * convention and rounds on a fifth place, while LerBrasileiro takes only the strict Brazilian
 * form, with a limit on places. The Formatar methods write the Centavos value with two places, and
 * Formatar groups thousands through Agrupar.
 */
#include "domain/TkoMoeda.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tecoro {

namespace {

bool Digito(char c)
{
    return c >= '0' && c <= '9';
}

std::string Agrupar(std::int64_t inteiros, char separador)
{
    std::string s = std::to_string(inteiros);
    std::string r;
    int n = 0;
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        // Built from the right: a separator goes in before every third digit counted from the
        // units, and a separator of 0 turns grouping off; 1234567 gives "1.234.567".
        if (n > 0 && n % 3 == 0 && separador != 0) {
            r.insert(r.begin(), separador);
        }
        r.insert(r.begin(), *it);
        ++n;
    }
    return r;
}

} // namespace

std::optional<TkoMoeda> TkoMoeda::Ler(std::string_view texto)
{
    while (!texto.empty() && (texto.front() == ' ' || texto.front() == '\t')) {
        texto.remove_prefix(1);
    }
    while (!texto.empty() && (texto.back() == ' ' || texto.back() == '\t')) {
        texto.remove_suffix(1);
    }
    bool negativo = false;
    if (!texto.empty() && (texto.front() == '-' || texto.front() == '+')) {
        negativo = texto.front() == '-';
        texto.remove_prefix(1);
    }
    if (texto.empty()) {
        return std::nullopt;
    }
    // With a comma, it is the decimal point and dots group thousands; without one, a single dot is the
    // decimal point and several dots group thousands.
    char decimal = ',';
    // "1.234,56" reads 1234,56, "1234.56" reads the same with a point, and "1.234.567" reads
    // 1234567. A text with a comma and a point after it fails at the point.
    if (texto.find(',') == std::string_view::npos) {
        const auto ponto = texto.find('.');
        if (ponto != std::string_view::npos && texto.find('.', ponto + 1) == std::string_view::npos) {
            decimal = '.';
        }
    }
    const char grupo = decimal == ',' ? '.' : 0;
    std::int64_t inteiros = 0;
    std::size_t i = 0;
    bool algum = false;
    constexpr std::int64_t kLimite = std::numeric_limits<std::int64_t>::max() / (kEscala * 10);
    for (; i < texto.size() && texto[i] != decimal; ++i) {
        const char c = texto[i];
        if (grupo != 0 && c == grupo) {
            continue;
        }
        if (!Digito(c)) {
            return std::nullopt;
        }
        // Checked before the next digit goes in: an integer part already past kLimite, a tenth of
        // the largest count divided by the scale, ends the read.
        if (inteiros > kLimite) {
            return std::nullopt;
        }
        inteiros = inteiros * 10 + (c - '0');
        algum = true;
    }
    std::int64_t frac = 0;
    int casas = 0;
    bool arredondar = false;
    if (i < texto.size()) {
        ++i;
        for (; i < texto.size(); ++i) {
            const char c = texto[i];
            if (!Digito(c)) {
                return std::nullopt;
            }
            algum = true;
            // The first four places are kept, and a fifth of 5 or more adds one ten-thousandth to
            // the magnitude before the sign. Later digits are only checked: "0,00005" gives
            // 0,0001, "-0,00005" gives -0,0001 and "0,000049" gives 0.
            if (casas < 4) {
                frac = frac * 10 + (c - '0');
                ++casas;
            }
            else if (casas == 4) {
                arredondar = c >= '5';
                ++casas;
            }
        }
    }
    // At least one digit is needed somewhere, so "," or "." alone fails while ",5" reads 0,5.
    if (!algum) {
        return std::nullopt;
    }
    for (int k = std::min(casas, 4); k < 4; ++k) {
        frac *= 10;
    }
    std::int64_t v = inteiros * kEscala + frac + (arredondar ? 1 : 0);
    return DeDecimosMilesimos(negativo ? -v : v);
}

std::optional<TkoMoeda> TkoMoeda::LerBrasileiro(std::string_view texto, int casas)
{
    // Places outside 0 to 4 are clamped. With casas 2, a text with three decimal places such as
    // "1,234" is refused, not rounded.
    casas = std::clamp(casas, 0, 4);
    while (!texto.empty() && (texto.front() == ' ' || texto.front() == '\t')) {
        texto.remove_prefix(1);
    }
    while (!texto.empty() && (texto.back() == ' ' || texto.back() == '\t')) {
        texto.remove_suffix(1);
    }
    const auto virgula = texto.find(',');
    const std::string_view inteira = texto.substr(0, virgula);
    const std::string_view decimais =
        virgula == std::string_view::npos ? std::string_view() : texto.substr(virgula + 1);
    // No sign is taken, since a "-" fails as a non-digit. An empty integer part, or a comma with
    // nothing after it, is refused: ",5" and "5," both fail.
    if (inteira.empty() || (virgula != std::string_view::npos &&
                            (decimais.empty() || decimais.size() > static_cast<std::size_t>(casas)))) {
        return std::nullopt;
    }
    // Grouping is all or nothing in the way it is written: once a "." appears, every group after the first
    // has exactly three digits, so "1.50" (a decimal point in the wrong place) is refused rather than guessed.
    constexpr int kMaxDigitos = 14; // far below the range of the ten-thousandths count
    std::int64_t inteiros = 0;
    int digitos = 0;
    int noGrupo = 0;
    bool agrupado = false;
    for (const char c : inteira) {
        if (c == '.') {
            // A point may not open the number or follow another point, the first group has at most
            // three digits, and each later group exactly three. "1.234.567" passes, while
            // "1234.567" and ".5" fail.
            if (noGrupo == 0 || (agrupado && noGrupo != 3) || (!agrupado && noGrupo > 3)) {
                return std::nullopt;
            }
            agrupado = true;
            noGrupo = 0;
            continue;
        }
        if (!Digito(c) || ++digitos > kMaxDigitos) {
            return std::nullopt;
        }
        inteiros = inteiros * 10 + (c - '0');
        ++noGrupo;
    }
    if (agrupado && noGrupo != 3) {
        return std::nullopt;
    }
    std::int64_t fracao = 0; // ten-thousandths
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = i < decimais.size() ? decimais[i] : '0';
        if (!Digito(c)) {
            return std::nullopt;
        }
        fracao = fracao * 10 + (c - '0');
    }
    return DeDecimosMilesimos(inteiros * kEscala + fracao);
}

TkoMoeda TkoMoeda::DeDouble(double v)
{
    // llround rounds halves away from zero on the scaled double, so 1,23456 becomes about 12345,6
    // and then 12346.
    return DeDecimosMilesimos(static_cast<std::int64_t>(std::llround(v * kEscala)));
}

TkoMoeda TkoMoeda::ArredondadoCentavos() const
{
    // C++'s % keeps the sign of FValor, so each sign rounds on its own side, 100 units making one
    // cent: 12350 becomes 12400 and -12350 becomes -12400.
    const std::int64_t resto = FValor % 100;
    std::int64_t base = FValor - resto;
    if (resto >= 50) {
        base += 100;
    }
    else if (resto <= -50) {
        base -= 100;
    }
    return DeDecimosMilesimos(base);
}

std::string TkoMoeda::Formatar() const
{
    const std::int64_t c = Centavos();
    const std::int64_t a = c < 0 ? -c : c;
    std::string r = Agrupar(a / 100, '.');
    const std::int64_t cent = a % 100;
    r += ',';
    r += static_cast<char>('0' + cent / 10);
    r += static_cast<char>('0' + cent % 10);
    return c < 0 ? "-" + r : r;
}

std::string TkoMoeda::FormatarSemGrupo() const
{
    std::string r = FormatarPonto();
    // FormatarPonto always ends with a point and two digits, so the point is the third character
    // from the end.
    r[r.size() - 3] = ',';
    return r;
}

std::string TkoMoeda::FormatarPonto() const
{
    const std::int64_t c = Centavos();
    const std::int64_t a = c < 0 ? -c : c;
    std::string r = std::to_string(a / 100);
    const std::int64_t cent = a % 100;
    r += '.';
    r += static_cast<char>('0' + cent / 10);
    r += static_cast<char>('0' + cent % 10);
    return c < 0 ? "-" + r : r;
}

} // namespace tecoro
