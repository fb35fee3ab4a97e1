/*
 * Checks TDataHora's default value, its text formats in both directions with rejection of
 * impossible or malformed input, calendar arithmetic across month and year ends, and a fake clock
 * that stands in for Agora() while it lives.
 */
#include "domain/TDataHora.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

namespace tecoro {
namespace {

TEST(TDataHora, ZeroEhAPadrao)
{
    const TDataHora z;
    EXPECT_TRUE(z.Zero());
    EXPECT_EQ(z.FormatarISO(), "1899-12-30 00:00:00");
    EXPECT_FALSE(TDataHora::Criar(2026, 1, 1).Zero());
}

TEST(TDataHora, FormataELeTextos)
{
    const auto d = TDataHora::Criar(2026, 2, 28, 23, 59, 58, 7);
    EXPECT_EQ(d.FormatarISO(), "2026-02-28 23:59:58");
    EXPECT_EQ(d.Formatar("dd/mm/yy hh:nn:ss.zzz"), "28/02/26 23:59:58.007");
    EXPECT_EQ(TDataHora::LerISO("2026-02-28 23:59:58.007"), d);
    // The T separator is accepted, and with no milliseconds given the result is 7 ms earlier than
    // d.
    EXPECT_EQ(TDataHora::LerISO("2026-02-28T23:59:58"), d - std::chrono::milliseconds(7));
    EXPECT_EQ(TDataHora::LerISO("2026-02-28"), d.Data());
    EXPECT_EQ(TDataHora::LerBR("28/02/2026 23:59:58"), d - std::chrono::milliseconds(7));
    EXPECT_FALSE(TDataHora::LerISO("2026-02-30"));
    EXPECT_FALSE(TDataHora::LerISO("26-02-28"));
    EXPECT_FALSE(TDataHora::LerBR("2026-02-28"));
    EXPECT_THROW(TDataHora::Criar(2026, 13, 1), std::invalid_argument);
}

TEST(TDataHora, AritmeticaAtravessaMesesEAnos)
{
    const auto d = TDataHora::Criar(2026, 12, 31, 23, 55);
    EXPECT_EQ(d.IncMinutos(10).FormatarISO(), "2027-01-01 00:05:00");
    // Going back 200 days from 31 Dec: 30 to 1 Dec, then 30 (Nov), 31 (Oct), 30 (Sep), 31 (Aug),
    // 31 (Jul) to 1 Jul, then 17 more, lands on 14 Jun with the time of day kept.
    EXPECT_EQ(d.IncDias(-200).FormatarISO(), "2026-06-14 23:55:00");
    // Data() keeps the calendar day even for a time before the default value's date, giving
    // midnight of 29 Dec.
    EXPECT_EQ(TDataHora::Criar(1899, 12, 29, 12).Data().FormatarISO(), "1899-12-29 00:00:00");
    // DiaDaSemana counts Sunday as day 1.
    EXPECT_EQ(TDataHora::Criar(2026, 12, 13).DiaDaSemana(), 1); // a Sunday
    EXPECT_EQ((d.IncSegundos(90) - d), std::chrono::seconds(90));
}

TEST(TkoRelogio, RelogioFalsoSubstituiOSistema)
{
    const auto antes = Agora();
    {
        // Agora() returns the fake time until this object leaves scope; after that it reads the
        // system clock again, so it is no earlier than the time taken before.
        teste::TRelogioFalso relogio(TDataHora::Criar(2000, 1, 1));
        EXPECT_EQ(Agora(), TDataHora::Criar(2000, 1, 1));
        relogio.Avancar(std::chrono::minutes(5));
        EXPECT_EQ(Agora().FormatarISO(), "2000-01-01 00:05:00");
    }
    EXPECT_GE(Agora(), antes);
}

} // namespace
} // namespace tecoro
