/*
 * Checks that TPosPrinter turns tag markup into exact ESC/POS bytes, or into plain text for
 * ppTexto, by printing through TImpressoraGravada, which records each write sent to its port.
 * Table-driven suites feed one template per row and compare the recorded bytes with the expected
 * ones, passing both sides through Legivel before comparing. Plain tests cover activation and
 * initialization, buffering and copies, error messages and the state left after them, and three
 * sources for the same image. They also cover QR setting limits and the tag registry. Two helpers
 * build a monochrome BMP and its Base64 text for the image test.
 */
#include "TPortaGravada.h"

#include "printing/TPosPrinter.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <functional>

namespace tecoro {
namespace {

using teste::H;
using teste::Legivel;
using teste::TImpressoraGravada;
using M = TPosPrinterModelo;

// Every Epson row that does not reset the printer expects output to begin with these bytes.
// "</zera>" instead puts 1B 40 in front of them, as in the first row.
const std::string kInicioEpson = H("1B 32 1B 74 02"); // default spacing, code page 850

// One table row: the model, the template handed to Imprimir, the bytes expected back, and an
// optional tweak applied to the printer first.
struct TCaso
{
    // Also becomes the test's name through the generator at the end of the instantiation, so each
    // must be unique and made of letters, digits and underscores.
    const char* Nome;
    M Modelo;
    std::string Modelo_; // template
    std::string Esperado;
    // Empty by default so most rows can leave it out; the test calls it only when it is set.
    std::function<void(TPosPrinter&)> Ajuste = {};
};

// gtest uses this to show a failing parameter, so only the row's name is printed instead of its
// raw bytes.
void PrintTo(const TCaso& c, std::ostream* os)
{
    *os << c.Nome;
}

class TagsEmBytes : public ::testing::TestWithParam<TCaso>
{
};

TEST_P(TagsEmBytes, ProduzOsBytesEsperados)
{
    const TCaso& c = GetParam();
    // A fresh recorder per row keeps settings and buffer state from one case out of the next.
    TImpressoraGravada p(c.Modelo);
    if (c.Ajuste) {
        // Runs before printing so fields such as LinhasEntreCupons or CortaPapel already apply to
        // this print.
        c.Ajuste(p.Impressora);
    }
    EXPECT_EQ(Legivel(p.Imprimir(c.Modelo_)), Legivel(c.Esperado));
}

// QR sequence for "ABC" with default settings. The store command's length 06 00 counts its three
// header bytes 31 50 30 plus the 3 data bytes; for the single "A" in qrcode_ajustes_por_tag it
// becomes 04 00.
const std::string kQrABC = H("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 08 1D 28 6B 03 00 31 45 30") +
                           H("1D 28 6B 06 00 31 50 30") + "ABC" + H("1D 28 6B 03 00 31 51 30");

// Epson rows assume 48 columns in normal font: "Tecoro!" (7) right-aligned gets 41 spaces, centred
// "abc" gets 22 left and 23 right, expanded halves to 24 and condensed widens to 64. In the
// QR-settings row, qrcode_largura 40 is capped to 16, emitted as 10.
INSTANTIATE_TEST_SUITE_P(
    Epson, TagsEmBytes,
    ::testing::Values(
        TCaso{"titulo_com_fn_cancela_tamanhos", M::ppEscPosEpson, "</zera></ce><a><e></fn>PIX</e></a>",
              H("1B 40 1B 32 1B 74 02 1B 61 01 1B 21 10 1B 21 30 1B 21 00") + "PIX" + H("1B 21 00 1B 21 00")},
        TCaso{"linha_dupla_normal", M::ppEscPosEpson, "</ce></linha_dupla>",
              kInicioEpson + H("1B 61 01") + std::string(48, '=')},
        TCaso{"linha_dupla_expandida", M::ppEscPosEpson, "<e></linha_dupla>",
              kInicioEpson + H("1B 21 20") + std::string(24, '=')},
        TCaso{"linha_simples_condensada", M::ppEscPosEpson, "<c><n></linha_simples>",
              kInicioEpson + H("1B 21 01 1B 21 09") + std::string(64, '-')},
        TCaso{"bloco_direita", M::ppEscPosEpson, "<ad>Tecoro!</ad>", kInicioEpson + std::string(41, ' ') + "Tecoro!"},
        TCaso{"bloco_esquerda_cortado", M::ppEscPosEpson, "<ae>" + std::string(60, 'x') + "</ae>",
              kInicioEpson + std::string(48, 'x')},
        TCaso{"bloco_centro", M::ppEscPosEpson, "<ce>abc</ce>",
              kInicioEpson + std::string(22, ' ') + "abc" + std::string(23, ' ')},
        TCaso{"bloco_conta_bytes_de_comandos_internos", M::ppEscPosEpson, "<ad><n>ab</n></ad>",
              kInicioEpson + std::string(40, ' ') + H("1B 21 08") + "ab" + H("1B 21 00")},
        TCaso{"bloco_centro_sem_fechamento_some", M::ppEscPosEpson, "<ce>sem fim", kInicioEpson + "sem fim"},
        TCaso{"tag_desconhecida_fica_em_minusculas", M::ppEscPosEpson, "a<b<XYZ> 1 < 2",
              kInicioEpson + "a<b<xyz> 1 < 2"},
        TCaso{"italico_nao_suportado", M::ppEscPosEpson, "<i>x</i><n>", kInicioEpson + "x" + H("1B 21 08")},
        TCaso{"invertido_entra_no_comando_de_fonte", M::ppEscPosEpson, "<in><n>x</in>",
              kInicioEpson + H("1D 42 01 1B 21 08 1D 42 01") + "x" + H("1D 42 00")},
        TCaso{"corte_parcial_sem_linhas", M::ppEscPosEpson, "</corte_parcial>", kInicioEpson + H("1D 56 01")},
        TCaso{"corte_parcial_com_3_linhas", M::ppEscPosEpson, "</corte_parcial>",
              kInicioEpson + H("20 0A 20 0A 20 0A 1D 56 01"), [](TPosPrinter& p) { p.LinhasEntreCupons = 3; }},
        TCaso{"corte_sem_cortar_papel", M::ppEscPosEpson, "</corte_total>", kInicioEpson + H("20 0A"),
              [](TPosPrinter& p) {
                  // One line between coupons gives the single "20 0A" feed. With CortaPapel off,
                  // no GS V cut command follows it.
                  p.LinhasEntreCupons = 1;
                  p.CortaPapel = false;
              }},
        TCaso{"corte_segue_tipo_de_corte", M::ppEscPosEpson, "</corte>", kInicioEpson + H("1D 56 01"),
              [](TPosPrinter& p) { p.TipoCorte = TPosTipoCorte::ctParcial; }},
        TCaso{"qrcode", M::ppEscPosEpson, "<qrcode>ABC</qrcode>", kInicioEpson + kQrABC},
        // The text around goes to code page 850; the QR data keeps its UTF-8 bytes, which its CRC covers.
        TCaso{"qrcode_guarda_utf8_e_texto_vai_para_a_pagina", M::ppEscPosEpson, "Pão<QRCODE>Jí</qrcode>ã",
              kInicioEpson + H("50 C6 6F") +
                  H("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 08 1D 28 6B 03 00 31 45 30") +
                  H("1D 28 6B 06 00 31 50 30 4A C3 AD 1D 28 6B 03 00 31 51 30 C6")},
        TCaso{"qrcode_ajustes_por_tag", M::ppEscPosEpson,
              "<qrcode_error>0</qrcode_error><qrcode_largura>40</qrcode_largura><qrcode_tipo>x</qrcode_tipo>"
              "<qrcode>A</qrcode>",
              kInicioEpson + H("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 10 1D 28 6B 03 00 31 45 30") +
                  H("1D 28 6B 04 00 31 50 30 41 1D 28 6B 03 00 31 51 30")},
        TCaso{"gavetas", M::ppEscPosEpson, "</abre_gaveta><abre_gaveta>2</abre_gaveta><abre_gaveta>x</abre_gaveta>",
              kInicioEpson + H("1B 70 00 32 C8 1B 70 01 32 C8 1B 70 00 32 C8")},
        TCaso{"beep_lf_cr", M::ppEscPosEpson, "</beep></lf></cr>",
              kInicioEpson + H("1B 28 41 05 00 61 64 01 32 32 20 0A 0D")},
        TCaso{"logo_padrao", M::ppEscPosEpson, "</logo>", kInicioEpson + H("1D 28 4C 06 00 30 45 20 20 01 01")},
        TCaso{"logo_por_numero", M::ppEscPosEpson,
              "<logo_kc1>53</logo_kc1><logo_kc2>0</logo_kc2><logo_fatorx>2</logo_fatorx></logo>",
              kInicioEpson + H("1C 70 05 01")},
        TCaso{"logo_ignorado", M::ppEscPosEpson, "<logo_imprimir>0</logo_imprimir></logo>x", kInicioEpson + "x"},
        TCaso{"modo_pagina", M::ppEscPosEpson,
              "<mp><mp_direcao>1</mp_direcao><mp_largura>400</mp_largura><mp_altura>300</mp_altura>"
              "</mp_configurar><mp_pos>10,20</mp_pos>X</mp>",
              kInicioEpson + H("1B 4C 1B 54 03 1B 32 1B 57 00 00 00 00 90 01 2C 01 1B 24 0A 00 1D 24 14 00") + "X" +
                  H("1B 0C 1B 53")},
        TCaso{"ean13_completa_com_zeros", M::ppEscPosEpson, "<ean13>78-9123</ean13>",
              kInicioEpson + H("1D 77 02 1D 68 32 1D 48 00 1D 6B 43 0C") + "000000789123"},
        TCaso{"barras_configuradas_por_tags", M::ppEscPosEpson,
              "<barra_mostrar>1</barra_mostrar><barra_altura>80</barra_altura><barra_largura>9</barra_largura>"
              "<upca>12345678901234</upca>",
              kInicioEpson + H("1D 77 04 1D 68 50 1D 48 02 1D 6B 41 0B") + "12345678901"},
        TCaso{"code128c_empacota_pares", M::ppEscPosEpson, "<code128c>12345</code128c>",
              kInicioEpson + H("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 05 7B 43 01 17 2D")},
        TCaso{"code128_recebe_subconjunto_b", M::ppEscPosEpson, "<code128>ab</code128>",
              kInicioEpson + H("1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04") + "{Bab"},
        TCaso{"inter_par_e_std_como_texto", M::ppEscPosEpson, "<inter>123</inter><std>1a2</std>",
              kInicioEpson + H("1D 77 02 1D 68 32 1D 48 00 1D 6B 46 04") + "0123" + "12"},
        TCaso{"msi_nao_suportado_imprime_conteudo", M::ppEscPosEpson, "<msi>12</msi>", kInicioEpson + "12"},
        TCaso{"ignorar_tags", M::ppEscPosEpson, "<ignorar_tags><n>x</N></ignorar_tags>", kInicioEpson + "<n>x</N>"},
        TCaso{"imagem_de_pontos", M::ppEscPosEpson, "<bmp>1000000001\n0100000000</bmp>",
              kInicioEpson + H("1D 28 4C 0E 00 30 70 30 01 01 31 0A 00 02 00 80 40 40 00 1D 28 4C 02 00 30 32")},
        TCaso{"imagem_em_colunas_sem_keycode2", M::ppEscPosEpson, "<logo_kc2>0</logo_kc2><bmp>10\n01</bmp>",
              kInicioEpson + H("1B 33 10 1B 2A 21 02 00 80 00 00 40 00 00 0A 1B 32")},
        TCaso{"zera_com_espacamento_proprio", M::ppEscPosEpson, "</zera>x", H("1B 40 1B 33 1E 1B 74 02") + "x",
              [](TPosPrinter& p) { p.EspacoEntreLinhas = 30; }},
        TCaso{"ignorar_tags_remove_as_reconhecidas", M::ppEscPosEpson, "<n>x</n><ce>y</ce><xyz>",
              kInicioEpson + "xy<xyz>", [](TPosPrinter& p) { p.SetIgnorarTags(true); }},
        TCaso{"sem_traduzir_tags_imprime_como_texto", M::ppEscPosEpson, "<n>x</n>", kInicioEpson + "<n>x</n>",
              [](TPosPrinter& p) { p.SetTraduzirTags(false); }},
        TCaso{"quebras_de_linha_normalizadas", M::ppEscPosEpson, "a\r\nb\rc", kInicioEpson + "a\nb\nc"},
        TCaso{"texto_recebe_linhas_de_48_e_qr_como_texto", M::ppTexto,
              "</zera></ce><n>PIX</n></linha_dupla><qrcode>ABC</qrcode></corte_total>",
              "PIX" + std::string(48, '=') + "ABC" + H("0A 20 0A 20 0A"),
              [](TPosPrinter& p) { p.LinhasEntreCupons = 2; }},
        // The code's text ends its line: the shop's contact after it starts the next one.
        TCaso{"texto_qr_termina_a_linha", M::ppTexto, "<qrcode>ABC</qrcode></ce>www.loja.com.br\nfim",
              "ABC\nwww.loja.com.br\nfim"},
        TCaso{"texto_imprime_qr_na_pagina_de_codigo", M::ppTexto, "<qrcode>Jí</qrcode>", "J" + H("A1 0A")},
        TCaso{"texto_ignora_fontes_e_condensado", M::ppTexto, "<c></linha_simples><ean8>1</ean8>",
              std::string(48, '-') + "0000001"}),
    [](const auto& info) { return std::string(info.param.Nome); });

// One code page, the selection bytes expected right after the spacing command, and how "ação Ω"
// comes out on it.
struct TCasoPagina
{
    TPosPaginaCodigo Pagina;
    std::string Inicio; // code-page selection after the spacing command
    std::string Texto;  // "ação Ω" converted
};

// Shows the page as its integer value, since the enum has no printer of its own.
void PrintTo(const TCasoPagina& c, std::ostream* os)
{
    *os << "pagina " << static_cast<int>(c.Pagina);
}

class PaginaDeCodigo : public ::testing::TestWithParam<TCasoPagina>
{
};

// The bold on and off commands come out the same on every page; only the text bytes between them
// depend on the page.
TEST_P(PaginaDeCodigo, ConverteOTextoMasNaoOsComandos)
{
    TImpressoraGravada p(M::ppEscPosEpson);
    // Set before the first print so the start sequence carries this page's selection command;
    // pcUTF8 and pcNone emit none.
    p.Impressora.PaginaDeCodigo = GetParam().Pagina;
    EXPECT_EQ(Legivel(p.Imprimir("<n>ação Ω</n>")),
              Legivel(H("1B 32") + GetParam().Inicio + H("1B 21 08") + GetParam().Texto + H("1B 21 00")));
}

// Characters a page lacks become "?". pcNone instead drops accents and turns Ω into a space, so
// "ação Ω" becomes "acao" followed by two spaces.
INSTANTIATE_TEST_SUITE_P(
    Epson, PaginaDeCodigo,
    ::testing::Values(TCasoPagina{TPosPaginaCodigo::pc850, H("1B 74 02"), "a" + H("87 C6") + "o ?"},
                      TCasoPagina{TPosPaginaCodigo::pc437, H("1B 74 00"), "a" + H("87") + "?o " + H("EA")},
                      TCasoPagina{TPosPaginaCodigo::pc860, H("1B 74 03"), "a" + H("87 84") + "o " + H("EA")},
                      TCasoPagina{TPosPaginaCodigo::pc852, H("1B 74 12"), "a" + H("87") + "?o ?"},
                      TCasoPagina{TPosPaginaCodigo::pc1252, H("1B 74 10"), "a" + H("E7 E3") + "o ?"},
                      TCasoPagina{TPosPaginaCodigo::pcUTF8, "", "ação Ω"},
                      TCasoPagina{TPosPaginaCodigo::pcNone, "", "acao  "}));

// The start sequence is sent once per activation: the buffered "b" goes out bare, and only after
// Desativar does "c" get it again.
TEST(TPosPrinter, InicializacaoSoEntraUmaVezPorAtivacao)
{
    TImpressoraGravada p(M::ppEscPosEpson);
    p.Imprimir("a");
    // Imprimir with no argument sends whatever SetBufferTexto left in the buffer.
    p.Impressora.SetBufferTexto("b");
    p.Impressora.Imprimir();
    p.Impressora.Desativar();
    p.Imprimir("c");
    ASSERT_EQ(p.Escritas.size(), 3u);
    EXPECT_EQ(p.Escritas[0], kInicioEpson + "a");
    EXPECT_EQ(p.Escritas[1], "b");
    EXPECT_EQ(p.Escritas[2], kInicioEpson + "c");
}

// A bare "</reset>" writes only 1B 40 and does not mark the printer as initialized, so the next
// print still sends the full start sequence.
TEST(TPosPrinter, ResetSozinhoNaoContaComoInicializacao)
{
    TImpressoraGravada p(M::ppEscPosEpson);
    p.Imprimir("</reset>");
    p.Impressora.Imprimir("x");
    ASSERT_EQ(p.Escritas.size(), 2u);
    EXPECT_EQ(p.Escritas[0], H("1B 40"));
    EXPECT_EQ(p.Escritas[1], kInicioEpson + "x");
}

// Empty input produces no write, yet the port is still connected once.
TEST(TPosPrinter, BufferVazioNadaEnviaMasAPortaAbre)
{
    TImpressoraGravada p(M::ppEscPosEpson);
    p.Imprimir("");
    EXPECT_TRUE(p.Escritas.empty());
    EXPECT_EQ(p.Porta->Conexoes, 1);
}

// CR LF in the buffer is normalized to LF, and the string is appended right after the buffer's
// last line, with no separator between "dois" and "tres".
TEST(TPosPrinter, JuntaLinhasDoBufferEAString)
{
    TImpressoraGravada p(M::ppTexto);
    p.Impressora.Ativar();
    p.Impressora.SetBufferTexto("um\r\ndois\n");
    // With the last argument 2 the same bytes are written twice, giving two identical recorded
    // writes.
    p.Impressora.Imprimir("tres", true, true, true, 2);
    ASSERT_EQ(p.Escritas.size(), 2u);
    EXPECT_EQ(p.Escritas[0], "um\ndoistres\n");
    EXPECT_EQ(p.Escritas[1], p.Escritas[0]);
}

TEST(TPosPrinter, FalhasDoComponente)
{
    TImpressoraGravada p(M::ppEscPosEpson);
    p.Impressora.SetBufferTexto("x");
    try {
        // Printing with the printer not active and ControlePorta off throws.
        p.Impressora.Imprimir();
        ADD_FAILURE() << "imprimiu inativo";
    }
    catch (const EPosPrinterException& e) {
        EXPECT_STREQ(e.what(), "Não está Ativo");
    }
    // The buffer is emptied even though the print failed.
    EXPECT_TRUE(p.Impressora.Buffer.empty());

    p.Impressora.ControlePorta = true; // prints while inactive, opening and closing the port
    p.Impressora.SetBufferTexto("x");
    p.Impressora.Imprimir();
    EXPECT_EQ(p.Escritas.size(), 1u);
    // With ControlePorta the port is opened for the print and the device ends inactive again.
    EXPECT_FALSE(p.Impressora.Device.Ativo());

    EXPECT_THROW(
        {
            try {
                // KeyCode2 200 is outside 32..126. The inner catch checks the message and
                // rethrows, so EXPECT_THROW still sees the type.
                p.Imprimir("<logo_kc2>200</logo_kc2></logo>");
            }
            catch (const EPosPrinterException& e) {
                EXPECT_STREQ(e.what(), "KeyCode2 deve estar entre 32 a 126");
                throw;
            }
        },
        EPosPrinterException);

    try {
        // Choosing ppExterno with no external model assigned is rejected.
        p.Impressora.SetModelo(M::ppExterno);
        ADD_FAILURE() << "aceitou modelo externo ausente";
    }
    catch (const EPosPrinterException& e) {
        EXPECT_STREQ(e.what(), "Nenhum Modelo Externo atribuído");
    }
    // The failed SetModelo leaves the previous model in place.
    EXPECT_EQ(p.Impressora.Modelo(), M::ppEscPosEpson);
}

// With LinhasBuffer 2, the third AdicionarLinha passes the limit and prints all three lines joined
// by LF, with no trailing LF, then empties the buffer.
TEST(TPosPrinter, LinhasBufferImprimeQuandoPassaDoLimite)
{
    TImpressoraGravada p(M::ppTexto);
    p.Impressora.Ativar();
    p.Impressora.LinhasBuffer = 2;
    p.Impressora.AdicionarLinha("um");
    p.Impressora.AdicionarLinha("dois");
    EXPECT_TRUE(p.Escritas.empty());
    p.Impressora.AdicionarLinha("tres");
    EXPECT_EQ(p.Escritas, std::vector<std::string>{"um\ndois\ntres"});
    EXPECT_TRUE(p.Impressora.Buffer.empty());
}

// A monochrome BMP of the dot rows (palette 0 white, 1 black), bottom-up as the format stores it.
std::string BMPMonocromatico(const std::vector<std::string>& linhas)
{
    const int largura = static_cast<int>(linhas[0].size());
    const int altura = static_cast<int>(linhas.size());
    // Rows are padded to a multiple of 4 bytes. For the 13-dot rows used below, (13+31)/32*4 = 4
    // bytes per row.
    const int passo = ((largura + 31) / 32) * 4;
    // Appends v as n little-endian bytes, the byte order BMP headers use.
    auto le = [](std::string& s, unsigned v, int n) {
        for (int i = 0; i < n; ++i) {
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    // Offset 62 is the 14-byte file header plus the 40-byte info header plus two 4-byte palette
    // entries. Three rows of 4 bytes make a 74-byte file.
    std::string b = "BM";
    le(b, static_cast<unsigned>(62 + passo * altura), 4);
    le(b, 0, 4);
    le(b, 62, 4);
    le(b, 40, 4);
    le(b, static_cast<unsigned>(largura), 4);
    le(b, static_cast<unsigned>(altura), 4);
    // One colour plane, then 1 bit per pixel.
    le(b, 1, 2);
    le(b, 1, 2);
    // No compression, followed by the size of the pixel data alone.
    le(b, 0, 4);
    le(b, static_cast<unsigned>(passo * altura), 4);
    // 2835 pixels per metre, about 72 dpi, horizontally and vertically.
    le(b, 2835, 4);
    le(b, 2835, 4);
    // Two palette colours, and 0 for the important-colour count.
    le(b, 2, 4);
    le(b, 0, 4);
    le(b, 0x00FFFFFF, 4);
    le(b, 0x00000000, 4);
    for (int y = altura - 1; y >= 0; --y) {
        std::string linha(static_cast<std::size_t>(passo), '\0');
        for (int x = 0; x < largura; ++x) {
            if (linhas[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '1') {
                // The leftmost dot is the high bit. For x = 9 that is byte 1 with mask 0x80 >> 1 =
                // 0x40.
                linha[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            }
        }
        b += linha;
    }
    return b;
}

std::string Base64(const std::string& dados)
{
    static const char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    for (std::size_t i = 0; i < dados.size(); i += 3) {
        // Packs up to three bytes into 24 bits; missing trailing bytes stay zero.
        unsigned v = static_cast<unsigned char>(dados[i]) << 16;
        if (i + 1 < dados.size()) {
            v |= static_cast<unsigned char>(dados[i + 1]) << 8;
        }
        if (i + 2 < dados.size()) {
            v |= static_cast<unsigned char>(dados[i + 2]);
        }
        r += kAlfabeto[(v >> 18) & 63];
        r += kAlfabeto[(v >> 12) & 63];
        // A short final group is padded with "=". The 74-byte BMP ends with 2 leftover bytes, so
        // its text ends in a single "=".
        r += i + 1 < dados.size() ? kAlfabeto[(v >> 6) & 63] : '=';
        r += i + 2 < dados.size() ? kAlfabeto[v & 63] : '=';
    }
    return r;
}

// The same picture given as dot text, as a BMP file path or as Base64 BMP data must yield
// identical bytes, while a path to a missing file throws.
TEST(TPosPrinter, ImagemDeArquivoEBase64IgualAosPontos)
{
    // A width of 13 is not a multiple of 8, so both the partial last byte and the row padding are
    // exercised.
    const std::vector<std::string> linhas = {"1100000000011", "0011111111100", "1010101010101"};
    std::string pontos;
    for (const auto& l : linhas) {
        pontos += l + "\n";
    }
    teste::TPastaTemporaria pasta;
    pasta.Escrever("logo.bmp", BMPMonocromatico(linhas));
    TImpressoraGravada porPontos(M::ppEscPosEpson);
    const std::string esperado = porPontos.Imprimir("<bmp>" + pontos + "</bmp>");
    TImpressoraGravada porArquivo(M::ppEscPosEpson);
    EXPECT_EQ(Legivel(porArquivo.Imprimir("<bmp>" + pasta.Arquivo("logo.bmp") + "</bmp>")), Legivel(esperado));
    TImpressoraGravada porBase64(M::ppEscPosEpson);
    EXPECT_EQ(Legivel(porBase64.Imprimir("<bmp>" + Base64(BMPMonocromatico(linhas)) + "</bmp>")), Legivel(esperado));
    TImpressoraGravada ausente(M::ppEscPosEpson);
    EXPECT_THROW(ausente.Imprimir("<bmp>/nao/existe.bmp</bmp>"), EPosPrinterException);
}

// The same value is fed to all three setters. The rows show the limits: Tipo 1..2, module width
// 1..16 and error level 0..3, with -1 raised to the minimum and 40 cut to the maximum.
TEST(TPosPrinter, ConfigQRCodeLimitaOsValores)
{
    struct
    {
        int Valor, Tipo, Largura, Erro;
    } const casos[] = {{-1, 1, 1, 0},  {1, 1, 1, 1},   {2, 2, 2, 2},  {3, 2, 3, 3},
                       {15, 2, 15, 3}, {16, 2, 16, 3}, {40, 2, 16, 3}};
    for (const auto& c : casos) {
        TConfigQRCode q;
        q.SetTipo(c.Valor);
        q.SetLarguraModulo(c.Valor);
        q.SetErrorLevel(c.Valor);
        EXPECT_EQ(q.Tipo(), c.Tipo) << c.Valor;
        EXPECT_EQ(q.LarguraModulo(), c.Largura) << c.Valor;
        EXPECT_EQ(q.ErrorLevel(), c.Erro) << c.Valor;
    }
}

// The registry holds kQuantidadeDeTags entries from "<e>" to "<ignorar_tags>", numbered 1 upward
// without gaps. An uppercase "<QRCODE>" lookup finds a block tag, and an unknown name returns
// nullptr.
TEST(TPosPrinter, TagsRegistradasNaOrdemEQrcodeUmaVez)
{
    TPosPrinter p;
    const auto& itens = p.Tags().Itens();
    ASSERT_EQ(itens.size(), kQuantidadeDeTags);
    EXPECT_EQ(itens.front().Nome, "<e>");
    EXPECT_EQ(itens.back().Nome, "<ignorar_tags>");
    for (std::size_t i = 0; i < itens.size(); ++i) {
        EXPECT_EQ(itens[i].Sequencia, static_cast<int>(i) + 1);
    }
    ASSERT_NE(p.Tags().AcharTag("<QRCODE>"), nullptr);
    EXPECT_TRUE(p.Tags().AcharTag("<QRCODE>")->EhBloco);
    EXPECT_EQ(p.Tags().AcharTag("<nada>"), nullptr);
}

} // namespace
} // namespace tecoro
