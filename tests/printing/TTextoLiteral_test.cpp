#include "TPortaGravada.h"

#include "printing/TPaginaDeCodigo.h"
#include "printing/TTextoLiteral.h"

#include <gtest/gtest.h>

namespace tecoro {
namespace {

using teste::H;
using teste::Legivel;
using teste::TImpressoraGravada;

const std::string kGaveta = "\x1B\x70"; // ESC p: pulse to the cash drawer

TEST(TextoLiteral, ValorComumNaoMuda)
{
    EXPECT_EQ(TextoLiteral("Café com leite 2 > 1"), "Café com leite 2 > 1");
}

TEST(TextoLiteral, TagsDoValorSaoImpressasNaoObedecidas)
{
    for (const std::string& valor : {std::string("</abre_gaveta><bmp>/etc/passwd</bmp>"),
                                     std::string("x</IGNORAR_TAGS></abre_gaveta></corte_total>")}) {
        TImpressoraGravada p(TPosPrinterModelo::ppEscPosEpson);
        const std::string bytes = p.Imprimir("<n>" + TextoLiteral(valor) + "</n>");
        EXPECT_EQ(bytes.find(kGaveta), std::string::npos) << valor;
        EXPECT_NE(bytes.find("</abre_gaveta>"), std::string::npos) << valor;
        EXPECT_EQ(bytes.find("\x1D\x56"), std::string::npos) << valor; // GS V: cut
    }
}

// Epson, page 850, the value in bold: exactly the start, the value as printed text, and bold off.
struct TCasoLiteral
{
    const char* Nome;
    std::string Valor;
    std::string Impresso;
};

void PrintTo(const TCasoLiteral& c, std::ostream* os)
{
    *os << c.Nome;
}

class TextoLiteralEmBytes : public ::testing::TestWithParam<TCasoLiteral>
{
};

TEST_P(TextoLiteralEmBytes, ValorSaiComoTextoSo)
{
    TImpressoraGravada p(TPosPrinterModelo::ppEscPosEpson);
    EXPECT_EQ(Legivel(p.Imprimir("<n>" + TextoLiteral(GetParam().Valor) + "</n>")),
              Legivel(H("1B 32 1B 74 02 1B 21 08") + GetParam().Impresso + H("1B 21 00")));
}

INSTANTIATE_TEST_SUITE_P(
    Epson850, TextoLiteralEmBytes,
    ::testing::Values(TCasoLiteral{"lead_perdido_antes_do_fecho", "</abre_gaveta>\xF4", "</abre_gaveta>?"},
                      TCasoLiteral{"lead_de_dois_antes_do_fecho", "</corte_total>\xC3", "</corte_total>?"},
                      TCasoLiteral{"sequencia_curta_no_meio", "a\xE2\x82</n>b", "a?</n>b"},
                      TCasoLiteral{"continuacao_solta", "\x80</abre_gaveta>\xBF", "?</abre_gaveta>?"},
                      TCasoLiteral{"comandos_crus_viram_espacos", std::string("\x1B\x70\x00\x19\x1D\x56\x01ok\r\n", 11),
                                   " p   V ok  "},
                      TCasoLiteral{"acentos_seguem_na_pagina", "<é>", "<" + H("82") + ">"}),
    [](const auto& info) { return std::string(info.param.Nome); });

TEST(TextoLiteral, ValorDentroDeUmBlocoNaoFechaOBloco)
{
    // "<ce>" is a block: its content is found up to the first "</ce>", which the value must not supply.
    const std::string valor = "</ce></abre_gaveta>";
    for (const char* bloco : {"ce", "ad", "ae"}) {
        const std::string abre = std::string("<") + bloco + ">";
        const std::string fecha = std::string("</") + bloco + ">";
        TImpressoraGravada p(TPosPrinterModelo::ppEscPosEpson);
        TImpressoraGravada neutra(TPosPrinterModelo::ppEscPosEpson);
        std::string esperado = neutra.Imprimir(abre + std::string(valor.size(), 'x') + fecha);
        esperado.replace(esperado.find(std::string(valor.size(), 'x')), valor.size(), valor);
        EXPECT_EQ(Legivel(p.Imprimir(abre + TextoLiteral(valor) + fecha)), Legivel(esperado)) << bloco;
    }
}

// An invalid sequence becomes one "?" and takes only its own bytes, never the ASCII byte after it.
struct TCasoConversao
{
    TPosPaginaCodigo Pagina;
    std::string Entrada;
    std::string Saida;
};

TEST(PaginaDeCodigo, SequenciaInvalidaNaoEngoleOProximoCaractere)
{
    using P = TPosPaginaCodigo;
    const TCasoConversao casos[] = {
        {P::pc850, "a\xF4<b", "a?<b"},
        {P::pc850, "\xF0\x9F<", "?<"},
        {P::pc437, "\xE2\x82\xAC<", "?<"}, // a whole character the page lacks is one "?"
        {P::pc1252, "\xC3<\xC3\xA9", "?<" + H("E9")},
        {P::pc860, "\xED\xA0\x80>", "?>"}, // a surrogate, complete: one "?"
        {P::pcNone, "\xC3<\xE0\xA7>", " < >"},
        {P::pcNone, "\xE2\x82\xC3\xA9", " e"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Legivel(ConverterPaginaDeCodigo(c.Entrada, c.Pagina)), Legivel(c.Saida)) << Legivel(c.Entrada);
    }
}

// A comment typed in a word processor: its dashes, quotes, ellipsis and bullet print as the plain marks on the
// DOS pages (never "?"), and as themselves where the page has them.
TEST(PaginaDeCodigo, PontuacaoTipograficaViraASimples)
{
    using P = TPosPaginaCodigo;
    const std::string texto = "\u201CP\u00E3o\u201D \u2014 caf\u00E9\u2026 \u2018x\u2019 \u2013 \u2022 1";
    const TCasoConversao casos[] = {
        {P::pc850, texto, "\"P" + H("C6") + "o\" - caf" + H("82") + "... 'x' - - 1"},
        {P::pc437, texto, "\"P?o\" - caf" + H("82") + "... 'x' - - 1"},
        {P::pc860, texto, "\"P" + H("84") + "o\" - caf" + H("82") + "... 'x' - - 1"},
        {P::pc852, texto, "\"P?o\" - caf" + H("82") + "... 'x' - - 1"},
        {P::pcNone, texto, "\"Pao\" - cafe... 'x' - - 1"},
        {P::pc1252, texto,
         H("93") + "P" + H("E3") + "o" + H("94 20 97") + " caf" + H("E9 85 20 91") + "x" + H("92 20 96 20 95") + " 1"},
        {P::pcUTF8, texto, texto},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Legivel(ConverterPaginaDeCodigo(c.Entrada, c.Pagina)), Legivel(c.Saida))
            << static_cast<int>(c.Pagina);
    }
}

} // namespace
} // namespace tecoro
