/*
 * TkoRitmoDeFalhas paces retries after failures. PodeTentar says whether a new try is due at a
 * given time. Falhou records a failure and returns whether the operator should be warned.
 * Funcionou clears the failing state. The tests drive it with simulated times, not a real clock.
 */
#include "domain/TkoRitmoDeFalhas.h"

#include <gtest/gtest.h>

#include <vector>

namespace tecoro {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const TDataHora kInicio = TDataHora::Criar(2026, 12, 13, 10, 0, 0);

// A fault that lasts: the window's 50 ms timer asks every tick; the pauses grow and the operator is told once,
// then again only after a minute.
TEST(TkoRitmoDeFalhas, FalhaQueDuraEsperaCadaVezMaisEAvisaUmaVezPorMinuto)
{
    TkoRitmoDeFalhas ritmo;
    std::vector<milliseconds> tentativas;
    int avisos = 0;
    std::vector<milliseconds> quandoAvisou;
    // Time advances in 50 ms ticks over 150 s, like a timer that asks on every tick.
    for (TDataHora agora = kInicio; agora < kInicio + seconds(150); agora = agora + milliseconds(50)) {
        if (!ritmo.PodeTentar(agora)) {
            continue;
        }
        tentativas.push_back(agora - kInicio);
        if (ritmo.Falhou(agora)) {
            ++avisos;
            quandoAvisou.push_back(agora - kInicio);
        }
    }
    // The pauses double from 250 ms: 250, 500, 1000 and so on up to 16000. Then they stop growing
    // at 30 s, e.g. 61750 - 31750 = 30000 where doubling would give 32000.
    const std::vector<milliseconds> esperadas = {milliseconds(0),     milliseconds(250),   milliseconds(750),
                                                 milliseconds(1750),  milliseconds(3750),  milliseconds(7750),
                                                 milliseconds(15750), milliseconds(31750), milliseconds(61750),
                                                 milliseconds(91750), milliseconds(121750)};
    EXPECT_EQ(tentativas, esperadas);
    // The first failure warns. After that, a warning comes only once at least 60 s have passed
    // since the last one: 91750 is only 30 s after 61750, so it stays silent.
    EXPECT_EQ(quandoAvisou, (std::vector<milliseconds>{milliseconds(0), milliseconds(61750), milliseconds(121750)}));
    EXPECT_EQ(avisos, 3);
}

TEST(TkoRitmoDeFalhas, DepoisDeFuncionarANovaFalhaEAvisadaETentadaLogo)
{
    TkoRitmoDeFalhas ritmo;
    EXPECT_TRUE(ritmo.PodeTentar(kInicio));
    EXPECT_TRUE(ritmo.Falhou(kInicio));
    // The second failure, 1 s later, does not warn and sets a 500 ms pause, so trying is allowed
    // again at 1500 ms.
    EXPECT_FALSE(ritmo.Falhou(kInicio + seconds(1)));
    EXPECT_FALSE(ritmo.PodeTentar(kInicio + milliseconds(1400)));
    EXPECT_TRUE(ritmo.PodeTentar(kInicio + milliseconds(1500)));
    // Funcionou resets both the pause and the warning clock. The failure at 2 s warns again and
    // waits only 250 ms.
    ritmo.Funcionou();
    EXPECT_FALSE(ritmo.Falhando());
    EXPECT_TRUE(ritmo.PodeTentar(kInicio + milliseconds(1550)));
    EXPECT_TRUE(ritmo.Falhou(kInicio + seconds(2)));
    EXPECT_FALSE(ritmo.PodeTentar(kInicio + seconds(2) + milliseconds(200)));
    EXPECT_TRUE(ritmo.PodeTentar(kInicio + seconds(2) + milliseconds(250)));
}

} // namespace
} // namespace tecoro
