/*
 * Checks the text helpers for field values. FormatarComPadrao applies display patterns built from
 * '#', '0', ',' and '.' to a TkoMoeda held in ten-thousandths, grouping thousands with '.' and
 * writing decimals after ','. Other tests cover plain text for money and doubles, rounding to
 * whole reais, and parsing of integers, reals, times and yes/no words.
 */
#include "domain/TkoFormatos.h"

#include <gtest/gtest.h>

namespace tecoro {
namespace {

TEST(FormatarComPadrao, PadroesDeExibicao)
{
    struct TCaso
    {
        std::int64_t DecimosMilesimos;
        const char* Padrao;
        const char* Esperado;
    };
    // Example: 12345000 ten-thousandths is 1234,5. "#0.00" prints "1234,50", and "#,0.00" adds
    // grouping to give "1.234,50". In "#0.0#" the second decimal is optional. The last case shows
    // a negative value still printed with a minus sign.
    const TCaso casos[] = {
        {12345000, "#0.00", "1234,50"},
        {12345000, "#,0.00", "1.234,50"},
        {12345678900000, "#,##0.00", "1.234.567.890,00"},
        {-1234567, "#,0.00", "-123,46"},
        {-49, "#0.00", "0,00"}, // rounds to zero: no sign
        {5000, "#.00", ",50"},
        {5000, "0.00", "0,50"},
        {12345, "#0.0#", "1,23"},
        {10000, "#0.0#", "1,0"},
        {125000, "#0.", "13"}, // half away from zero
        {12345678, "R$ #,0.00", "R$ 1.234,57"},
        {12345, "#0.000000", "1,234500"},
        {-12345000, "#,0.00;(#,0.00)", "-1.234,50"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(FormatarComPadrao(TkoMoeda::DeDecimosMilesimos(c.DecimosMilesimos), c.Padrao), c.Esperado)
            << c.Padrao << " " << c.DecimosMilesimos;
    }
}

TEST(TextosDeCampo, LeituraENumerosSemFormato)
{
    EXPECT_EQ(TextoDeMoeda(TkoMoeda::DeDecimosMilesimos(125000)), "12,5");
    EXPECT_EQ(TextoDeMoeda(TkoMoeda::DeDecimosMilesimos(-1)), "-0,0001");
    EXPECT_EQ(TextoDeMoeda(TkoMoeda::DeReais(7)), "7");
    EXPECT_EQ(TextoDeReal(0.5), "0,5");
    // -2,5 reais rounds away from zero to -3.
    EXPECT_EQ(ArredondarReais(TkoMoeda::DeDecimosMilesimos(-25000)), -3);
    EXPECT_EQ(LerTextoInteiro(" +12 "), 12);
    EXPECT_EQ(LerTextoInteiro("1.2"), std::nullopt);
    EXPECT_EQ(LerTextoReal("1.234,5"), 1234.5);
    EXPECT_EQ(LerTextoReal("1234.5"), 1234.5);
    EXPECT_EQ(LerTextoReal("x"), std::nullopt);
    // A time is read as an offset from the zero TDataHora: 10:05 is 605 minutes.
    EXPECT_EQ(LerTextoHora("10:05"), TDataHora().IncMinutos(605));
    // Hours run only up to 23, so 24:00 is rejected.
    EXPECT_EQ(LerTextoHora("24:00"), std::nullopt);
    EXPECT_EQ(LerTextoLogico("Não"), false);
    EXPECT_EQ(LerTextoLogico("SIM"), true);
    EXPECT_EQ(LerTextoLogico("talvez"), std::nullopt);
}

} // namespace
} // namespace tecoro
