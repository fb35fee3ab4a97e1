/*
 * Checks where the program folder resolves: to the temporary folder while one is alive, and, with
 * TECORO_HOME set empty, to the executable's folder up to and including its last '/'.
 */
#include "platform/TkoPlataforma.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

namespace tecoro {
namespace {

TEST(PastaDoPrograma, TecoroHomeSubstituiAPastaDoExecutavel)
{
    {
        teste::TPastaTemporaria pasta;
        EXPECT_EQ(PastaDoPrograma(), pasta.Caminho().string() + "/");
    }
    setenv("TECORO_HOME", "", 1);
    const auto exe = plataforma::CaminhoDoExecutavel();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(PastaDoPrograma(), exe.substr(0, exe.rfind('/') + 1));
    unsetenv("TECORO_HOME");
}

} // namespace
} // namespace tecoro
