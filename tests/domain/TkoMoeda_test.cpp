/*
 * TkoMoeda keeps money as an integer count of ten-thousandths, so sums are exact. Ler is lenient:
 * it accepts a dot or comma as the decimal mark, thousands grouping, a sign and surrounding
 * spaces. LerBrasileiro accepts only what a cashier types in Brazil, with dots grouping and a
 * comma for decimals. The tests also cover formatting with rounding to cents and exact repeated
 * sums.
 */
#include "domain/TkoMoeda.h"

#include <gtest/gtest.h>

namespace tecoro {
namespace {

struct TCasoLeitura
{
    const char* Texto;
    std::optional<std::int64_t> Esperado; // ten-thousandths
};

class TkoMoedaLeitura : public ::testing::TestWithParam<TCasoLeitura>
{
};

TEST_P(TkoMoedaLeitura, LeTextoBrasileiroEComPonto)
{
    const auto& c = GetParam();
    const auto v = TkoMoeda::Ler(c.Texto);
    // ASSERT stops before *c.Esperado could be read from an empty optional.
    ASSERT_EQ(v.has_value(), c.Esperado.has_value()) << c.Texto;
    if (v) {
        EXPECT_EQ(v->DecimosMilesimos(), *c.Esperado) << c.Texto;
    }
}

// With one dot, "1234.56" is read as a decimal, while "1.234.567" with two dots is grouping. A
// fifth decimal rounds: "0,00005" becomes 1 ten-thousandth and "0,00004" becomes 0. Twenty nines
// exceed the int64 range and fail instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Casos, TkoMoedaLeitura,
                         ::testing::Values(TCasoLeitura{"1234", 12340000}, TCasoLeitura{"1234,5", 12345000},
                                           TCasoLeitura{"1.234,56", 12345600}, TCasoLeitura{"-0,01", -100},
                                           TCasoLeitura{"1234.56", 12345600}, TCasoLeitura{"1.234.567", 12345670000},
                                           TCasoLeitura{"0,00005", 1}, TCasoLeitura{"0,00004", 0},
                                           TCasoLeitura{" 7,10 ", 71000}, TCasoLeitura{"", std::nullopt},
                                           TCasoLeitura{"-", std::nullopt}, TCasoLeitura{"1,2,3", std::nullopt},
                                           TCasoLeitura{"12a", std::nullopt},
                                           TCasoLeitura{"99999999999999999999", std::nullopt}));

struct TCasoBrasileiro
{
    const char* Texto;
    // The expected value is given in cents and compared through DeCentavos.
    std::optional<std::int64_t> Centavos;
};

// What a cashier types or pastes: "." only groups thousands, "," is the decimal separator.
TEST(TkoMoeda, LerBrasileiroSoAceitaOValorComoSeEscreveNoBrasil)
{
    // The cases give the rules. A dot is only accepted between groups of exactly three digits, so
    // "1.50", "1.5000", ".500" and "1..500" fail. A comma needs a digit before it and one or two
    // digits after. Signs, currency and inner spaces are rejected, while leading zeros and
    // surrounding spaces are allowed. "999.999.999.999.999" is 10^15 reais, or 10^19
    // ten-thousandths, which exceeds int64.
    const TCasoBrasileiro casos[] = {{"1500", 150000},
                                     {"1.500", 150000},
                                     {"1.500,5", 150050},
                                     {"1.500,00", 150000},
                                     {"25,9", 2590},
                                     {"0,01", 1},
                                     {" 12,34 ", 1234},
                                     {"1.234.567,89", 123456789},
                                     {"12.000", 1200000},
                                     {"0", 0},
                                     {"007,50", 750},
                                     {"999.999.999.999.999", std::nullopt},
                                     {"1,000,000.00", std::nullopt},
                                     {"1O0", std::nullopt},
                                     {"12abc", std::nullopt},
                                     {"", std::nullopt},
                                     {"   ", std::nullopt},
                                     {"1.50", std::nullopt},
                                     {"15.00", std::nullopt},
                                     {"1234.56", std::nullopt},
                                     {"1.5000", std::nullopt},
                                     {"1234.567", std::nullopt},
                                     {".500", std::nullopt},
                                     {"1..500", std::nullopt},
                                     {"1.500.", std::nullopt},
                                     {"12,", std::nullopt},
                                     {",50", std::nullopt},
                                     {"1,234", std::nullopt},
                                     {"1,2,3", std::nullopt},
                                     {"-5,00", std::nullopt},
                                     {"+5", std::nullopt},
                                     {"R$ 5,00", std::nullopt},
                                     {"1 500", std::nullopt},
                                     {"1.500,5a", std::nullopt}};
    for (const auto& c : casos) {
        const auto v = TkoMoeda::LerBrasileiro(c.Texto);
        // ASSERT keeps *c.Centavos from being read when no value is expected.
        ASSERT_EQ(v.has_value(), c.Centavos.has_value()) << '"' << c.Texto << '"';
        if (v) {
            EXPECT_EQ(*v, TkoMoeda::DeCentavos(*c.Centavos)) << '"' << c.Texto << '"';
        }
    }
}

TEST(TkoMoeda, FormataComArredondamentoDeCentavos)
{
    EXPECT_EQ(TkoMoeda::DeCentavos(123456).Formatar(), "1.234,56");
    EXPECT_EQ(TkoMoeda::DeCentavos(-50).Formatar(), "-0,50");
    EXPECT_EQ(TkoMoeda().Formatar(), "0,00");
    // 1,2345 rounds down to 1,23.
    EXPECT_EQ(TkoMoeda::DeDecimosMilesimos(12345).Formatar(), "1,23");
    // FormatarPonto rounds half away from zero: 1,235 gives 1.24 and -1,235 gives -1.24. It uses
    // no grouping.
    EXPECT_EQ(TkoMoeda::DeDecimosMilesimos(12350).FormatarPonto(), "1.24");
    EXPECT_EQ(TkoMoeda::DeDecimosMilesimos(-12350).FormatarPonto(), "-1.24");
    EXPECT_EQ(TkoMoeda::DeReais(1000000).FormatarPonto(), "1000000.00");
    EXPECT_EQ(TkoMoeda::DeCentavos(-123456).FormatarSemGrupo(), "-1234,56");
}

TEST(TkoMoeda, SomaSemErroDePontoFlutuante)
{
    TkoMoeda total;
    for (int i = 0; i < 10; ++i) {
        // Ten additions of 0,10 give exactly 1,00, since only integers are added.
        total += *TkoMoeda::Ler("0,10");
    }
    EXPECT_EQ(total, TkoMoeda::DeReais(1));
    // DeDouble drops the binary error of 0.1 + 0.2 and gives exactly 30 cents.
    EXPECT_EQ(TkoMoeda::DeDouble(0.1 + 0.2), TkoMoeda::DeCentavos(30));
}

} // namespace
} // namespace tecoro
