/*
 * Checks two file helpers. HashMD5 returns uppercase hexadecimal digests, with each non-ASCII
 * character hashed as a single '?'. ApagarArquivo deletes a path and throws EkoArmazenamento on
 * failure only when its second argument is true.
 */
#include "storage/EkoArmazenamento.h"
#include "storage/TkoArquivos.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tecoro {
namespace {

TEST(HashMD5, VetoresDaRfcEmMaiusculas)
{
    struct Caso
    {
        const char *Texto, *Md5;
    };
    const Caso casos[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(HashMD5(c.Texto), c.Md5) << c.Texto;
    }
}

TEST(HashMD5, CaractereForaDoAsciiContaComoUmaInterrogacao)
{
    EXPECT_EQ(HashMD5("ação"), HashMD5("a??o"));
    EXPECT_EQ(HashMD5("SISTEMA DEMONSTRAÇÃO"), HashMD5("SISTEMA DEMONSTRA??O"));
    EXPECT_EQ(HashMD5("\xff"), HashMD5("?"));
}

TEST(ApagarArquivo, ApagaOuAvisaConformePedido)
{
    teste::TPastaTemporaria pasta;
    pasta.Escrever("a.ini", "x");
    ApagarArquivo(pasta.Arquivo("a.ini"), true);
    EXPECT_FALSE(std::filesystem::exists(pasta.Arquivo("a.ini")));

    try {
        ApagarArquivo(pasta.Arquivo("a.ini"), true);
        FAIL() << "arquivo ausente apagado sem erro";
    }
    catch (const EkoArmazenamento& e) {
        EXPECT_STREQ(e.what(), "Não foi possível deletar o arquivo.");
    }
    // With false, a missing file is passed over silently.
    EXPECT_NO_THROW(ApagarArquivo(pasta.Arquivo("a.ini"), false));

    std::filesystem::create_directory(pasta.Arquivo("pasta"));
    EXPECT_THROW(ApagarArquivo(pasta.Arquivo("pasta"), true), EkoArmazenamento);
    EXPECT_TRUE(std::filesystem::exists(pasta.Arquivo("pasta")));
}

} // namespace
} // namespace tecoro
