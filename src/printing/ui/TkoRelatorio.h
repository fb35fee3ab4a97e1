// A small banded report engine over QPainter: a report is a description (bands of elements) plus rows of
// data; the engine lays the bands out on pages and paints them on any paged device (printer, PDF writer).
// Positions and sizes are in report units of 1/96 inch, measured from the page's margins. Window thread only.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QPagedPaintDevice;
class QWidget;

namespace tecoro {

// A value of one field of one row: nothing, text (UTF-8), whole number, money or date-time.
using TkoValorRel = std::variant<std::monostate, std::string, std::int64_t, TkoMoeda, TDataHora>;

// Rows that feed the detail band, one detail per row, in order.
class TkoFonteDadosRel
{
public:
    virtual ~TkoFonteDadosRel() = default;
    virtual int Linhas() const = 0;
    // The value of a field in a row (0-based); nothing for an unknown field.
    virtual TkoValorRel Valor(int linha, const std::string& campo) const = 0;
};

// Rows kept in memory, for reports built from records rather than from a table.
class TkoLinhasRel final : public TkoFonteDadosRel
{
public:
    using TLinha = std::map<std::string, TkoValorRel>;
    void Adicionar(TLinha linha) { FLinhas.push_back(std::move(linha)); }
    int Linhas() const override { return static_cast<int>(FLinhas.size()); }
    TkoValorRel Valor(int linha, const std::string& campo) const override;

private:
    std::vector<TLinha> FLinhas;
};

// A value as text: money as "#,0.00", a date-time with formato (TDataHora letters; "dd/mm/yyyy hh:nn:ss" when
// empty, nothing for the zero date), a number in decimal.
QString FormatarValorRel(const TkoValorRel& valor, const std::string& formato = {});

enum class TkoTipoElemento {
    keRotulo, // fixed Texto
    keCampo,  // Campo of the current row
    keSoma,   // sum of Campo over the band's rows: the group's in a group footer, every row in the summary
    keData,   // the clock's current date-time with Formato ("dd/mm/yyyy" when empty)
    keHora,   // the same with "hh:nn:ss" when Formato is empty
    kePagina, // Texto with "%1" replaced by the page number and "%2" by the number of pages
    keImagem, // Imagem
};

enum class TkoAncora {
    kaEsquerda, // Esquerda from the band's left edge
    kaDireita,  // against the band's right edge (Esquerda is ignored)
    kaCentro,   // centred in the band
    kaLargura,  // from Esquerda to the band's right edge
};

// What an element's text hook may read.
struct TkoContextoRel
{
    int Pagina = 0;       // from 1
    int TotalPaginas = 0; // pages of the whole report
    int Linha = -1;       // current row, -1 outside the detail and group bands
};

struct TkoElementoRel
{
    TkoTipoElemento Tipo = TkoTipoElemento::keRotulo;
    double Esquerda = 0;
    double Topo = 0;
    double Largura = 100;
    double Altura = 0; // 0: one line of the element's font (images need a height)
    TkoAncora Ancora = TkoAncora::kaEsquerda;
    bool AutoTamanho = false; // width follows the text
    Qt::Alignment Alinhamento = Qt::AlignLeft;
    QString Texto;
    std::string Campo;
    std::string Formato;
    double TamanhoFonte = 0; // points; 0 takes the report's
    bool Negrito = false;
    QColor Cor = Qt::black;
    QImage Imagem;
    bool Esticar = false;      // image fills its box ...
    bool Proporcional = false; // ... keeping its proportions
    bool Suavizar = true;      // false keeps hard pixel edges (QR codes)
    // Called with the element's text before it is drawn; may change it (and keep state between elements,
    // since elements are evaluated in page, band and element order).
    std::function<void(QString& texto, const TkoContextoRel& contexto)> AoObterTexto;
};

struct TkoBandaRel
{
    double Altura = 20;
    QColor Fundo;             // invalid: no background
    QColor FundoAlternado;    // detail only: background of every second row, when valid
    bool LinhaNoTopo = false; // a rule along the band's top edge
    std::vector<TkoElementoRel> Elementos;
};

struct TkoGrupoRel
{
    std::string Campo; // a new group starts when this field's value changes
    std::optional<TkoBandaRel> Cabecalho;
    std::optional<TkoBandaRel> Rodape;
};

enum class TkoTipoBanda {
    kbCabecalhoPagina,
    kbTitulo,
    kbCabecalhoGrupo,
    kbDetalhe,
    kbRodapeGrupo,
    kbSumario,
    kbRodapePagina
};

// One element placed on a page, with its final box (report units from the page's top-left corner) and text.
struct TkoItemPagina
{
    const TkoElementoRel* Elemento = nullptr;
    QRectF Caixa;
    QString Texto;
};

// One band placed on a page.
struct TkoBandaPosta
{
    TkoTipoBanda Tipo = TkoTipoBanda::kbDetalhe;
    const TkoBandaRel* Banda = nullptr;
    QRectF Caixa;
    QColor Fundo;
    std::vector<TkoItemPagina> Itens;
};

struct TkoPaginaRel
{
    std::vector<TkoBandaPosta> Bandas;
};

class TkoRelatorio
{
public:
    QString Titulo;
    QString Fonte = QStringLiteral("Lucida Console");
    double TamanhoFonte = 8; // points
    QPageSize::PageSizeId Papel = QPageSize::A4;
    QMarginsF MargensMm{5, 5, 5, 5}; // left, top, right, bottom
    double Zoom = 1.0;               // of the preview
    bool LarguraDaPagina = false;    // the preview opens with the page fitted to its width (Zoom unused)

    std::optional<TkoBandaRel> CabecalhoPagina;
    std::vector<TkoBandaRel> Titulos; // once, at the start
    std::vector<TkoGrupoRel> Grupos;  // outermost first
    std::optional<TkoBandaRel> Detalhe;
    std::optional<TkoBandaRel> Sumario;
    std::optional<TkoBandaRel> RodapePagina;
    const TkoFonteDadosRel* Dados = nullptr; // not owned; no rows when null

    // Lays the whole report out: bands on pages, element texts and boxes. A band that does not fit in what is
    // left above the page footer starts a new page; a group header keeps its first following band with it.
    std::vector<TkoPaginaRel> Montar() const;
    // Paints the laid-out pages on the device (new pages as needed). The device's page should be Papel with
    // no margins of its own (the report applies MargensMm). Returns the number of pages painted.
    int Renderizar(QPagedPaintDevice& dispositivo) const;
    // Renders to a PDF file; throws ETecoro when it cannot be written.
    int GravarPDF(const QString& arquivo) const;
    // Shows Qt's modal print preview, from which the operator prints or saves a PDF; returns when it closes.
    void Visualizar(QWidget* pai = nullptr) const;

    // Size of the printable area in report units (page minus margins).
    QSizeF AreaUtil() const;
};

// Replaces the preview for the rest of the program's life (tests render instead of showing a window);
// an empty function restores Qt's dialog.
void DefinirVisualizacaoRel(std::function<void(const TkoRelatorio&)> visualizar);

} // namespace tecoro
