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
    ASSERT_EQ(v.has_value(), c.Esperado.has_value()) << c.Texto;
    if (v) {
        EXPECT_EQ(v->DecimosMilesimos(), *c.Esperado) << c.Texto;
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, TkoMoedaLeitura,
                         ::testing::Values(TCasoLeitura{"1234", 12340000}, TCasoLeitura{"1234,5", 12345000},
                                           TCasoLeitura{"1.234,56", 12345600}, TCasoLeitura{"-0,01", -100},
                                           TCasoLeitura{"1234.56", 12345600}, TCasoLeitura{"1.234.567", 12345670000},
                                           TCasoLeitura{"0,00005", 1}, TCasoLeitura{"0,00004", 0},
                                           TCasoLeitura{" 7,10 ", 71000}, TCasoLeitura{"", std::nullopt},
                                           TCasoLeitura{"-", std::nullopt}, TCasoLeitura{"1,2,3", std::nullopt},
                                           TCasoLeitura{"12a", std::nullopt},
                                           TCasoLeitura{"99999999999999999999", std::nullopt}));

TEST(TkoMoeda, FormataComArredondamentoDeCentavos)
{
    EXPECT_EQ(TkoMoeda::DeCentavos(123456).Formatar(), "1.234,56");
    EXPECT_EQ(TkoMoeda::DeCentavos(-50).Formatar(), "-0,50");
    EXPECT_EQ(TkoMoeda().Formatar(), "0,00");
    EXPECT_EQ(TkoMoeda::DeDecimosMilesimos(12345).Formatar(), "1,23");
    EXPECT_EQ(TkoMoeda::DeDecimosMilesimos(12350).FormatarPonto(), "1.24");
    EXPECT_EQ(TkoMoeda::DeDecimosMilesimos(-12350).FormatarPonto(), "-1.24");
    EXPECT_EQ(TkoMoeda::DeReais(1000000).FormatarPonto(), "1000000.00");
    EXPECT_EQ(TkoMoeda::DeCentavos(-123456).FormatarSemGrupo(), "-1234,56");
}

TEST(TkoMoeda, SomaSemErroDePontoFlutuante)
{
    TkoMoeda total;
    for (int i = 0; i < 10; ++i) {
        total += *TkoMoeda::Ler("0,10");
    }
    EXPECT_EQ(total, TkoMoeda::DeReais(1));
    EXPECT_EQ(TkoMoeda::DeDouble(0.1 + 0.2), TkoMoeda::DeCentavos(30));
}

} // namespace
} // namespace tecoro
