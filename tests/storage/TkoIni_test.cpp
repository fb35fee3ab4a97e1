/*
 * Tests TkoIni's reads and single-key writes of INI files, and the TkoConfig settings read from
 * config.ini. Reads ignore the case of section and key names, trim values, and return the caller's
 * default for anything missing or unparsable. A write changes one line in place and keeps every
 * other byte. Each test works in a teste::TPastaTemporaria, which is also the folder config.ini is
 * read from.
 */
#include "storage/TkoConfig.h"
#include "storage/TkoIni.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tecoro {
namespace {

// Lines the parser must get past: ';' and '#' comments, spaces around both a name and its value, a
// comma decimal, an empty value, and a blank line closing [Config]. "numero" appears in both
// sections, so reads must honour the section they name.
const char* const kIni = "; comentario inicial\r\n"
                         "[Config]\r\n"
                         "WDEMO = SIM \r\n"
                         "# outro comentario\r\n"
                         "numero=42\r\n"
                         "negativo=-7\r\n"
                         "texto=12abc\r\n"
                         "real=3,25\r\n"
                         "vazio=\r\n"
                         "\r\n"
                         "[Impressora]\r\n"
                         "wPorta=COM1\r\n"
                         "numero=99\r\n";

TEST(TkoIni, LeSecoesEChavesSemCaixaComPadroes)
{
    teste::TPastaTemporaria pasta;
    pasta.Escrever("a.ini", kIni);
    const TkoIni ini(pasta.Arquivo("a.ini"));
    struct Caso
    {
        const char *Secao, *Chave, *Esperado;
    };
    // "vazio=" returns "" rather than the default, so a key that is present but empty counts as
    // found. "wPorta" lives only under [Impressora], so in [config] it falls back to the default,
    // just as a missing section does.
    const Caso casos[] = {
        {"config", "wDemo", "SIM"},     {"CONFIG", "numero", "42"},    {"impressora", "numero", "99"},
        {"config", "vazio", ""},        {"config", "falta", "padrao"}, {"semSecao", "numero", "padrao"},
        {"config", "wPorta", "padrao"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ini.LerString(c.Secao, c.Chave, "padrao"), c.Esperado) << c.Secao << "/" << c.Chave;
    }
    EXPECT_EQ(ini.LerInteiro("config", "numero", 5), 42);
    EXPECT_EQ(ini.LerInteiro("config", "negativo", 5), -7);
    // The whole value must be a number: "12abc" gives the default, not 12.
    EXPECT_EQ(ini.LerInteiro("config", "texto", 5), 5);
    EXPECT_EQ(ini.LerInteiro("config", "vazio", 5), 5);
    // A comma is read as the decimal separator: "3,25" gives 3.25.
    EXPECT_DOUBLE_EQ(ini.LerFlutuante("config", "real", 1.5), 3.25);
    EXPECT_DOUBLE_EQ(ini.LerFlutuante("config", "texto", 1.5), 1.5);
}

TEST(TkoIni, GravarUmaChaveMantemTodoORestoDoArquivo)
{
    teste::TPastaTemporaria pasta;
    struct Caso
    {
        std::string Secao, Chave, Valor, Esperado;
    };
    const std::string original = kIni;
    // Each expected text is the whole file, which proves that the comments, spaces, blank lines
    // and CRLF ends of untouched lines survive the write.
    const Caso casos[] = {
        // an existing key keeps its spelling and place
        {"impressora", "WPORTA", "TCP:10.0.0.5",
         "; comentario inicial\r\n[Config]\r\nWDEMO = SIM \r\n# outro comentario\r\nnumero=42\r\nnegativo=-7\r\n"
         "texto=12abc\r\nreal=3,25\r\nvazio=\r\n\r\n[Impressora]\r\nwPorta=TCP:10.0.0.5\r\nnumero=99\r\n"},
        // a new key goes after the last line of its section, before the blank line
        {"Config", "wLog", "SIM",
         "; comentario inicial\r\n[Config]\r\nWDEMO = SIM \r\n# outro comentario\r\nnumero=42\r\nnegativo=-7\r\n"
         "texto=12abc\r\nreal=3,25\r\nvazio=\r\nwLog=SIM\r\n\r\n[Impressora]\r\nwPorta=COM1\r\nnumero=99\r\n"},
        // a new section goes at the end
        {"TkoRestClient", "FClient_SecureProtocols", "TLS12",
         (original + "\r\n[TkoRestClient]\r\n"
                     "FClient_SecureProtocols=TLS12\r\n")},
    };
    for (const auto& c : casos) {
        pasta.Escrever("a.ini", original);
        TkoIni ini(pasta.Arquivo("a.ini"));
        ini.GravarString(c.Secao, c.Chave, c.Valor);
        EXPECT_EQ(pasta.Ler("a.ini"), c.Esperado) << c.Chave;
        // A fresh TkoIni rereads the file, so the value is checked as stored.
        EXPECT_EQ(TkoIni(pasta.Arquivo("a.ini")).LerString(c.Secao, c.Chave, ""), c.Valor);
    }
}

TEST(TkoIni, MarcaDeOrdemDeBytesFicaNoInicioAoGravar)
{
    teste::TPastaTemporaria pasta;
    // The file starts with a UTF-8 byte order mark. The section still matches, and the mark must
    // stay first in the rewritten file.
    pasta.Escrever("a.ini", "\xEF\xBB\xBF[Impressora]\r\nwPorta=COM1\r\n");
    TkoIni ini(pasta.Arquivo("a.ini"));
    ini.GravarString("impressora", "wPorta", "COM2");
    EXPECT_EQ(pasta.Ler("a.ini"), "\xEF\xBB\xBF[Impressora]\r\nwPorta=COM2\r\n");
}

TEST(TkoIni, GravarEmArquivoNovoComecaPelaSecao)
{
    teste::TPastaTemporaria pasta;
    TkoIni ini(pasta.Arquivo("novo.ini"));
    ini.GravarInteiro("Impressora", "wColunasFonteNormal", 42);
    EXPECT_EQ(pasta.Ler("novo.ini"), "[Impressora]\r\nwColunasFonteNormal=42\r\n");
}

// Settings read where they are needed: what the file says, or the default, never an error.
TEST(TkoConfig, ArquivoAusenteCorrompidoOuComValoresRuinsLePadroes)
{
    struct Caso
    {
        const char* Nome;
        const char* Conteudo; // nullptr: no file
        bool Demo;
        int Colunas;
        const char* Impressao;
    };
    // Defaults: wDemo false, 48 columns, "koiA4". Lower-case "sim" still reads as false, so only
    // "SIM" turns demonstration on. A leading byte order mark does not hide the first section.
    const Caso casos[] = {
        {"sem arquivo", nullptr, false, 48, "koiA4"},
        {"vazio", "", false, 48, "koiA4"},
        {"lixo binario", "\x7f\x45\x4c\x46\x02\x01\x01\xff\xfe[\x01=\n\n\x80[config\nwDemo", false, 48, "koiA4"},
        {"sim minusculo", "[config]\r\nwDemo=sim\r\n", false, 48, "koiA4"},
        {"colunas nao numericas", "[Impressora]\nwColunasFonteNormal=quarenta\n", false, 48, "koiA4"},
        {"marca de ordem de bytes", "\xEF\xBB\xBF[config]\r\nwDemo=SIM\r\n", true, 48, "koiA4"},
        {"valores validos", "[CONFIG]\nwdemo=SIM\n[impressora]\nwColunasFonteNormal=32\nwImpressao=koiBobina\n", true,
         32, "koiBobina"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        teste::TPastaTemporaria pasta;
        if (c.Conteudo != nullptr) {
            pasta.Escrever("config.ini", c.Conteudo);
        }
        EXPECT_EQ(LerConfigSim(config::wDemo), c.Demo);
        EXPECT_EQ(LerConfigInteiro(config::wColunasFonteNormal), c.Colunas);
        EXPECT_EQ(LerConfig(config::wImpressao), c.Impressao);
        EXPECT_EQ(LerConfigInteiro(config::wLinhasEntreCupons), 0);
        EXPECT_EQ(LerConfig(config::FClient_SecureProtocols), "[null]");
        // Reading settings must never create config.ini, even when every value is a default.
        EXPECT_EQ(std::filesystem::exists(pasta.Arquivo("config.ini")), c.Conteudo != nullptr) << "a leitura gravou";
    }
}

TEST(TkoConfig, ConfigIniQueEUmaPastaLePadroes)
{
    teste::TPastaTemporaria pasta;
    // A directory named config.ini also yields the defaults instead of an error.
    std::filesystem::create_directory(pasta.Arquivo("config.ini"));
    EXPECT_FALSE(LerConfigSim(config::wDemo));
    EXPECT_EQ(LerConfigInteiro(config::wColunasFonteNormal), 48);
}

} // namespace
} // namespace tecoro
