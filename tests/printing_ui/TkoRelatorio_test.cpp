/*
 * Checks TkoRelatorio's banded layout against a three-day list with a page header, one group per
 * day with header and subtotal, alternately shaded detail rows, a grand total and a page footer.
 * Montar lays the bands out, and the tests check their geometry, page breaks, sums and page
 * numbers without drawing anything. Further tests write the PDF and read its text and pixels back,
 * vary the anchoring of one element, run text hooks, take the date from a fake clock and open the
 * modal preview through a dialog hook. The helpers give elements and bands defaults, and each test
 * assembles its own report.
 */
#include "TkoRelatorio_test.h"

#include "TPdfTeste.h"

#include "forms/TkoDialogoTeste.h"
#include "printing/ui/TkoRelatorio.h"
#include "support/TkoTesteAmbiente.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace tecoro;

namespace {

// Rows spread over three days, enough for three pages with the bands below.
const int kLinhasPorDia[] = {50, 45, 35};

// Varied but repeatable amounts: 100 + (i * 7919) % 50000 cents lies between 1,00 and 500,99, for
// example i = 1 gives 8019 cents, or 80,19. The checks call it again with the same row index to
// rebuild the expected sums.
TkoMoeda ValorDaLinha(int i)
{
    return TkoMoeda::DeCentavos(100 + (i * 7919) % 50000);
}

// 130 rows in all (50, 45 and 35) on 10, 11 and 12/12/2026, with the seconds of "hora" set to the
// row's index within its day. The index i keeps counting across days, so row k always holds
// ValorDaLinha(k).
void PreencherDados(TkoLinhasRel& dados)
{
    int i = 0;
    for (int dia = 0; dia < 3; ++dia) {
        for (int n = 0; n < kLinhasPorDia[dia]; ++n, ++i) {
            dados.Adicionar({{"dia", TDataHora::Criar(2026, 12, 10 + dia)},
                             {"hora", TDataHora::Criar(2026, 12, 10 + dia, 8, 0, n)},
                             {"valor", ValorDaLinha(i)}});
        }
    }
}

TkoElementoRel Rotulo(const QString& texto)
{
    TkoElementoRel e;
    e.Texto = texto;
    return e;
}

// Right-anchored, 80 units wide and right-aligned; the field name is optional for elements such as
// page number, date or hour.
TkoElementoRel DoTipo(TkoTipoElemento tipo, const std::string& campo = {})
{
    TkoElementoRel e;
    e.Tipo = tipo;
    e.Campo = campo;
    e.Ancora = TkoAncora::kaDireita;
    e.Largura = 80;
    e.Alinhamento = Qt::AlignRight;
    return e;
}

TkoBandaRel Banda(double altura, std::vector<TkoElementoRel> elementos = {})
{
    TkoBandaRel b;
    b.Altura = altura;
    b.Elementos = std::move(elementos);
    return b;
}

// A list: page header, a group per day with header and sum, alternating detail, grand total, page numbers.
TkoRelatorio RelatorioDeLista(const TkoLinhasRel& dados)
{
    TkoRelatorio r;
    r.Titulo = QStringLiteral("Lista");
    r.CabecalhoPagina = Banda(100, {Rotulo(QStringLiteral("Cabeçalho"))});
    TkoGrupoRel grupo;
    grupo.Campo = "dia";
    TkoElementoRel dia = DoTipo(TkoTipoElemento::keCampo, "dia");
    // Formats the group's date as "10/12/2026", which the group header check expects.
    dia.Formato = "dd/mm/yyyy";
    grupo.Cabecalho = Banda(23, {dia});
    grupo.Rodape = Banda(17, {Rotulo(QStringLiteral("subtotal:")), DoTipo(TkoTipoElemento::keSoma, "valor")});
    r.Grupos.push_back(grupo);
    r.Detalhe = Banda(17, {DoTipo(TkoTipoElemento::keCampo, "valor")});
    r.Detalhe->Fundo = Qt::white;
    // The expected shading alternates by the row's index across the whole report, white for even
    // rows and this grey for odd ones.
    r.Detalhe->FundoAlternado = QColor(0xE5, 0xE5, 0xE5);
    r.Sumario = Banda(17, {Rotulo(QStringLiteral("total:")), DoTipo(TkoTipoElemento::keSoma, "valor")});
    TkoElementoRel pagina = DoTipo(TkoTipoElemento::kePagina);
    // %1 receives the page number and %2 the page count.
    pagina.Texto = QStringLiteral("Página: %1 de %2");
    pagina.Largura = 120;
    r.RodapePagina = Banda(30, {pagina});
    r.RodapePagina->LinhaNoTopo = true;
    // Only the address of dados is stored, so the caller's rows must stay alive while the report
    // is laid out.
    r.Dados = &dados;
    return r;
}

// Rasterising may shift a channel by a step or two.
bool Perto(const QColor& a, const QColor& b)
{
    // Allows up to 4 steps per channel.
    return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 &&
           std::abs(a.blue() - b.blue()) <= 4;
}

QString UltimoTexto(const TkoBandaPosta& b)
{
    // For a sum or footer band the last item is the value after its label; a band without items
    // yields an empty string.
    return b.Itens.empty() ? QString() : b.Itens.back().Texto;
}

} // namespace

void TkoRelatorioTeste::paginasRespeitamBandasGruposESomas()
{
    TkoLinhasRel dados;
    PreencherDados(dados);
    const TkoRelatorio rel = RelatorioDeLista(dados);
    const auto paginas = rel.Montar();
    // The 130 rows in these bands fill exactly three pages.
    QCOMPARE(paginas.size(), size_t{3});

    // The top margin, 5 mm in units of 1/96 inch: 5 * 96 / 25.4 ≈ 18.9.
    const double topo = 5 * 96 / 25.4;
    const double fimDaArea = topo + rel.AreaUtil().height();
    std::vector<const TkoBandaPosta*> corpo; // every body band in order, across pages
    std::vector<size_t> ultimoDaPagina;
    for (size_t p = 0; p < paginas.size(); ++p) {
        const auto& bandas = paginas[p].Bandas;
        QVERIFY(bandas.size() >= 3);
        QCOMPARE(bandas.front().Tipo, TkoTipoBanda::kbCabecalhoPagina);
        QCOMPARE(bandas.front().Caixa.top(), topo);
        QCOMPARE(bandas.back().Tipo, TkoTipoBanda::kbRodapePagina);
        QCOMPARE(bandas.back().Caixa.bottom(), fimDaArea);
        QCOMPARE(UltimoTexto(bandas.back()), QStringLiteral("Página: %1 de %2").arg(p + 1).arg(paginas.size()));
        double y = bandas.front().Caixa.bottom();
        for (size_t b = 1; b + 1 < bandas.size(); ++b) {
            QCOMPARE(bandas[b].Caixa.top(), y); // stacked without gaps or overlaps
            y = bandas[b].Caixa.bottom();
            QVERIFY(y <= bandas.back().Caixa.top());
            corpo.push_back(&bandas[b]);
        }
        // A group header never ends a page away from its first row.
        QVERIFY(bandas[bandas.size() - 2].Tipo != TkoTipoBanda::kbCabecalhoGrupo);
        // Counts the body bands up to this page, so corpo[ultimoDaPagina[p] - 1] is the last body
        // band on page p and corpo[ultimoDaPagina[p]] the first on the next page.
        ultimoDaPagina.push_back(corpo.size());
    }
    // A page ends only when the next band would not have fitted above the footer.
    for (size_t p = 0; p + 1 < paginas.size(); ++p) {
        const auto* ultimo = corpo[ultimoDaPagina[p] - 1];
        const auto* proximo = corpo[ultimoDaPagina[p]];
        const double espaco = paginas[p].Bandas.back().Caixa.top() - ultimo->Caixa.bottom();
        // A group header may move to the next page even when it fits, so that it stays with its
        // first row.
        QVERIFY2(proximo->Caixa.height() > espaco || proximo->Tipo == TkoTipoBanda::kbCabecalhoGrupo,
                 "página quebrada cedo demais");
    }

    // Band sequence: header, its rows, its subtotal, per day; then the total.
    std::vector<TkoMoeda> subtotais;
    // soma restarts at each group header, while total keeps running to the summary.
    TkoMoeda soma, total;
    int linha = 0, dia = 0, detalhes = 0;
    for (const auto* b : corpo) {
        switch (b->Tipo) {
        case TkoTipoBanda::kbCabecalhoGrupo:
            QCOMPARE(b->Itens.front().Texto, QStringLiteral("%1/12/2026").arg(10 + dia));
            soma = TkoMoeda{};
            break;
        case TkoTipoBanda::kbDetalhe:
            QCOMPARE(b->Itens.front().Texto, QString::fromStdString(ValorDaLinha(linha).Formatar()));
            // The parity follows the global row index, not the row's position on its page or in
            // its group.
            QCOMPARE(b->Fundo, linha % 2 == 0 ? QColor(Qt::white) : QColor(0xE5, 0xE5, 0xE5));
            soma += ValorDaLinha(linha);
            total += ValorDaLinha(linha);
            ++linha;
            ++detalhes;
            break;
        case TkoTipoBanda::kbRodapeGrupo:
            // Each group footer must close exactly that day's rows before the next day begins.
            QCOMPARE(detalhes, kLinhasPorDia[dia]);
            QCOMPARE(UltimoTexto(*b), QString::fromStdString(soma.Formatar()));
            detalhes = 0;
            ++dia;
            break;
        case TkoTipoBanda::kbSumario:
            QCOMPARE(UltimoTexto(*b), QString::fromStdString(total.Formatar()));
            break;
        default:
            QFAIL("banda inesperada no corpo");
        }
    }
    QCOMPARE(dia, 3);
    QCOMPARE(corpo.back()->Tipo, TkoTipoBanda::kbSumario);
}

// With no rows the only page holds the page header, a summary of 0,00 and the footer, and no group
// bands at all.
void TkoRelatorioTeste::semLinhasSaiSoOSumarioComZero()
{
    TkoLinhasRel vazio;
    const TkoRelatorio rel = RelatorioDeLista(vazio);
    const auto paginas = rel.Montar();
    QCOMPARE(paginas.size(), size_t{1});
    const auto& bandas = paginas[0].Bandas;
    QCOMPARE(bandas.size(), size_t{3});
    QCOMPARE(bandas[1].Tipo, TkoTipoBanda::kbSumario);
    QCOMPARE(UltimoTexto(bandas[1]), QStringLiteral("0,00"));
    QCOMPARE(UltimoTexto(bandas[2]), QStringLiteral("Página: 1 de 1"));
}

void TkoRelatorioTeste::ancorasDosElementos_data()
{
    // The anchor travels as an int and is cast back in the test.
    QTest::addColumn<int>("ancora");
    QTest::addColumn<bool>("autoTamanho");
    QTest::addRow("esquerda") << int(TkoAncora::kaEsquerda) << false;
    QTest::addRow("direita") << int(TkoAncora::kaDireita) << false;
    QTest::addRow("centro") << int(TkoAncora::kaCentro) << false;
    QTest::addRow("centro com auto-tamanho") << int(TkoAncora::kaCentro) << true;
    QTest::addRow("largura") << int(TkoAncora::kaLargura) << false;
}

// A single 16-point label placed 6 units from the left and 30 from the top, 75 wide, in a 110-high
// title band, checked under each anchor. Left keeps Esquerda and the width, right ignores Esquerda
// and touches the band's right edge, centre centres the box and widens it only with auto-size, and
// Largura stretches from Esquerda to the right edge.
void TkoRelatorioTeste::ancorasDosElementos()
{
    QFETCH(int, ancora);
    QFETCH(bool, autoTamanho);
    TkoRelatorio rel;
    TkoElementoRel e = Rotulo(QStringLiteral("Texto de largura qualquer"));
    e.Ancora = TkoAncora(ancora);
    e.AutoTamanho = autoTamanho;
    e.Esquerda = 6;
    e.Topo = 30;
    e.Largura = 75;
    e.TamanhoFonte = 16;
    rel.Titulos.push_back(Banda(110, {e}));
    const auto paginas = rel.Montar();
    const TkoBandaPosta& banda = paginas.at(0).Bandas.at(0);
    const QRectF caixa = banda.Itens.at(0).Caixa;
    // Topo is measured from the band's top under every anchor.
    QCOMPARE(caixa.top(), banda.Caixa.top() + 30);
    QVERIFY(caixa.height() > 16); // one line of a 16-point font, in 1/96 inch
    switch (TkoAncora(ancora)) {
    case TkoAncora::kaEsquerda:
        QCOMPARE(caixa.left(), banda.Caixa.left() + 6);
        QCOMPARE(caixa.width(), 75.0);
        break;
    case TkoAncora::kaDireita:
        QCOMPARE(caixa.right(), banda.Caixa.right());
        QCOMPARE(caixa.width(), 75.0);
        break;
    case TkoAncora::kaCentro:
        QCOMPARE(caixa.center().x(), banda.Caixa.center().x());
        if (autoTamanho) {
            QVERIFY(caixa.width() > 75); // 25 characters of 16 points are wider than 75 units
        }
        break;
    case TkoAncora::kaLargura:
        QCOMPARE(caixa.left(), banda.Caixa.left() + 6);
        QCOMPARE(caixa.right(), banda.Caixa.right());
        break;
    }
}

void TkoRelatorioTeste::dataEHoraVemDoRelogio()
{
    // Date and hour elements must show this fixed moment as "04/03/2026" and "05:06:07".
    teste::TRelogioFalso relogio(TDataHora::Criar(2026, 3, 4, 5, 6, 7));
    TkoRelatorio rel;
    rel.Titulos.push_back(Banda(40, {DoTipo(TkoTipoElemento::keData), DoTipo(TkoTipoElemento::keHora)}));
    const auto paginas = rel.Montar();
    const auto& itens = paginas.at(0).Bandas.at(0).Itens;
    QCOMPARE(itens.at(0).Texto, QStringLiteral("04/03/2026"));
    QCOMPARE(itens.at(1).Texto, QStringLiteral("05:06:07"));
}

void TkoRelatorioTeste::ganchoDeTextoGuardaEstadoEntreElementos()
{
    // One field keeps the page number and shows nothing; the next one shows it with the page count.
    TkoLinhasRel dados;
    PreencherDados(dados);
    TkoRelatorio rel = RelatorioDeLista(dados);
    QString guardada;
    TkoElementoRel pagina = DoTipo(TkoTipoElemento::kePagina);
    pagina.Texto = QStringLiteral("%1");
    // The first hook receives "%1" already filled with the page number, stores it and clears its
    // own text. It runs before the second hook because the footer's elements are processed in
    // order.
    pagina.AoObterTexto = [&guardada](QString& texto, const TkoContextoRel&) {
        guardada = texto;
        texto.clear();
    };
    TkoElementoRel paginas = DoTipo(TkoTipoElemento::kePagina);
    paginas.Texto = QStringLiteral("%2");
    // The second hook receives the page count and prepends the stored number; on page 2 of 3 this
    // gives "Página: 2 de 3".
    paginas.AoObterTexto = [&guardada](QString& texto, const TkoContextoRel&) {
        texto = QStringLiteral("Página: ") + guardada + QStringLiteral(" de ") + texto;
    };
    rel.RodapePagina->Elementos = {pagina, paginas};
    const auto resultado = rel.Montar();
    QCOMPARE(resultado.size(), size_t{3});
    const auto& rodape = resultado[1].Bandas.back();
    QCOMPARE(rodape.Itens.at(0).Texto, QString());
    QCOMPARE(rodape.Itens.at(1).Texto, QStringLiteral("Página: 2 de 3"));
}

void TkoRelatorioTeste::pdfTemAsPaginasOTextoEAsCores()
{
    TkoLinhasRel dados;
    PreencherDados(dados);
    TkoRelatorio rel = RelatorioDeLista(dados);
    TkoElementoRel imagem;
    imagem.Tipo = TkoTipoElemento::keImagem;
    imagem.Esquerda = 0;
    imagem.Largura = 180;
    imagem.Altura = 70;
    imagem.Esticar = true;
    imagem.Proporcional = true;
    // A 40 by 10 red image stretched proportionally into 180 by 70 scales by 4.5 to 180 by 45,
    // leaving 12.5 units of white above and below.
    imagem.Imagem = QImage(40, 10, QImage::Format_RGB32);
    imagem.Imagem.fill(Qt::red);
    rel.CabecalhoPagina->Elementos.push_back(imagem);

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lista.pdf"));
    // GravarPDF returns the number of pages it wrote.
    QCOMPARE(rel.GravarPDF(arquivo), 3);
    QCOMPARE(teste::PaginasDoPdf(arquivo), 3);
    const QString texto = teste::TextoDoPdf(arquivo);
    QVERIFY(texto.contains(QStringLiteral("Página: 2 de 3")));
    QVERIFY(texto.contains(QStringLiteral("12/12/2026")));
    QVERIFY(texto.contains(QStringLiteral("subtotal:")));

    // Colours where the layout put them: the logo kept its proportions (180 x 45, centred in 180 x 70)
    // and the second detail row is grey at its left edge, where no text is.
    const QImage pagina = teste::PaginaComoImagem(arquivo, 1);
    QVERIFY(!pagina.isNull());
    // The layout's coordinates are used directly as pixel positions on the rendered first page.
    const auto bandas = rel.Montar().at(0).Bandas;
    const QRectF logo = bandas.at(0).Itens.back().Caixa;
    QVERIFY(Perto(pagina.pixelColor(logo.center().toPoint()), Qt::red));
    // 30 units below the logo's centre lies past its half-height of 22.5 but still inside its
    // 70-high box, so the spot must be white.
    QVERIFY(Perto(pagina.pixelColor((logo.center() + QPointF(0, 30)).toPoint()), Qt::white));
    // The first detail band that is not white is the second row.
    const auto segunda = std::find_if(bandas.begin(), bandas.end(), [](const TkoBandaPosta& b) {
        return b.Tipo == TkoTipoBanda::kbDetalhe && b.Fundo != QColor(Qt::white);
    });
    QVERIFY(segunda != bandas.end());
    // The point 3 units from the left edge lies clear of the right-aligned value.
    QVERIFY(Perto(pagina.pixelColor((segunda->Caixa.topLeft() + QPointF(3, 8)).toPoint()), QColor(0xE5, 0xE5, 0xE5)));
}

void TkoRelatorioTeste::previaModalMostraAsPaginas()
{
    TkoLinhasRel dados;
    PreencherDados(dados);
    TkoRelatorio rel = RelatorioDeLista(dados);
    rel.Titulo = QStringLiteral("Lista para conferência");
    rel.Zoom = 1.4;
    int paginas = 0;
    double zoom = 0;
    QString titulo;
    // The hook runs once the preview opens, reads its title, page count and zoom, and closes it so
    // that the modal Visualizar returns.
    teste::AoAbrirDialogo(
        [&](QWidget* janela) {
            titulo = janela->windowTitle();
            if (auto* vista = janela->findChild<QPrintPreviewWidget*>()) {
                paginas = vista->pageCount();
                zoom = vista->zoomFactor();
            }
            janela->close();
        },
        "QPrintPreviewDialog");
    rel.Visualizar();
    // The window title is the report's Titulo prefixed with "Tecoro — ".
    QCOMPARE(titulo, QStringLiteral("Tecoro — Lista para conferência"));
    QCOMPARE(paginas, 3);
    QCOMPARE(zoom, 1.4);
}

QTEST_MAIN(TkoRelatorioTeste)
