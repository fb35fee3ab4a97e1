/*
 * Tests TkoLogTxt::AddLog, which appends one entry as a CRLF-ended line to the file in Arquivo.
 * Once the file passes MaximoDeLinhas, AddLog trims it to the newest DiminuirPara lines. Each test
 * sets those public fields before calling AddLog.
 */
#include "storage/EkoArmazenamento.h"
#include "storage/TkoLogTxt.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <string>

namespace tecoro {
namespace {

std::string Linhas(int de, int ate)
{
    std::string t;
    for (int i = de; i <= ate; ++i) {
        t += "linha " + std::to_string(i) + "\r\n";
    }
    return t;
}

TEST(TkoLogTxt, CortaParaAsLinhasMaisNovasSoAoPassarDoMaximo)
{
    struct Caso
    {
        int LinhasAntes;
        std::string Esperado;
    };
    const Caso casos[] = {
        {9998, Linhas(1, 9998) + "nova\r\n"},      // 9999 lines: kept
        {9999, Linhas(1, 9999) + "nova\r\n"},      // exactly 10000: kept
        {10000, Linhas(5002, 10000) + "nova\r\n"}, // 10001: the newest 5000
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.LinhasAntes);
        teste::TPastaTemporaria pasta;
        pasta.Escrever("log.txt", Linhas(1, c.LinhasAntes));
        TkoLogTxt log;
        log.Arquivo = pasta.Arquivo("log.txt");
        log.MaximoDeLinhas = 10000;
        log.DiminuirPara = 5000;
        log.AddLog("nova");
        EXPECT_EQ(pasta.Ler("log.txt"), c.Esperado);
    }
}

TEST(TkoLogTxt, EntradasViramLinhasTerminadasPorCRLF)
{
    struct Caso
    {
        std::string Antes, Frase;
        int NLeft;
        std::string Depois;
    };
    // Traced: each "\r\n" or bare "\r" inside an entry becomes "[ENTER]". NLeft 3 keeps "abc", and
    // -1 keeps everything. An empty entry still adds an empty line, and an unterminated last line
    // gets its CRLF first.
    const Caso casos[] = {
        {"", "a\r\nb", -1, "a[ENTER]\r\nb\r\n"},
        {"x\n", "a\rb", -1, "x\r\na[ENTER]b\r\n"}, // lines ended by a bare line feed are read too
        {"x\r\n", "abcdef", 3, "x\r\nabc\r\n"},
        {"x", "", -1, "x\r\n\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Frase);
        teste::TPastaTemporaria pasta;
        if (!c.Antes.empty()) {
            pasta.Escrever("log.txt", c.Antes);
        }
        TkoLogTxt log;
        log.Arquivo = pasta.Arquivo("log.txt");
        log.AddLog(c.Frase, c.NLeft);
        EXPECT_EQ(pasta.Ler("log.txt"), c.Depois);
    }
}

TEST(TkoLogTxt, LogQueNaoPodeSerGravadoFalhaComErroQueOChamadorPodeIgnorar)
{
    teste::TPastaTemporaria pasta;
    TkoLogTxt log;
    // The parent folder is missing, so the file cannot be opened for writing.
    log.Arquivo = pasta.Arquivo("nao-existe") + "/log.txt";
    EXPECT_THROW(log.AddLog("x"), EkoArmazenamento);
    log.Arquivo = pasta.Caminho().string(); // a folder, not a file
    EXPECT_THROW(log.AddLog("x"), EkoArmazenamento);
}

} // namespace
} // namespace tecoro
