/*
 * Lays out the payment receipt and the pieces both receipts share. On the roll, tagged template
 * lines are assembled according to which fields are filled, joined with newlines and filled by
 * marker replacement. On A4, a report gets title bands stacked top to bottom, each built from
 * labels, images and clock elements placed in report units. The logo and clock widths tie the
 * header together, since the company's name is fitted into the space they leave. Test-environment
 * marks come from the same helpers on both layouts.
 */
#include "domain/TkoAmbiente.h"
#include "domain/TkoUtil.h"
#include "forms/TkoQRCode.h"
#include "printing/TTextoLiteral.h"
#include "printing/ui/TkoComprovante.h"
#include "printing/ui/TkoDocumento.h"

#include <algorithm>

namespace tecoro {

namespace {

// Widths of the receipts' logo (top left) and clock (top right), in report units.
constexpr double kLarguraLogotipo = 212;
// The name label uses both widths to stay clear of the logo and the clock.
constexpr double kLarguraRelogio = 75;

std::vector<std::pair<std::string, std::string>> Valores(const TkoDadosComprovante& d)
{
    // The order of replacement is part of the template's meaning: "[#qrcode#]" fills "[#qrCode#]".
    return {
        {"[#nome#]", TextoLiteral(d.Nome)},
        {"[#infAdic#]", TextoLiteral(d.Comentario)},
        {"[#valor#]", "R$ " + d.Valor.Formatar()},
        {"[#qrcode#]", TextoLiteral(d.QrCode)}, // the PSP's text: data of the QR block, never its end
        {"[#inicio#]", "Data/Hora: " + d.DataHora.Formatar("dd/mm/yy hh:nn:ss")},
        {"[#termino#]", "Expira...: " + d.DataExpiracao.Formatar("dd/mm/yy hh:nn:ss")},
        {"[#TxID#]", "TxID.: " + TextoLiteral(d.TxID)},
        {"[#e2e#]", "E2e..: " + TextoLiteral(d.E2E)},
        {"[#pagamento#]", "Pago em: " + d.DataPagamento.Formatar("dd/mm/yy hh:nn:ss")},
        {"[#contato#]", TextoLiteral(d.Contato)},
        {"[#devolucoes#]", TextoLiteral(d.Devolucoes)},
    };
}

// An image element stretched to the given size; callers then set its anchor or proportion.
TkoElementoRel Imagem(const QImage& imagem, double largura, double altura)
{
    TkoElementoRel e;
    e.Tipo = TkoTipoElemento::keImagem;
    e.Largura = largura;
    e.Altura = altura;
    e.Imagem = imagem;
    e.Esticar = true;
    return e;
}

TkoBandaRel Banda(double altura, std::vector<TkoElementoRel> elementos)
{
    TkoBandaRel b;
    b.Altura = altura;
    b.Elementos = std::move(elementos);
    return b;
}

} // namespace

// Lines joined by "\n" with no trailing separator: {"a", "b", ""} gives "a\nb\n", and an empty
// list gives an empty template.
std::string JuntarLinhasModelo(const std::vector<std::string>& linhas)
{
    std::string modelo;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        modelo += (i > 0 ? "\n" : "") + linhas[i];
    }
    return modelo;
}

TkoRelatorio RelatorioComprovanteVazio(const QString& titulo)
{
    TkoRelatorio rel;
    rel.Titulo = titulo;
    rel.Fonte = QStringLiteral("Lucida Console");
    rel.TamanhoFonte = 8;
    rel.Papel = QPageSize::A4;
    // QMarginsF takes left, top, right, bottom: 5 mm on three sides and 10 mm at the bottom.
    rel.MargensMm = QMarginsF(5, 5, 5, 10);
    rel.Zoom = 1.0;
    return rel;
}

TkoElementoRel LogotipoComprovante(const QImage& logo)
{
    // 212 by 84 in report units, scaled keeping its proportions.
    TkoElementoRel e = Imagem(logo, kLarguraLogotipo, 84);
    e.Proporcional = true;
    return e;
}

TkoElementoRel RotuloComprovante(const std::string& texto, double topo, double tamanho, bool negrito)
{
    // Anchored across the page width and centred, so topo is the only position a caller gives.
    TkoElementoRel e;
    e.Texto = QString::fromStdString(texto);
    e.Topo = topo;
    e.Ancora = TkoAncora::kaLargura;
    e.Alinhamento = Qt::AlignHCenter;
    e.TamanhoFonte = tamanho;
    e.Negrito = negrito;
    return e;
}

TkoElementoRel RelogioComprovante(TkoTipoElemento tipo, double topo)
{
    // A 75-wide date or time field pinned to the right edge; the receipts stack the date at 12 and
    // the time at 22.
    TkoElementoRel e;
    e.Tipo = tipo;
    e.Topo = topo;
    e.Largura = kLarguraRelogio;
    e.Ancora = TkoAncora::kaDireita;
    e.Alinhamento = Qt::AlignHCenter;
    e.TamanhoFonte = 8;
    return e;
}

std::vector<std::string> LinhasHomologacaoBobina(int ambiente)
{
    // Empty outside test environments, which lets callers insert the result unconditionally.
    if (!EmHomologacao(ambiente)) {
        return {};
    }
    return {"</ce></linha_dupla>", "</ce><n>" + TextoLiteral(std::string(kMarcaHomologacao)) + "</n>",
            "</ce></linha_dupla>"};
}

void AcrescentarHomologacaoA4(TkoRelatorio& rel, int ambiente)
{
    if (!EmHomologacao(ambiente)) {
        return;
    }
    // A bold size-14 label at 4 in a 26-high band, appended after whatever title bands the caller
    // has already added.
    TkoElementoRel marca = RotuloComprovante(std::string(kMarcaHomologacao), 4, 14, true);
    marca.Cor = QColor(0xB0, 0x00, 0x20);
    rel.Titulos.push_back(Banda(26, {marca}));
}

std::string TextoComprovanteBobina(const TkoDadosComprovante& dados)
{
    std::vector<std::string> linhas{"</zera></ce><a><e></fn>PIX</e></a>"};
    // At the top and again by the amount, so no part of the slip passes for a real payment.
    const auto homologacao = LinhasHomologacaoBobina(dados.Ambiente);
    linhas.insert(linhas.end(), homologacao.begin(), homologacao.end());
    linhas.insert(linhas.end(), {
                                    "</ce></linha_dupla>",
                                    "<n>[#nome#]</n>",
                                    "</ae>  [#inicio#]",
                                    "</ae>  [#termino#]",
                                });
    // The payment block appears only once an E2E exists, and its time line also needs a nonzero
    // payment time.
    if (!Aparar(dados.E2E).empty()) {
        linhas.insert(linhas.end(), {"</ce></linha_dupla>", "</ce><a>Comprovante Pgto</a>"});
        if (!dados.DataPagamento.Zero()) {
            linhas.push_back("</ae>  [#pagamento#]");
        }
        linhas.insert(linhas.end(), {"</ae>  [#TxID#]", "</ae>  [#e2e#]"});
    }
    if (!Aparar(dados.Devolucoes).empty()) {
        linhas.push_back("</ae><n>  [#devolucoes#]</n>");
    }
    linhas.push_back("</ce></linha_dupla>");
    linhas.push_back("<e><a>[#valor#]</a></e>");
    if (!Aparar(dados.Comentario).empty()) {
        linhas.push_back("<a>  [#infAdic#]</a>");
    }
    linhas.insert(linhas.end(), homologacao.begin(), homologacao.end());
    // The QR block and the contact share one line; the contact marker is added only when there is
    // contact text.
    linhas.push_back(std::string("<qrcode_error>0</qrcode_error><qrcode>[#qrCode#]</qrcode></ce>") +
                     (Aparar(dados.Contato).empty() ? "" : "[#contato#]"));
    linhas.push_back("");
    linhas.push_back("</corte_parcial>");
    return PreencherModelo(JuntarLinhasModelo(linhas), Valores(dados));
}

TkoElementoRel NomeComprovante(const std::string& nome, const QSizeF& area)
{
    // Between the logo (left) and the clock (right): a long name is cut there, never drawn over either.
    TkoElementoRel e = RotuloComprovante(nome, 30, 16);
    e.Ancora = TkoAncora::kaEsquerda;
    e.Esquerda = kLarguraLogotipo + 8;
    // Example: with a printable width of 700, Esquerda is 220 and the width is 700 - 220 - 75 - 4
    // = 401.
    e.Largura = area.width() - e.Esquerda - kLarguraRelogio - 4;
    return e;
}

TkoRelatorio RelatorioComprovanteA4(const TkoDadosComprovante& dados, const QImage& logo)
{
    TkoRelatorio rel = RelatorioComprovanteVazio(QStringLiteral("Comprovante"));
    // Like the list, the preview opens with the whole width of the page in view.
    rel.LarguraDaPagina = true;

    // Header order is logo, date, time and name, then the charge time at 80; a pending charge adds
    // its expiry at 90.
    std::vector<TkoElementoRel> cabecalho{
        LogotipoComprovante(logo), RelogioComprovante(TkoTipoElemento::keData, 12),
        RelogioComprovante(TkoTipoElemento::keHora, 22), NomeComprovante(dados.Nome, rel.AreaUtil()),
        RotuloComprovante("Data/Hora: " + dados.DataHora.Formatar("dd/mm/yyyy hh:nn"), 80, 8)};
    if (!dados.Pago) {
        cabecalho.push_back(RotuloComprovante("Expira em: " + dados.DataExpiracao.Formatar("dd/mm/yyyy hh:nn"), 90, 8));
    }
    rel.Titulos.push_back(Banda(110, std::move(cabecalho)));

    if (dados.Pago) {
        // A paid charge's receipt says so and carries nothing a phone could pay again.
        std::vector<TkoElementoRel> pago{RotuloComprovante("PAGO", 4, 28, true)};
        // "PAGO" sits at 4 and the lines start at 48, each 16 below the last. With date, TxID and
        // E2E all present, topo ends at 96 and the band is 102 high.
        double topo = 48;
        const auto linha = [&pago, &topo](const std::string& texto) {
            pago.push_back(RotuloComprovante(texto, topo, 10));
            topo += 16;
        };
        if (!dados.DataPagamento.Zero()) {
            linha("Pago em " + dados.DataPagamento.Formatar("dd/mm/yyyy") + " às " +
                  dados.DataPagamento.Formatar("hh:nn:ss"));
        }
        if (!Aparar(dados.TxID).empty()) {
            linha("TxID: " + dados.TxID);
        }
        if (!Aparar(dados.E2E).empty()) {
            linha("E2E: " + dados.E2E);
        }
        if (!Aparar(dados.Devolucoes).empty()) {
            pago.push_back(RotuloComprovante(dados.Devolucoes, topo, 10, true));
            topo += 16;
        }
        rel.Titulos.push_back(Banda(topo + 6, std::move(pago)));
    }

    TkoElementoRel valor = RotuloComprovante("R$ " + dados.Valor.Formatar(), 3, 16);
    valor.Negrito = true;
    rel.Titulos.push_back(Banda(25, {valor}));
    AcrescentarHomologacaoA4(rel, dados.Ambiente);

    // Only an unpaid charge gets the 300 by 300 QR, centred in a 305-high band.
    if (!dados.Pago) {
        TkoElementoRel qr = Imagem(DesenharQRCode(dados.QrCode), 300, 300);
        qr.Ancora = TkoAncora::kaCentro;
        qr.Suavizar = false;
        rel.Titulos.push_back(Banda(305, {qr}));
    }

    std::vector<TkoElementoRel> rodape;
    const std::string comentario = Aparar(dados.Comentario);
    double topo = 1;
    if (!comentario.empty()) {
        rodape.push_back(RotuloComprovante(comentario, topo, 12));
        topo += 19;
    }
    if (!Aparar(dados.Contato).empty()) {
        rodape.push_back(RotuloComprovante(dados.Contato, topo, 7));
        topo += 10;
    }
    // The footer is at least 30 high. Empty, it is 30; with both comment and contact, topo reaches
    // 30 and the band is 34.
    rel.Titulos.push_back(Banda(std::max(30.0, topo + 4), std::move(rodape)));
    return rel;
}

TkoImpressao LerTipoImpressao(const std::string& valor)
{
    // Anything else, an empty string included, gives A4.
    return IgualSemCaixa(valor, "koiBobina") ? TkoImpressao::koiBobina : TkoImpressao::koiA4;
}

} // namespace tecoro
