/*
 * Lays a banded report out on pages and paints it. Montar walks the titles, then the data rows
 * with their group headers, details and group footers, then the summary, stacking each band under
 * the last and opening a page when a band would cross the page footer. Once the page count is
 * known, it turns each band's elements into text and boxes. Pintar draws those pages on any paged
 * device, and Renderizar, GravarPDF and the preview all reuse it. The preview goes through a hook
 * set by DefinirVisualizacaoRel, or through the preview module loaded at run time.
 */
#include "printing/ui/TkoRelatorio.h"

#include "domain/TkoExcecao.h"
#include "domain/TkoRelogio.h"
#include "forms/TkoTituloJanela.h"
#include "printing/ui/TkoPreviaA4.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QLibrary>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace tecoro {

namespace {

constexpr double kUnidadesPorPolegada = 96.0;
constexpr double kMmPorPolegada = 25.4;

double MmParaUnidades(double mm)
{
    // Example: 25.4 mm gives 96 units, and a 5 mm margin gives about 18.9 units.
    return mm * kUnidadesPorPolegada / kMmPorPolegada;
}

std::function<void(const TkoRelatorio&)>& VisualizacaoInstalada()
{
    // Function-local static, empty until DefinirVisualizacaoRel sets it; while it is empty,
    // Visualizar uses the preview module.
    static std::function<void(const TkoRelatorio&)> visualizar;
    return visualizar;
}

// Font metrics are taken on an image of 96 dots per inch, so that one pixel is one report unit.
const QPaintDevice& DispositivoDeMedida()
{
    static const QImage imagem = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // 96 / 0.0254 is about 3779.5, rounded to 3780 dots per metre on both axes.
        const int pontosPorMetro = static_cast<int>(std::lround(kUnidadesPorPolegada / 0.0254));
        i.setDotsPerMeterX(pontosPorMetro);
        i.setDotsPerMeterY(pontosPorMetro);
        return i;
    }();
    return imagem;
}

// Variant equality: values of different alternatives compare unequal and two empty values compare
// equal, so a group field absent from every row never starts a new group.
bool Iguais(const TkoValorRel& a, const TkoValorRel& b)
{
    return a == b;
}

// Adds campo over the half-open row range [inicio, fim), keeping money and whole numbers apart and
// skipping text, dates and empty values. Example: rows holding the integers 3 and 4 give the
// integer 7, while an empty range or null data gives zero money.
TkoValorRel Somar(const TkoFonteDadosRel* dados, const std::string& campo, int inicio, int fim)
{
    if (dados == nullptr) {
        return TkoMoeda{};
    }
    TkoMoeda moeda;
    std::int64_t inteiro = 0;
    bool temMoeda = false;
    for (int i = inicio; i < fim; ++i) {
        const TkoValorRel v = dados->Valor(i, campo);
        if (const auto* m = std::get_if<TkoMoeda>(&v)) {
            moeda += *m;
            temMoeda = true;
        }
        else if (const auto* n = std::get_if<std::int64_t>(&v)) {
            inteiro += *n;
        }
    }
    // Money wins as soon as any row held money, and a zero integer total is also returned as zero
    // money; the integer part is then converted with TkoMoeda::DeReais and added.
    if (temMoeda || inteiro == 0) {
        return moeda + TkoMoeda::DeReais(inteiro);
    }
    return inteiro;
}

// A band waiting for its page: what it shows depends on the row it was placed for and the rows it sums.
struct TColocacao
{
    TkoTipoBanda Tipo;
    const TkoBandaRel* Banda;
    double Topo;
    // Row whose fields keCampo elements show; -1 leaves them empty.
    int Linha;
    // Inicio and Fim bound the half-open row range that keSoma elements add up.
    int Inicio;
    int Fim;
    // Set on odd detail rows; it selects FundoAlternado when that colour is valid.
    bool Alternada;
};

QFont FonteDoElemento(const TkoRelatorio& rel, const TkoElementoRel& e)
{
    QFont fonte(rel.Fonte);
    // Steers Qt's font matching towards a fixed-pitch face when Fonte is not available.
    fonte.setStyleHint(QFont::TypeWriter);
    // An element size of 0 or less falls back to the report's size.
    fonte.setPointSizeF(e.TamanhoFonte > 0 ? e.TamanhoFonte : rel.TamanhoFonte);
    fonte.setBold(e.Negrito);
    return fonte;
}

} // namespace

TkoValorRel TkoLinhasRel::Valor(int linha, const std::string& campo) const
{
    // Out-of-range rows and unknown fields both yield the empty alternative, which
    // FormatarValorRel turns into empty text.
    if (linha < 0 || linha >= Linhas()) {
        return {};
    }
    const auto& l = FLinhas[static_cast<std::size_t>(linha)];
    const auto it = l.find(campo);
    return it == l.end() ? TkoValorRel{} : it->second;
}

QString FormatarValorRel(const TkoValorRel& valor, const std::string& formato)
{
    if (const auto* t = std::get_if<std::string>(&valor)) {
        return QString::fromStdString(*t);
    }
    if (const auto* n = std::get_if<std::int64_t>(&valor)) {
        return QString::number(*n);
    }
    if (const auto* m = std::get_if<TkoMoeda>(&valor)) {
        return QString::fromStdString(m->Formatar());
    }
    if (const auto* d = std::get_if<TDataHora>(&valor)) {
        // The zero date-time prints as nothing rather than as a date.
        if (d->Zero()) {
            return {};
        }
        return QString::fromStdString(d->Formatar(formato.empty() ? "dd/mm/yyyy hh:nn:ss" : formato));
    }
    return {};
}

QSizeF TkoRelatorio::AreaUtil() const
{
    // Paper size in millimetres from Qt's page table. For A4 (210 × 297 mm) with 5 mm margins, the
    // area is 200 × 287 mm, about 755.9 × 1084.7 units.
    const QSizeF papel = QPageSize(Papel).size(QPageSize::Millimeter);
    return {MmParaUnidades(papel.width() - MargensMm.left() - MargensMm.right()),
            MmParaUnidades(papel.height() - MargensMm.top() - MargensMm.bottom())};
}

std::vector<TkoPaginaRel> TkoRelatorio::Montar() const
{
    const QSizeF area = AreaUtil();
    const double esquerda = MmParaUnidades(MargensMm.left());
    const double topo = MmParaUnidades(MargensMm.top());
    const double alturaRodape = RodapePagina ? RodapePagina->Altura : 0.0;
    // Lowest y a body band may reach, with the page footer reserved below it. Example: A4, 5 mm
    // margins and a 20-unit footer give about 18.9 + 1084.7 − 20 = 1083.6.
    const double limite = topo + area.height() - alturaRodape;

    std::vector<std::vector<TColocacao>> paginas;
    double y = topo;
    // True until a body band lands on the current page; the page header does not count.
    bool corpoVazio = true;
    auto novaPagina = [&] {
        paginas.emplace_back();
        y = topo;
        if (CabecalhoPagina) {
            paginas.back().push_back({TkoTipoBanda::kbCabecalhoPagina, &*CabecalhoPagina, y, -1, 0, 0, false});
            y += CabecalhoPagina->Altura;
        }
        corpoVazio = true;
    };
    // folga: height of the band that must follow on the same page.
    auto colocar = [&](TkoTipoBanda tipo, const TkoBandaRel& banda, int linha, int inicio, int fim, bool alternada,
                       double folga = 0) {
        // A band moves on only when the page already holds a body band, so a band taller than the
        // page is still placed, overflowing, instead of opening empty pages without end. folga
        // counts only in this fit test; y advances by the band's own height.
        if (!corpoVazio && y + banda.Altura + folga > limite) {
            novaPagina();
        }
        paginas.back().push_back({tipo, &banda, y, linha, inicio, fim, alternada});
        y += banda.Altura;
        corpoVazio = false;
    };

    novaPagina();
    for (const auto& banda : Titulos) {
        colocar(TkoTipoBanda::kbTitulo, banda, -1, 0, 0, false);
    }

    // Null Dados means zero rows: no detail or group bands, and sums over an empty range.
    const int linhas = Dados != nullptr ? Dados->Linhas() : 0;
    const int niveis = static_cast<int>(Grupos.size());
    std::vector<int> inicioGrupo(Grupos.size(), 0);
    // Closes levels from the innermost down to ate. Each footer sees the last row fim − 1 and sums
    // from that level's first row up to fim.
    auto fecharGrupos = [&](int ate, int fim) {
        for (int g = niveis - 1; g >= ate; --g) {
            if (Grupos[g].Rodape) {
                colocar(TkoTipoBanda::kbRodapeGrupo, *Grupos[g].Rodape, fim - 1, inicioGrupo[g], fim, false);
            }
        }
    };
    // Height of what directly follows level g's header: the next inner level that has a header,
    // otherwise the detail, otherwise 0.
    auto alturaSeguinte = [&](int g) {
        for (int h = g + 1; h < niveis; ++h) {
            if (Grupos[h].Cabecalho) {
                return Grupos[h].Cabecalho->Altura;
            }
        }
        return Detalhe ? Detalhe->Altura : 0.0;
    };
    for (int i = 0; i < linhas; ++i) {
        // muda is the outermost level whose value changed; niveis means nothing changed, so no
        // footer or header is placed. Example with groups city then district: if row 5 keeps row
        // 4's city but not its district, muda is 1. The district footer then sums from its start
        // to row 4, and a district header opens at row 5. A change at an outer level also reopens
        // every level inside it.
        int muda = niveis;
        // The first row opens every level without closing any.
        if (i == 0) {
            muda = 0;
        }
        else {
            for (int g = 0; g < niveis; ++g) {
                if (!Iguais(Dados->Valor(i, Grupos[g].Campo), Dados->Valor(i - 1, Grupos[g].Campo))) {
                    muda = g;
                    break;
                }
            }
            fecharGrupos(muda, i);
        }
        for (int g = muda; g < niveis; ++g) {
            inicioGrupo[g] = i;
            if (Grupos[g].Cabecalho) {
                colocar(TkoTipoBanda::kbCabecalhoGrupo, *Grupos[g].Cabecalho, i, i, i, false, alturaSeguinte(g));
            }
        }
        if (Detalhe) {
            // Rows 1, 3, 5 and so on are marked for the alternate background.
            colocar(TkoTipoBanda::kbDetalhe, *Detalhe, i, i, i + 1, i % 2 == 1);
        }
    }
    // With no rows no group was opened, so there is nothing to close.
    if (linhas > 0) {
        fecharGrupos(0, linhas);
    }
    if (Sumario) {
        // The summary sums every row, from 0 to linhas.
        colocar(TkoTipoBanda::kbSumario, *Sumario, -1, 0, linhas, false);
    }
    if (RodapePagina) {
        for (auto& pagina : paginas) {
            // Added after all body bands so every page gets one, pinned at limite, the space held
            // free above the footer.
            pagina.push_back({TkoTipoBanda::kbRodapePagina, &*RodapePagina, limite, -1, 0, 0, false});
        }
    }

    // Texts are evaluated in page, band and element order, once the number of pages is known.
    const int total = static_cast<int>(paginas.size());
    // Read once, so every date and time element in the report shows the same instant.
    const TDataHora agora = Agora();
    std::vector<TkoPaginaRel> resultado(paginas.size());
    for (int p = 0; p < total; ++p) {
        for (const auto& c : paginas[p]) {
            TkoBandaPosta posta;
            posta.Tipo = c.Tipo;
            posta.Banda = c.Banda;
            // Bands span the full usable width; the left margin is added here, while Topo already
            // includes the top margin.
            posta.Caixa = QRectF(esquerda, c.Topo, area.width(), c.Banda->Altura);
            posta.Fundo = c.Alternada && c.Banda->FundoAlternado.isValid() ? c.Banda->FundoAlternado : c.Banda->Fundo;
            const TkoContextoRel contexto{p + 1, total, c.Linha};
            for (const auto& e : c.Banda->Elementos) {
                QString texto;
                switch (e.Tipo) {
                case TkoTipoElemento::keRotulo:
                    texto = e.Texto;
                    break;
                case TkoTipoElemento::keCampo:
                    // Bands placed with row -1 (page header and footer, titles, summary) leave
                    // field elements empty.
                    if (Dados != nullptr && c.Linha >= 0) {
                        texto = FormatarValorRel(Dados->Valor(c.Linha, e.Campo), e.Formato);
                    }
                    break;
                case TkoTipoElemento::keSoma:
                    texto = FormatarValorRel(Somar(Dados, e.Campo, c.Inicio, c.Fim), e.Formato);
                    break;
                case TkoTipoElemento::keData:
                    texto = FormatarValorRel(agora, e.Formato.empty() ? "dd/mm/yyyy" : e.Formato);
                    break;
                case TkoTipoElemento::keHora:
                    texto = FormatarValorRel(agora, e.Formato.empty() ? "hh:nn:ss" : e.Formato);
                    break;
                case TkoTipoElemento::kePagina:
                    // Example: "Página %1 de %2" on page 2 of 5 becomes "Página 2 de 5".
                    texto = QString(e.Texto)
                                .replace(QStringLiteral("%1"), QString::number(p + 1))
                                .replace(QStringLiteral("%2"), QString::number(total));
                    break;
                case TkoTipoElemento::keImagem:
                    break;
                }
                // The hook runs before measuring, so an auto-sized element fits whatever text the
                // hook left.
                if (e.AoObterTexto) {
                    e.AoObterTexto(texto, contexto);
                }
                const QFontMetricsF medida(FonteDoElemento(*this, e), &DispositivoDeMedida());
                // Height 0 gives one line of the element's font, measured at 96 dpi.
                const double altura = e.Altura > 0 ? e.Altura : medida.height();
                double largura = e.Largura;
                // AutoTamanho takes precedence over kaLargura; images keep their Largura. Example:
                // a text advance of 37.2 units gives a width of ceil(37.2) + 2 = 40.
                if (e.AutoTamanho && e.Tipo != TkoTipoElemento::keImagem) {
                    largura = std::ceil(medida.horizontalAdvance(texto)) + 2;
                }
                else if (e.Ancora == TkoAncora::kaLargura) {
                    largura = area.width() - e.Esquerda;
                }
                double x = e.Esquerda;
                // With kaDireita and kaCentro, Esquerda is ignored. Example: a 40-unit element in
                // a 755.9-unit area sits at x 715.9 on the right, or at 357.95 when centred.
                if (e.Ancora == TkoAncora::kaDireita) {
                    x = area.width() - largura;
                }
                else if (e.Ancora == TkoAncora::kaCentro) {
                    x = (area.width() - largura) / 2;
                }
                // Page coordinates: the left margin plus x, and the band's top plus the element's
                // own offset.
                posta.Itens.push_back({&e, QRectF(esquerda + x, c.Topo + e.Topo, largura, altura), texto});
            }
            resultado[p].Bandas.push_back(std::move(posta));
        }
    }
    return resultado;
}

namespace {

// Draws laid-out pages; false when the device cannot be painted on.
// The preview's module, loaded at the first preview and kept for the process. Looked for beside the executable
// only: the program never loads code from a folder it was built in.
TkoMostrarPrevia MostrarPrevia()
{
    // Kept after the first successful resolve; a failed resolve leaves it null, so the next
    // preview tries to load the module again.
    static TkoMostrarPrevia mostrar = nullptr;
    if (mostrar == nullptr) {
        QLibrary modulo(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kModuloPrevia)));
        // The QLibrary object goes out of scope, but Qt does not unload a library when its
        // QLibrary is destroyed, so the resolved pointer stays callable.
        mostrar = reinterpret_cast<TkoMostrarPrevia>(modulo.resolve(kMostrarPrevia));
        if (mostrar == nullptr) {
            throw ETecoro("Não foi possível abrir a visualização de impressão: o módulo \"" +
                          modulo.fileName().toStdString() + "\" está ausente ou inválido (" +
                          modulo.errorString().toStdString() + ").");
        }
    }
    return mostrar;
}

// Paints the pages in order, calling newPage between them. For each band it draws the background,
// then the top rule, then the items. Returns false only when the painter cannot begin on the
// device.
bool Pintar(const TkoRelatorio& rel, QPagedPaintDevice& dispositivo, const std::vector<TkoPaginaRel>& paginas)
{
    QPainter pintor;
    if (!pintor.begin(&dispositivo)) {
        return false;
    }
    // Report units are 1/96 inch; the font size is scaled back so that points stay points on the device.
    const double dpi = dispositivo.logicalDpiY();
    const double escala = dpi / kUnidadesPorPolegada;
    // Example: a 600-dpi PDF gives escala 6.25, so a 755.9-unit width covers about 4724 device
    // pixels.
    pintor.scale(escala, escala);
    pintor.setRenderHint(QPainter::Antialiasing);
    bool primeira = true;
    for (const auto& pagina : paginas) {
        if (!primeira) {
            dispositivo.newPage();
        }
        primeira = false;
        for (const auto& banda : pagina.Bandas) {
            if (banda.Fundo.isValid()) {
                pintor.fillRect(banda.Caixa, banda.Fundo);
            }
            if (banda.Banda->LinhaNoTopo) {
                // One report unit wide, since the pen is scaled along with the painter.
                pintor.setPen(QPen(Qt::black, 1));
                pintor.drawLine(banda.Caixa.topLeft(), banda.Caixa.topRight());
            }
            for (const auto& item : banda.Itens) {
                const TkoElementoRel& e = *item.Elemento;
                if (e.Tipo == TkoTipoElemento::keImagem) {
                    if (e.Imagem.isNull()) {
                        continue;
                    }
                    QRectF alvo = item.Caixa;
                    if (!e.Esticar) {
                        // Not stretched: natural pixel size, with each side clipped to the box's
                        // side separately.
                        alvo.setSize(e.Imagem.size().toSizeF().boundedTo(item.Caixa.size()));
                    }
                    else if (e.Proporcional) {
                        // Stretched proportionally: the largest size with the image's shape that
                        // fits the box. Stretched without Proporcional, the box size itself is
                        // kept.
                        alvo.setSize(e.Imagem.size().toSizeF().scaled(item.Caixa.size(), Qt::KeepAspectRatio));
                    }
                    QImage imagem = e.Imagem;
                    if (!e.Suavizar) {
                        // Enlarged here by a whole factor with hard edges, and placed pixel for pixel, so every
                        // module keeps one width and no viewer or printer driver blurs it.
                        const QSizeF px = alvo.size() * escala;
                        const double cabe = std::min({px.width() / imagem.width(), px.height() / imagem.height(),
                                                      4000.0 / imagem.width(), 4000.0 / imagem.height()});
                        // A whole enlargement factor that fits the target in device pixels and
                        // keeps each side at most 4000 pixels, never below 1. Example: a 25 × 25
                        // code in a 30-unit box at escala 6.25 has 187.5 px to fill. Factor 7
                        // gives 175 px, drawn 28 units wide.
                        const int fator = std::max(1, static_cast<int>(cabe));
                        imagem = imagem.scaled(imagem.size() * fator, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                        alvo.setSize(imagem.size().toSizeF() / escala);
                    }
                    // Whatever size was chosen, the image is centred in its box.
                    alvo.moveCenter(item.Caixa.center());
                    pintor.setRenderHint(QPainter::SmoothPixmapTransform, e.Suavizar);
                    // Kept exact in a PDF: a lossy copy would smear the edges a reader looks for.
                    pintor.setRenderHint(QPainter::LosslessImageRendering, !e.Suavizar);
                    pintor.drawImage(alvo, imagem);
                    continue;
                }
                if (item.Texto.isEmpty()) {
                    continue;
                }
                QFont fonte = FonteDoElemento(rel, e);
                // Example: 8 pt at escala 6.25 is set as 1.28 pt and comes out at 8 pt after the
                // painter's scaling.
                fonte.setPointSizeF(fonte.pointSizeF() / escala);
                pintor.setFont(fonte);
                pintor.setPen(e.Cor);
                Qt::Alignment alinhamento = e.Alinhamento;
                // Without a vertical flag, the text sits against the box's top.
                if (!(alinhamento & Qt::AlignVertical_Mask)) {
                    alinhamento |= Qt::AlignTop;
                }
                // TextSingleLine treats line breaks in the text as spaces, so it never takes more
                // than one line.
                pintor.drawText(item.Caixa, static_cast<int>(alinhamento) | Qt::TextSingleLine, item.Texto);
            }
        }
    }
    pintor.end();
    return true;
}

} // namespace

int TkoRelatorio::Renderizar(QPagedPaintDevice& dispositivo) const
{
    // Layout runs first; if the painter cannot begin, the call throws and nothing is painted.
    const auto paginas = Montar();
    if (!Pintar(*this, dispositivo, paginas)) {
        throw ETecoro("Não foi possível iniciar a impressão do relatório.");
    }
    return static_cast<int>(paginas.size());
}

int TkoRelatorio::GravarPDF(const QString& arquivo) const
{
    QPdfWriter pdf(arquivo);
    pdf.setPageSize(QPageSize(Papel));
    // Zero device margins let MargensMm alone place the content, as Renderizar expects; at 600 dpi
    // the scale in Pintar is 6.25.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(600);
    pdf.setTitle(Titulo);
    pdf.setCreator(QStringLiteral("Tecoro"));
    const auto paginas = Montar();
    if (!Pintar(*this, pdf, paginas)) {
        throw ETecoro("Não foi possível gravar o arquivo " + arquivo.toStdString());
    }
    return static_cast<int>(paginas.size());
}

void TkoRelatorio::Visualizar(QWidget* pai) const
{
    // An installed hook replaces the preview entirely, and nothing is laid out here in that case.
    if (VisualizacaoInstalada()) {
        VisualizacaoInstalada()(*this);
        return;
    }
    // Laid out once, before the window opens: layout errors reach the caller, and printing from the preview
    // paints exactly the pages that were shown.
    const auto paginas = Montar();
    TkoPedidoPrevia pedido;
    pedido.Papel = Papel;
    pedido.Titulo = Titulo;
    pedido.TituloJanela = TituloJanela(Titulo);
    pedido.Zoom = Zoom;
    pedido.LarguraDaPagina = LarguraDaPagina;
    pedido.Pai = pai;
    // Captures paginas by reference: the module's call below runs the dialog modally and returns
    // only when it closes, and every repaint reuses these pages.
    pedido.Pintar = [this, &paginas](QPagedPaintDevice& destino) { Pintar(*this, destino, paginas); };
    MostrarPrevia()(pedido);
}

void DefinirVisualizacaoRel(std::function<void(const TkoRelatorio&)> visualizar)
{
    // Overwrites the static hook; an empty function switches it off again.
    VisualizacaoInstalada() = std::move(visualizar);
}

} // namespace tecoro
