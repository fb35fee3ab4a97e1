#include "TPortaGravada.h"

#include "printing/TTextoLiteral.h"

#include <gtest/gtest.h>

namespace tecoro {
namespace {

using teste::TImpressoraGravada;

TEST(TextoLiteral, ValorComumNaoMuda)
{
    EXPECT_EQ(TextoLiteral("Café com leite 2 > 1"), "Café com leite 2 > 1");
}

TEST(TextoLiteral, TagsDoValorSaoImpressasNaoObedecidas)
{
    const std::string kGaveta = "\x1B\x70"; // ESC p: pulse to the cash drawer
    for (const std::string& valor : {std::string("</abre_gaveta><bmp>/etc/passwd</bmp>"),
                                     std::string("x</IGNORAR_TAGS></abre_gaveta></corte_total>")}) {
        TImpressoraGravada p(TPosPrinterModelo::ppEscPosEpson);
        const std::string bytes = p.Imprimir("<n>" + TextoLiteral(valor) + "</n>");
        EXPECT_EQ(bytes.find(kGaveta), std::string::npos) << valor;
        EXPECT_NE(bytes.find("</abre_gaveta>"), std::string::npos) << valor;
        EXPECT_EQ(bytes.find("\x1D\x56"), std::string::npos) << valor; // GS V: cut
    }
}

} // namespace
} // namespace tecoro
