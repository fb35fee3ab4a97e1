/*
 * Checks the PIX helpers against fixed tables of cases. The cases cover folding accents to the
 * printer's code page, telling the type of a key, checking TxId and EndToEndId, strict and
 * tolerant reading of amounts counted in ten-thousandths, reading and writing dates with the zone
 * kept apart, CRC16, and a JSON reader held equal to TJson::parse. Each table-driven loop streams
 * its input into the failure message, so a failing row names itself.
 */
#include "pix/TPixExcecoes.h"
#include "pix/TPixUtil.h"

#include <gtest/gtest.h>

#include <limits>

namespace tecoro {
namespace {

struct TCasoTexto
{
    const char* entrada;
    const char* esperado;
};

TEST(RemoverAcentos, DobraPelaTabelaDoCodePage)
{
    // Each character maps to zero, one or two output characters: 'ß' becomes 'ss', '×' becomes 'x'
    // and 'Ø' becomes '0'. A combining accent after its base letter is dropped, so 'a' followed by
    // U+0303 reads as 'a'. Tab turns into a blank while CR and LF stay. Each invalid UTF-8 byte
    // gives one '?', as does each code point outside the code page.
    const TCasoTexto casos[] = {
        {"Padaria São João Ltda", "Padaria Sao Joao Ltda"},
        {"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ", "AAAAAAACEEEEIIII"},
        {"ÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß", "DNOOOOOx0UUUUYbss"},
        {"Sa\u0303o Jose\u0301 Grossstra\u00DFe", "Sao Jose Grossstrasse"}, // decomposed accents, "ß"
        {"àáâãäåæçèéêëìíîï", "aaaaaaaceeeeiiii"},
        {"ðñòóôõö÷øùúûüýþÿ", "onooooo/0uuuuyby"},
        {"5€ ¡x", "5   x"},             // in the code page but below 0xC0 and not printable: blank
        {"中文 ok", "?? ok"},           // outside the code page
        {"a\tb\r\nc\x01", "a b\r\nc "}, // only 8, 10, 13 and printable ASCII survive
        {"\xff\xfe", "??"},             // broken UTF-8
    };
    for (const auto& c : casos) {
        EXPECT_EQ(RemoverAcentos(c.entrada), c.esperado) << c.entrada;
    }
}

struct TCasoChave
{
    const char* chave;
    TPIXTipoChave tipo;
};

TEST(IdentificarTipoChave, ReconheceCadaTipo)
{
    // Each CPF and CNPJ row is followed by one that differs only in the last check digit, so the
    // digits are verified, not just counted. A phone key is '+55' and eleven digits. A random key
    // is a UUID with hyphens at positions 8, 13, 18 and 23, accepted after blanks around it are
    // trimmed.
    const TCasoChave casos[] = {
        {"12345678909", TPIXTipoChave::tchCPF},
        {"12345678900", TPIXTipoChave::tchNenhuma}, // wrong check digits
        {"12345678000195", TPIXTipoChave::tchCNPJ},
        {"12345678000196", TPIXTipoChave::tchNenhuma},
        {"12ABC34501DE35", TPIXTipoChave::tchCNPJ}, // alphanumeric CNPJ
        {"12ABC34501DE36", TPIXTipoChave::tchNenhuma},
        {"12abc34501de35", TPIXTipoChave::tchNenhuma}, // letters must be upper case
        {"1234567890", TPIXTipoChave::tchNenhuma},
        {"+5511987654321", TPIXTipoChave::tchCelular},
        {"+551198765432", TPIXTipoChave::tchNenhuma},
        {"+55119876543a1", TPIXTipoChave::tchNenhuma},
        {"fulano.tal@example.com.br", TPIXTipoChave::tchEmail},
        {"fulano@", TPIXTipoChave::tchNenhuma},
        {"a@b@c.com", TPIXTipoChave::tchNenhuma},
        {"123e4567-e89b-12d3-a456-426614174000", TPIXTipoChave::tchAleatoria},
        {"  123e4567-e89b-12d3-a456-426614174000 ", TPIXTipoChave::tchAleatoria},
        {"123e4567-e89b-12d3-a456_426614174000", TPIXTipoChave::tchNenhuma},
        {"123e4567-e89b-12d3-a456-42661417400!", TPIXTipoChave::tchNenhuma},
        {"", TPIXTipoChave::tchNenhuma},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(IdentificarTipoChave(c.chave), c.tipo) << c.chave;
    }
}

TEST(ConferirTxId, MensagensDeTamanhoECaracteres)
{
    // The bounds come from the arguments, 35 and 26 here. Blanks around the TxId are trimmed
    // before counting, and a '-' fails as a character, not by length. An empty EndToEndId passes;
    // any other must be exactly 32 alphanumerics, and the 31-character one and the one ending in
    // '-' get the same message.
    const std::string ok26(26, 'a');
    EXPECT_EQ(ConferirTxId(ok26, 35, 26), "");
    EXPECT_EQ(ConferirTxId(" " + ok26 + " ", 35, 26), "");
    EXPECT_EQ(ConferirTxId(std::string(20, 'a'), 35, 26), "Chave TxId inferior a 26 Caracteres");
    EXPECT_EQ(ConferirTxId(std::string(36, 'a'), 35, 26), "Chave TxId excede 35 Caracteres");
    EXPECT_EQ(ConferirTxId(std::string(25, 'a') + "-", 35, 26), "Caracteres inválidos no TxId");
    EXPECT_EQ(ConferirEndToEndId(""), "");
    EXPECT_EQ(ConferirEndToEndId("E1234567820200909122120200808008"), "");
    EXPECT_EQ(ConferirEndToEndId("E123456782020090912212020080800"),
              "EndToEndIdentification deve ser 32 caracteres alfanuméricos");
    EXPECT_EQ(ConferirEndToEndId("E123456782020090912212020080800-"),
              "EndToEndIdentification deve ser 32 caracteres alfanuméricos");
}

struct TCasoValor
{
    const char* texto;
    std::int64_t decimosMilesimos;
};

TEST(ValorPIX, LeitorEstritoELeitorTolerante)
{
    // Amounts are counted in ten-thousandths: '25.50' is 25.50 × 10000 = 255000. A fifth decimal
    // is rounded, so '0.00005' gives 1. Blanks around the text are ignored, and the empty text
    // reads as 0.
    const TCasoValor estritos[] = {{"25.50", 255000}, {"1234", 12340000}, {"-1.5", -15000},
                                   {"0.00005", 1},    {" 7.1 ", 71000},   {"", 0}};
    for (const auto& c : estritos) {
        EXPECT_EQ(LerValorPIX(c.texto).DecimosMilesimos(), c.decimosMilesimos) << c.texto;
    }
    // The largest amount that fits, and beyond it (15 or more whole digits) a reading error, never a wrap.
    EXPECT_EQ(LerValorPIX("922337203685477.5807").DecimosMilesimos(), std::numeric_limits<std::int64_t>::max());
    // The negative limit is minus the maximum, not the minimum of int64, so both signs share one
    // range.
    EXPECT_EQ(LerValorPIX("-922337203685477.5807").DecimosMilesimos(), -std::numeric_limits<std::int64_t>::max());
    // On overflow the strict reader throws, while the tolerant reader gives 0 for the same text.
    for (const char* grande : {"922337203685477.5808", "999999999999999", "999999999999999.99", "-999999999999999.99",
                               "1000000000000000", "99999999999999999999"}) {
        EXPECT_THROW(LerValorPIX(grande), EPixException) << grande;
        EXPECT_EQ(LerValorPIXTolerante(grande).DecimosMilesimos(), 0) << grande;
    }
    // Strict reading takes only a single '.' as the decimal mark, needs at least one digit and
    // accepts no exponent.
    for (const char* ruim : {"25,50", "1.234.5", "abc", "1e3", "-", "."}) {
        EXPECT_THROW(LerValorPIX(ruim), EPixException) << ruim;
    }
    // The tolerant reader takes the last '.' or ',' as the decimal mark and drops earlier
    // separators. So '1.234,56' and '1,234.56' both read 1234.56, and '1.2.3' reads 12.3, which is
    // 123000. Text with no digits reads as 0.
    const TCasoValor tolerantes[] = {
        {"1.234,56", 12345600}, {"1,234.56", 12345600}, {"0,5", 5000}, {"12", 120000}, {"abc", 0}, {"1.2.3", 123000}};
    for (const auto& c : tolerantes) {
        EXPECT_EQ(LerValorPIXTolerante(c.texto).DecimosMilesimos(), c.decimosMilesimos) << c.texto;
    }
    // Output has two decimals after a '.', a leading '-' for negatives and no thousands separator.
    EXPECT_EQ(FormatarValorPIX(TkoMoeda::DeDecimosMilesimos(-15000)), "-1.50");
    EXPECT_EQ(FormatarValorPIX(TkoMoeda::DeDecimosMilesimos(255000)), "25.50");
    EXPECT_EQ(FormatarValorPIX(TkoMoeda::DeReais(1234)), "1234.00");
}

struct TCasoDataHora
{
    const char* texto;
    int hora, minuto, segundo, ms, offset;
};

TEST(DataHoraPIX, LeHorarioComZonaSemConverter)
{
    // The offset comes back in minutes with the zone's sign inverted: '-03:00' gives 180 and
    // '+01:30' gives -90. 'Z' or 'z' gives 0, and no zone gives -1. The hour is kept as written,
    // not converted. Fractions become milliseconds from their first three digits: '.5' is 500,
    // '.04' is 40 and '.12345' is 123.
    const TCasoDataHora casos[] = {
        {"2023-05-10T14:03:27.5-03:00", 14, 3, 27, 500, 180},
        {"2023-05-10T17:03:27Z", 17, 3, 27, 0, 0},
        {"2023-05-10T17:03:27.12345z", 17, 3, 27, 123, 0},
        {"2023-05-10T17:03:27.04+01:30", 17, 3, 27, 40, -90},
        {"2023-05-10T17:03:27", 17, 3, 27, 0, -1},
        {"2023-05-10Txx:03:27Z", 0, 3, 27, 0, 0},
    };
    for (const auto& c : casos) {
        // Starting at 99 makes each row prove that the reader writes the offset.
        int offset = 99;
        const TDataHora d = LerDataHoraPIX(c.texto, offset);
        EXPECT_EQ(d, TDataHora::Criar(2023, 5, 10, c.hora, c.minuto, c.segundo, c.ms)) << c.texto;
        EXPECT_EQ(offset, c.offset) << c.texto;
    }
    int offset = 0;
    EXPECT_TRUE(LerDataHoraPIX("", offset).Zero());
    for (const char* ruim : {"20x3-05-10T10:00:00Z", "2023-13-10T10:00:00Z", "2023-05", "2023-05-10T25:00:00Z"}) {
        EXPECT_THROW(LerDataHoraPIX(ruim, offset), EPixException) << ruim;
    }
}

TEST(DataHoraPIX, EscreveZonaPeloOffset)
{
    // Writing maps the offset back: 0 to 'Z', 180 to '-03:00', -330 to '+05:30' and -1 to no zone.
    // Milliseconds are written with three digits.
    const TDataHora d = TDataHora::Criar(2023, 5, 10, 14, 3, 27, 500);
    EXPECT_EQ(FormatarDataHoraPIX(d, 0), "2023-05-10T14:03:27.500Z");
    EXPECT_EQ(FormatarDataHoraPIX(d, 180), "2023-05-10T14:03:27.500-03:00");
    EXPECT_EQ(FormatarDataHoraPIX(d, -330), "2023-05-10T14:03:27.500+05:30");
    EXPECT_EQ(FormatarDataHoraPIX(d, -1), "2023-05-10T14:03:27.500");
}

TEST(CRC16, ValorDeReferencia)
{
    EXPECT_EQ(CalcularCRC16("123456789"), 0x29B1);
    EXPECT_EQ(CalcularCRC16(""), 0xFFFF);
}

} // namespace
} // namespace tecoro

#include "pix/TPixJson.h"

namespace tecoro {
namespace {

TEST(LerJson, IgualAoLeitorDaBiblioteca)
{
    // The rows cover a repeated key, escapes, a number above the int64 range, -0, and a top-level
    // array and string. The writer's output is compared too, so both readers must also agree on
    // what gets written back.
    const char* const textos[] = {
        R"({"a":1,"b":-2,"c":"ç\u00e7","d":[true,false,null,{"e":[]}],"f":{},"a":3})",
        R"( {"x":1.5e3,"y":"\"aspas\"","z":18446744073709551615,"w":-0} )",
        R"([1,2,"três"])",
        R"("texto")",
    };
    for (const char* t : textos) {
        EXPECT_EQ(LerJson(t), TJson::parse(t)) << t;
        EXPECT_EQ(EscreverJson(LerJson(t)), EscreverJson(TJson::parse(t))) << t;
    }
    // A leading zero, a trailing comma, a missing comma and two malformed UTF-8 strings must each
    // raise EPixException.
    for (const char* ruim : {R"({"a":01})", R"({"a":1,})", "[1 2]", "{\"a\":\"\xff\"}", "{\"a\":\"\xed\xa0\x80\"}"}) {
        EXPECT_THROW(LerJson(ruim), EPixException) << ruim;
    }
    // Text made only of blanks reads as an empty object instead of failing.
    EXPECT_EQ(LerJson(" "), TJson::object());
    std::string fundo(5000, '[');
    fundo += std::string(5000, ']');
    EXPECT_EQ(LerJson(fundo), TJson::parse(fundo)); // deep nesting is left to the library's reader
}

} // namespace
} // namespace tecoro
