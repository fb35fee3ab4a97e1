/*
 * Checks, byte for byte, what each printer model sends for tag templates. TImpressoraGravada
 * collects every write to a recording port. Parameterised cases hold a template and the bytes
 * expected after the model's start bytes from Inicio, or else an exception message. Both sides go
 * through Legivel so a mismatch prints readably. Separate tests cover the Sunmi reset, Bematech
 * code pages, the name and column ratios of each model, Daruma's activation handshake over a port
 * that answers, and a complete Epson receipt.
 */
#include "TPortaGravada.h"

#include "printing/TPosPrinter.h"
#include "printing/TPosPrinterModelos.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace tecoro {
namespace {

using teste::H;
using teste::Legivel;
using teste::TImpressoraGravada;
using M = TPosPrinterModelo;

// What each model sends before the first text of an activation (default spacing, code page 850).
std::string Inicio(M m)
{
    // Built once on first call. These bytes are expected at the start of every activation with
    // default settings, before a case's own bytes. at() throws std::out_of_range for a model
    // missing here, such as ppTexto, so a model used in the cases needs a row.
    static const std::map<M, std::string> kInicio = {
        {M::ppEscPosEpson, H("1B 32 1B 74 02")},
        {M::ppEscDiebold, H("1B 32 1B 74 02")},
        {M::ppCustomPos, H("1B 32 1B 74 02")},
        {M::ppEscZJiang, H("1B 32 1B 74 02")},
        {M::ppEscGPrinter, H("1B 32 1B 74 02")},
        {M::ppEscDatecs, H("1B 32 1B 74 02")},
        {M::ppEscPosStar, H("1B 32 1C 2E 1B 74 02")},
        {M::ppEscSunmi, H("1B 32 1C 2E 1B 74 02")},
        {M::ppEscBematech, H("1D F9 20 00 1B 32 1B 74 02")},
        {M::ppEscVox, H("1D F9 20 00 1B 32 1B 74 02")},
        {M::ppEscDaruma, H("1B C6") + std::string(30, 'X') + "1" + std::string(9, 'X') + H("1B 32")},
        {M::ppEscEpsonP2, H("1B 32")},
    };
    return kInicio.at(m);
}

// Shared tail of the QR output. kQrEpson puts one command before it, and the Sunmi case puts a
// different command before the same tail, so a change here affects all three.
const std::string kQrEpsonSemModelo =
    H("1D 28 6B 03 00 31 43 08 1D 28 6B 03 00 31 45 30 1D 28 6B 06 00 31 50 30") + "ABC" + H("1D 28 6B 03 00 31 51 30");
const std::string kQrEpson = H("1D 28 6B 04 00 31 41 32 00") + kQrEpsonSemModelo;

// One parameterised case. Esperado is compared after Inicio(Modelo). When Erro is non-empty the
// print must instead throw EPosPrinterException with exactly that text, and Esperado is ignored.
// Ajuste, when set, adjusts the printer before printing.
struct TCaso
{
    const char* Nome;
    M Modelo;
    std::string Modelo_;
    std::string Esperado; // after the model's start bytes
    // Used by the logo cases of Custom, ZJiang and Datecs: printing </logo> without setting key
    // codes must throw, while custom_logo_aceito shows that the pair 1 and 0 is accepted.
    std::string Erro = {};
    std::function<void(TPosPrinter&)> Ajuste = {};
};

// gtest prints parameters through this overload, so failure output shows the case name instead of
// the raw struct bytes.
void PrintTo(const TCaso& c, std::ostream* os)
{
    *os << c.Nome;
}

class ModelosEmBytes : public ::testing::TestWithParam<TCaso>
{
};

TEST_P(ModelosEmBytes, ProduzOsBytesDoModelo)
{
    const TCaso& c = GetParam();
    TImpressoraGravada p(c.Modelo);
    if (c.Ajuste) {
        c.Ajuste(p.Impressora);
    }
    // A print that does not throw is recorded as a failure naming the expected message; the return
    // keeps the byte comparison from running for error cases.
    if (!c.Erro.empty()) {
        try {
            p.Imprimir(c.Modelo_);
            ADD_FAILURE() << "esperava a falha " << c.Erro;
        }
        catch (const EPosPrinterException& e) {
            EXPECT_EQ(e.what(), c.Erro);
        }
        return;
    }
    // Comparing the Legivel forms is still byte-exact, but a mismatch shows hex and quoted text
    // side by side.
    EXPECT_EQ(Legivel(p.Imprimir(c.Modelo_)), Legivel(Inicio(c.Modelo) + c.Esperado));
}

INSTANTIATE_TEST_SUITE_P(
    Modelos, ModelosEmBytes,
    ::testing::Values(
        TCaso{"bematech_fontes_pela_tabela", M::ppEscBematech, "<n>x</n></fn>",
              H("1B 45") + "x" + H("1B 46 1B 21 00 1B 48 1B 35")},
        TCaso{"bematech_colunas", M::ppEscBematech, "<e></linha_simples><c></linha_simples>",
              H("1B 57 01") + std::string(24, '-') + H("1B 0F") + std::string(64, '-')},
        TCaso{"bematech_cortes_beep", M::ppEscBematech, "</corte_total></corte_parcial></beep>",
              H("1B 77 1B 6D 1B 28 41 04 00 01 02 01 00")},
        TCaso{"bematech_gavetas", M::ppEscBematech, "</abre_gaveta><abre_gaveta>2</abre_gaveta>",
              H("1B 76 C8 1B 80 C8")},
        TCaso{"bematech_logo", M::ppEscBematech, "</logo><logo_kc1>49</logo_kc1><logo_kc2>50</logo_kc2></logo>",
              H("1C 70 01 00 1C 70 0C 00")},
        TCaso{"bematech_qr", M::ppEscBematech, "<qrcode>ABC</qrcode>", H("1D 6B 51 00 10 00 01 03 00") + "ABC"},
        TCaso{"bematech_nao_suportadas", M::ppEscBematech, "<mp><code128c>12</code128c>", "12"},
        TCaso{"elgin_qr", M::ppEscVox, "<qrcode>ABC</qrcode>",
              H("1D 6F 00 08 00 02 1D 6B 0B 4C 41 2C") + "ABC" + H("00")},
        TCaso{"elgin_gavetas", M::ppEscVox, "</abre_gaveta><abre_gaveta>2</abre_gaveta></corte_total>",
              H("1B 76 6E C8 1B 76 6E C8 1B 77")},
        TCaso{"daruma_condensado_57_colunas", M::ppEscDaruma, "<c></linha_simples>", H("1B 0F") + std::string(57, '-')},
        TCaso{"daruma_comandos", M::ppEscDaruma, "</ce>x</abre_gaveta></logo></beep><i>y</i>",
              H("1B 6A 01") + "x" + H("1B 70 16 08 16 09 07 1B 34 01") + "y" + H("1B 34 00")},
        TCaso{"daruma_qr", M::ppEscDaruma, "<qrcode>ABC</qrcode>", H("1B 81 05 00 07 00") + "ABC"},
        TCaso{"daruma_qr_longo_muda_nivel_e_largura", M::ppEscDaruma,
              "<qrcode_largura>2</qrcode_largura><qrcode>" + std::string(300, 'A') + "</qrcode><qrcode>B</qrcode>",
              H("1B 81 2E 01 03 4D") + std::string(300, 'A') + H("1B 81 03 00 04 00") + "B"},
        TCaso{"epsonp2_sem_alinhamento_corte_e_qr", M::ppEscEpsonP2,
              "</ce><ce>x</ce></corte_total></corte_parcial></corte></abre_gaveta></beep><qrcode>ABC</qrcode></fn>",
              "xABC" + H("0F")},
        TCaso{"epsonp2_fontes", M::ppEscEpsonP2, "<n>x</n><e>y</e>",
              H("1B 47") + "x" + H("1B 48 1B 57 31") + "y" + H("1B 57 30")},
        TCaso{"diebold_qr_alinhado_a_esquerda", M::ppEscDiebold, "<qrcode>ABC</qrcode>",
              H("1B 28 6B 03 00 31 42 30 1B 28 6B 03 00 31 43 08 1B 28 6B 03 00 31 45 30 1B 28 6B 06 00 31 50 30") +
                  "ABC" + H("1B 28 6B 03 00 31 51 30")},
        TCaso{"diebold_qr_centralizado", M::ppEscDiebold, "</ce><qrcode>ABC</qrcode>",
              H("1B 61 01 1B 28 6B 03 00 31 42 31 1B 28 6B 03 00 31 43 08 1B 28 6B 03 00 31 45 30") +
                  H("1B 28 6B 06 00 31 50 30") + "ABC" + H("1B 28 6B 03 00 31 51 30")},
        TCaso{"diebold_italico_e_logo", M::ppEscDiebold,
              "<i>x</i></logo><logo_kc1>48</logo_kc1><logo_kc2>55</logo_kc2></logo>",
              H("1B 34") + "x" + H("1B 35 1D 30 39 00 1D 30 39 07")},
        TCaso{"custom_qr", M::ppCustomPos, "<qrcode>ABC</qrcode>",
              H("1D 28 6B 03 00 31 41 00 1D 28 6B 03 00 31 42 08 1D 28 6B 03 00 31 45 00 1D 28 6B 06 00 31 50 31") +
                  "ABC" + H("1D 28 6B 03 00 31 51 31")},
        TCaso{"custom_italico_no_byte_de_fonte", M::ppCustomPos, "<n><i>x</i></n>",
              H("1B 21 08 1B 21 48") + "x" + H("1B 21 08 1B 21 00")},
        TCaso{"custom_cortes_sem_beep_e_pagina", M::ppCustomPos, "</corte_total></corte_parcial></beep><mp>z</mp>",
              H("1B 69 1B 6D") + "z"},
        TCaso{"custom_logo_unico", M::ppCustomPos, "</logo>", "", "Custom apenas aceitas KeyCode1=1, KeyCode2=0"},
        TCaso{"custom_logo_aceito", M::ppCustomPos, "<logo_kc1>1</logo_kc1><logo_kc2>0</logo_kc2></logo>",
              H("1C 70 01 00")},
        TCaso{"star_beep_gaveta_qr", M::ppEscPosStar, "</beep></abre_gaveta><qrcode>ABC</qrcode>",
              H("1B 1D 07 01 02 05 10 14 01 00 06") + kQrEpson},
        TCaso{"zjiang_corte_total_e_parcial", M::ppEscZJiang, "</corte_total></beep><mp>z</mp>",
              H("1D 56 01 1B 42 01 03") + "z"},
        TCaso{"zjiang_qr", M::ppEscZJiang, "<qrcode>ABC</qrcode>", H("1B 5A 00 4C 08 03 00") + "ABC"},
        TCaso{"zjiang_logo_unico", M::ppEscZJiang, "</logo>", "", "EscZJiang apenas aceitas KeyCode1=1, KeyCode2=0"},
        TCaso{"gprinter_beep_qr", M::ppEscGPrinter, "</beep><qrcode>ABC</qrcode>", H("1B 42 01 03") + kQrEpson},
        TCaso{"datecs_beep_qr", M::ppEscDatecs, "</beep><qrcode>ABC</qrcode>",
              H("07 1D 53 00 1D 51 06 08 01 03 00") + "ABC"},
        TCaso{"datecs_logo_unico", M::ppEscDatecs, "</logo>", "", "EscDatecs apenas aceitas KeyCode1=1, KeyCode2=0"},
        TCaso{"sunmi_qr_beep", M::ppEscSunmi, "<qrcode>ABC</qrcode></beep>",
              H("1D 28 6B 04 00 31 41 00 00") + kQrEpsonSemModelo + H("1B 1D 07 31 02 05")},
        TCaso{"sunmi_fonte_b_no_byte_de_fonte", M::ppEscSunmi, "</fb>x</fa><c>y</logo>",
              H("1B 21 01") + "x" + H("1B 21 00 1B 21 01") + "y"}),
    [](const auto& info) { return std::string(info.param.Nome); });

// On Sunmi, </zera> must emit the reset bytes first. The start bytes that Inicio lists for Sunmi
// follow, and then the text.
TEST(Modelos, ZeraDoSunmiInicializaSemPrefixo)
{
    TImpressoraGravada p(M::ppEscSunmi);
    EXPECT_EQ(Legivel(p.Imprimir("</zera>x")), Legivel(H("1B 40 1B 4D 00 1B 32 1C 2E 1B 74 02") + "x"));
}

// Each page gets a fresh printer. The expected prefix is Bematech's start bytes from Inicio
// without their last three bytes, and the page's own command takes their place. pc1252 expects
// nothing there.
TEST(Modelos, PaginasDeCodigoDaBematech)
{
    const std::pair<TPosPaginaCodigo, std::string> casos[] = {{TPosPaginaCodigo::pc437, H("1B 74 03")},
                                                              {TPosPaginaCodigo::pc860, H("1B 74 04")},
                                                              {TPosPaginaCodigo::pcUTF8, H("1B 74 08")},
                                                              {TPosPaginaCodigo::pc1252, ""}};
    for (const auto& [pagina, comando] : casos) {
        TImpressoraGravada p(M::ppEscBematech);
        p.Impressora.PaginaDeCodigo = pagina;
        EXPECT_EQ(Legivel(p.Imprimir("x")), Legivel(H("1D F9 20 00 1B 32") + comando + "x"));
    }
}

// Pins ModeloStr and the condensed and expanded ratios for every model. ppEscVox reports the name
// EscElgin, and ppTexto keeps both ratios at 1.0.
TEST(Modelos, NomesERazoes)
{
    struct
    {
        M Modelo;
        const char* Nome;
        double Condensada, Expandida;
    } const casos[] = {{M::ppTexto, "Texto", 1.0, 1.0},
                       {M::ppEscPosEpson, "EscPosEpson", 0.75, 2.0},
                       {M::ppEscBematech, "EscBematech", 0.75, 2.0},
                       {M::ppEscDaruma, "EscDaruma", 0.8421, 2.0},
                       {M::ppEscVox, "EscElgin", 0.75, 2.0},
                       {M::ppEscDiebold, "EscDiebold", 0.75, 2.0},
                       {M::ppEscEpsonP2, "EscEpsonP2", 0.75, 2.0},
                       {M::ppCustomPos, "EscCustomPos", 0.75, 2.0},
                       {M::ppEscPosStar, "EscPosStar", 0.75, 2.0},
                       {M::ppEscZJiang, "EscZJiang", 0.75, 2.0},
                       {M::ppEscGPrinter, "EscGPrinter", 0.75, 2.0},
                       {M::ppEscDatecs, "EscDatecs", 0.75, 2.0},
                       {M::ppEscSunmi, "EscSunmi", 0.75, 2.0}};
    for (const auto& c : casos) {
        TPosPrinter p;
        p.SetModelo(c.Modelo);
        EXPECT_EQ(p.ModeloObj().ModeloStr, c.Nome);
        EXPECT_DOUBLE_EQ(p.ModeloObj().RazaoColunaFonte.Condensada, c.Condensada) << c.Nome;
        EXPECT_DOUBLE_EQ(p.ModeloObj().RazaoColunaFonte.Expandida, c.Expandida) << c.Nome;
    }
}

// With a TCP port type and a queued Resposta, activation writes an information request, reads the
// answer once and writes the configuration command for the mode. The print comes after these. The
// two answers put Colunas first and last, so the parse cannot rely on line order.
// ColunasFonteNormal takes that number, and a condensed line then has 49 or 69 dashes.
TEST(Modelos, DarumaAdotaAsColunasQueAImpressoraInforma)
{
    struct
    {
        const char* Resposta;
        int Colunas;
        int Condensadas;
        char Modo;
    } const casos[] = {{"Colunas=42\r\nModelo=700\r\n", 42, 49, '1'}, {"Modelo=30000\r\nColunas=52\r\n", 52, 69, '0'}};
    for (const auto& c : casos) {
        TImpressoraGravada p(M::ppEscDaruma, TDeviceType::dtTCP, "TCP:127.0.0.1");
        p.Porta->Resposta = c.Resposta;
        const std::string enviado = p.Imprimir("<c></linha_simples>");
        EXPECT_EQ(p.Impressora.ColunasFonteNormal, c.Colunas);
        // Exactly three writes show the configuration went out once, at activation, and was not
        // repeated with the print.
        ASSERT_EQ(p.Escritas.size(), 3u);
        EXPECT_EQ(p.Escritas[0], TEscDaruma::ComandoLerInfo());
        EXPECT_EQ(p.Escritas[1], TEscDaruma::ComandoConfiguracao(c.Modo));
        // configured at activation: the first print carries no configuration command
        EXPECT_EQ(Legivel(p.Escritas[2]),
                  Legivel(H("1B 32 1B 0F") + std::string(static_cast<std::size_t>(c.Condensadas), '-')));
    }
}

// A full receipt. Each newline of the template becomes one 0A, so the trailing blank line gives
// two 0A before the cut bytes. The accented letter is sent as the single byte shown. The reset
// bytes come before the Epson start bytes because the template opens with </zera>.
TEST(Modelos, ReciboDePagamentoNaEpson)
{
    TImpressoraGravada p(M::ppEscPosEpson);
    const std::string recibo = "</zera></ce><a><e></fn>PIX</e></a>\n"
                               "</ce></linha_dupla>\n"
                               "<n>Padaria Pão Bom</n>\n"
                               "</ae>  Data/Hora: 13/12/26 10:00:00\n"
                               "</ce><a>Comprovante Pgto</a>\n"
                               "<e><a>R$ 12,50</a></e>\n"
                               "<qrcode_error>0</qrcode_error><qrcode>ABC</qrcode></ce>tecoro.com.br\n"
                               "\n"
                               "</corte_parcial>";
    // Text between tags is copied unchanged. After qrcode_error is set to 0, the QR tag yields
    // exactly kQrEpson.
    const std::string esperado =
        H("1B 40 1B 32 1B 74 02 1B 61 01 1B 21 10 1B 21 30 1B 21 00") + "PIX" + H("1B 21 00 1B 21 00 0A") +
        H("1B 61 01") + std::string(48, '=') + H("0A") + H("1B 21 08") + "Padaria P" + H("C6") + "o Bom" +
        H("1B 21 00 0A") + H("1B 61 00") + "  Data/Hora: 13/12/26 10:00:00" + H("0A") + H("1B 61 01 1B 21 10") +
        "Comprovante Pgto" + H("1B 21 00 0A") + H("1B 21 20 1B 21 30") + "R$ 12,50" + H("1B 21 20 1B 21 00 0A") +
        kQrEpson + H("1B 61 01") + "tecoro.com.br" + H("0A 0A 1D 56 01");
    EXPECT_EQ(Legivel(p.Imprimir(recibo)), Legivel(esperado));
}

} // namespace
} // namespace tecoro
