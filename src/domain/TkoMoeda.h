// Fixed-point money: a signed 64-bit count of ten-thousandths of a real. Never a double.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tecoro {

class TkoMoeda
{
public:
    static constexpr std::int64_t kEscala = 10000;

    constexpr TkoMoeda() = default;
    static constexpr TkoMoeda DeDecimosMilesimos(std::int64_t v)
    {
        TkoMoeda m;
        m.FValor = v;
        return m;
    }
    static constexpr TkoMoeda DeCentavos(std::int64_t c) { return DeDecimosMilesimos(c * 100); }
    static constexpr TkoMoeda DeReais(std::int64_t r) { return DeDecimosMilesimos(r * kEscala); }

    // Reads "1234", "1234,5", "1.234,56", "-0,01", "1234.56": with a "," it is the decimal point and "."
    // groups thousands; without one, a single "." is the decimal point. More than four decimals are
    // rounded half away from zero. Empty, malformed or out-of-range text gives nullopt.
    static std::optional<TkoMoeda> Ler(std::string_view texto);
    // Reads an amount as a Brazilian operator writes it: digits, "." only between groups of three digits
    // ("1.500"), "," before one or two decimals ("1.500,5" is 1.500,50). Surrounding blanks are ignored; no
    // sign and no other character. nullopt otherwise ("1,000,000.00", "1O0", "12abc", "1.50", "").
    // casas (0 to 4) is how many decimals the text may carry: 2 for an amount in reais.
    static std::optional<TkoMoeda> LerBrasileiro(std::string_view texto, int casas = 2);
    // Nearest amount to a double (half away from zero); for values coming from outside only.
    static TkoMoeda DeDouble(double v);

    constexpr std::int64_t DecimosMilesimos() const { return FValor; }
    double ComoDouble() const { return static_cast<double>(FValor) / kEscala; }
    // Rounded half away from zero to whole cents.
    TkoMoeda ArredondadoCentavos() const;
    std::int64_t Centavos() const { return ArredondadoCentavos().FValor / 100; }

    // "#,0.00" under Brazilian settings: "1.234,56", "-0,50", "0,00".
    std::string Formatar() const;
    // "#0.00" under Brazilian settings: "1234,56" (no grouping).
    std::string FormatarSemGrupo() const;
    // Two decimals with "." and no grouping: "1234.56" (PIX API and database).
    std::string FormatarPonto() const;

    constexpr TkoMoeda operator+(TkoMoeda o) const { return DeDecimosMilesimos(FValor + o.FValor); }
    constexpr TkoMoeda operator-(TkoMoeda o) const { return DeDecimosMilesimos(FValor - o.FValor); }
    constexpr TkoMoeda operator-() const { return DeDecimosMilesimos(-FValor); }
    constexpr TkoMoeda& operator+=(TkoMoeda o)
    {
        FValor += o.FValor;
        return *this;
    }
    constexpr TkoMoeda& operator-=(TkoMoeda o)
    {
        FValor -= o.FValor;
        return *this;
    }
    constexpr TkoMoeda operator*(std::int64_t n) const { return DeDecimosMilesimos(FValor * n); }
    constexpr auto operator<=>(const TkoMoeda&) const = default;

private:
    std::int64_t FValor = 0;
};

} // namespace tecoro
