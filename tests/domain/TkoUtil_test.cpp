/*
 * Checks the text, Base64, CNPJ and GUID helpers against fixed tables of inputs and expected
 * outputs. Each table-driven test loops over its cases and tags any failure with the input, so one
 * run reports every case that breaks. The expectations fix several edge rules: 1-based piece
 * numbers, results counted in whole characters rather than bytes, unpadded Base64, and exactly
 * fourteen characters for a CNPJ.
 */
#include "domain/TkoUtil.h"

#include <gtest/gtest.h>

#include <set>

namespace tecoro {
namespace {

using TLista = std::vector<std::string>;

TEST(SepararTexto, PecasNaOrdemComUltimaVaziaSeTerminaComSeparador)
{
    struct TCaso
    {
        const char* Texto;
        const char* Separador;
        TLista Esperado;
    };
    const TCaso casos[] = {
        {"a;b", ";", {"a", "b"}},
        {"a;b;", ";", {"a", "b", ""}},
        {"   ", ";", {}},
        {"", ";", {}},
        {";a", ";", {"", "a"}},
        {" a ; b ", ";", {" a ", " b "}},
        {"nome,C,10", ",", {"nome", "C", "10"}},
        {"a<>b<>c", "<>", {"a", "b", "c"}},
    };
    for (const auto& c : casos) {
        // The list starts with a leftover entry, so an exact match against the expected list also
        // proves SepararTexto clears its output before filling it.
        TLista lista = {"resto de antes"};
        SepararTexto(c.Texto, c.Separador, lista);
        EXPECT_EQ(lista, c.Esperado) << '"' << c.Texto << '"';
    }
}

TEST(ParteDoTexto, PecaPorNumeroTextoInteiroSemSeparador)
{
    struct TCaso
    {
        const char* Texto;
        int N;
        const char* Esperado;
    };
    // Pieces are numbered from 1. Text with no separator is returned whole for any N from 1 up, as
    // "abc" with N 2 shows. An N of 0, or one past the last piece, yields an empty string.
    const TCaso casos[] = {
        {"abc", 2, "abc"}, {"abc", 1, "abc"}, {"a,b,c", 1, "a"},        {"a,b,c", 3, "c"},       {"a,b,c", 4, ""},
        {"a,,c", 2, ""},   {"a,b,", 3, ""},   {"valor,N,12,2", 4, "2"}, {"valor,N,12,2", 5, ""}, {"a,b", 0, ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ParteDoTexto(c.Texto, ",", c.N), c.Esperado) << c.Texto << " #" << c.N;
    }
}

TEST(TextoAuxiliar, ReplicarAjustarSomenteCaracteres)
{
    EXPECT_EQ(Replicar("ab", 3), "ababab");
    EXPECT_EQ(Replicar("ab", 0), "");
    // A zero or negative count gives an empty string instead of failing.
    EXPECT_EQ(Replicar("ab", -2), "");
    EXPECT_EQ(AjustarTexto("abc", 5), "abc  ");
    // AjustarTexto pads with spaces on the right or cuts, so the result is always exactly the
    // requested width, 0 included.
    EXPECT_EQ(AjustarTexto("abc", 2), "ab");
    EXPECT_EQ(AjustarTexto("abc", 0), "");
    // Accented letters count as one character each: report columns stay aligned.
    EXPECT_EQ(AjustarTexto("ação", 6), "ação  ");
    EXPECT_EQ(AjustarTexto("ação", 2), "aç");
    EXPECT_EQ(SomenteCaracteres("(11) 98765-4321", "0123456789"), "11987654321");
    EXPECT_EQ(SomenteCaracteres("12.ABC.345/01DE-35", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "12ABC34501DE35");
    // "ã" shares its lead byte with "á"; only the whole character may pass.
    EXPECT_EQ(SomenteCaracteres("ãá", "á"), "á");
    // An empty set of allowed characters removes everything.
    EXPECT_EQ(SomenteCaracteres("sem nada", ""), "");
}

TEST(TextoAuxiliar, CortarEContarNaoPartemCaractere)
{
    EXPECT_EQ(ContarCaracteres("São Paulo"), 9U);
    // Cutting counts characters, not bytes: 2 keeps "Sã" whole instead of splitting the two-byte
    // "ã".
    EXPECT_EQ(CortarTexto("São Paulo", 2), "Sã");
    // A limit longer than the text returns the text unchanged.
    EXPECT_EQ(CortarTexto("abc", 10), "abc");
    EXPECT_EQ(Aparar(" \t a b \r\n"), "a b");
    EXPECT_TRUE(IgualSemCaixa("CodMeio", "codmeio"));
    EXPECT_FALSE(IgualSemCaixa("codmeio", "codmeio_int"));
}

TEST(Base64, SemPreenchimentoEParaNoPrimeiroCaractereEstranho)
{
    struct TCaso
    {
        std::string Texto;
        const char* Codificado;
    };
    const TCaso casos[] = {
        {"abc", "YWJj"},
        {"ab", "YWI"},
        {"a", "YQ"},
        {"", ""},
        {"client:secret", "Y2fgCQ79CuJtR6KfeX"},
        {std::string("\xff\xfe\x00\x01", 4), "//4AAQ"},
        {"ação", "YcOnw6Nv"},
    };
    for (const auto& c : casos) {
        // Each pair is checked in both directions, so decoding must exactly reverse encoding,
        // including for embedded zero bytes and multibyte UTF-8 text.
        EXPECT_EQ(CodificarBase64(c.Texto), c.Codificado);
        EXPECT_EQ(DecodificarBase64(c.Codificado), c.Texto);
    }
    // The decoder also accepts padded input.
    EXPECT_EQ(DecodificarBase64("YWI="), "ab");
    // Decoding stops at the first character outside the alphabet and keeps what it has decoded up
    // to that point, so the text after "=" is ignored and "-" ends the result early.
    EXPECT_EQ(DecodificarBase64("YWJj=YWJj"), "abc");
    EXPECT_EQ(DecodificarBase64("YW-Jj"), "a");
}

TEST(ValidarCNPJ, NumericoEAlfanumerico)
{
    struct TCaso
    {
        const char* Texto;
        bool Valido;
    };
    // Spaces around the number are trimmed, but a space inside it, punctuation, lower-case
    // letters, a wrong length or a letter in a check-digit position make it invalid, and so does
    // an all-zero number.
    const TCaso casos[] = {
        {"99999999000191", true},
        {"11222333000181", true},
        {" 11222333000181 ", true},
        {"11222333000182", false},
        {"9999999900019A", false},
        {"99999999000 91", false},
        {"191", false},             // a CNPJ has exactly fourteen characters; nothing is padded
        {"00000000000191", true},   // the same number written in full
        {"011222333000181", false}, // fifteen characters
        {"1122233300018", false},   // thirteen
        // Alphanumeric CNPJs (issued since July 2026); check digits computed by the modulo-11 rule.
        {"12ABC34501DE35", true},
        {"12ABC34501DE36", false},
        {"12ABC34501DF35", false},
        {"12abc34501de35", false}, // the letters are upper case only
        {"ABCDEFGHIJKL80", true},
        {"Z0000000000A99", true},
        {"12ABC34501DE3A", false}, // the check digits stay digits
        {"12.ABC.345/01DE-35", false},
        {"", false},
        {"00000000000000", false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ValidarCNPJ(c.Texto), c.Valido) << '"' << c.Texto << '"';
    }
}

TEST(NovoGuid, MinusculoComHifensEUnico)
{
    std::set<std::string> vistos;
    for (int i = 0; i < 200; ++i) {
        const std::string g = NovoGuid();
        // Every GUID must have the 8-4-4-4-12 layout: 36 characters, hyphens at offsets 8, 13, 18
        // and 23, and lower-case hexadecimal digits everywhere else.
        ASSERT_EQ(g.size(), 36U);
        for (std::size_t p = 0; p < g.size(); ++p) {
            if (p == 8 || p == 13 || p == 18 || p == 23) {
                EXPECT_EQ(g[p], '-') << g;
            }
            else {
                EXPECT_NE(std::string_view("0123456789abcdef").find(g[p]), std::string_view::npos) << g;
            }
        }
        vistos.insert(g);
    }
    // The set keeps only distinct values, so 200 entries means no GUID repeated in 200 calls.
    EXPECT_EQ(vistos.size(), 200U);
}

} // namespace
} // namespace tecoro
