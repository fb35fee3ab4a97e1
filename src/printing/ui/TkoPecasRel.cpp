/*
 * Builders shared by the A4 reports. Elemento sets an element's kind and place. The other
 * functions use it to build the page top and the page-number footer, and CampoCSV encodes one
 * field of the CSV export.
 */
#include "printing/ui/TkoPecasRel.h"

#include <memory>

namespace tecoro {

TkoElementoRel Elemento(TkoTipoElemento tipo, double esquerda, double topo, double largura, double tamanho)
{
    TkoElementoRel e;
    e.Tipo = tipo;
    e.Esquerda = esquerda;
    e.Topo = topo;
    e.Largura = largura;
    e.TamanhoFonte = tamanho;
    return e;
}

std::vector<TkoElementoRel> TopoDaPagina(const QImage& logo, const QString& titulo, const QString& periodo,
                                         double topoPeriodo, double tamanhoPeriodo)
{
    // The logo is boxed at 180 by 70 and stretched with its proportions kept. The title and the
    // period start at 25, take the band's width and are centred.
    TkoElementoRel logotipo = Elemento(TkoTipoElemento::keImagem, 0, 0, 180);
    logotipo.Altura = 70;
    logotipo.Imagem = logo;
    logotipo.Esticar = true;
    logotipo.Proporcional = true;
    TkoElementoRel cabecalho = Elemento(TkoTipoElemento::keRotulo, 25, 15, 0, 15);
    cabecalho.Texto = titulo;
    cabecalho.Ancora = TkoAncora::kaLargura;
    cabecalho.Alinhamento = Qt::AlignHCenter;
    TkoElementoRel intervalo = Elemento(TkoTipoElemento::keRotulo, 25, topoPeriodo, 0, tamanhoPeriodo);
    intervalo.Texto = periodo;
    intervalo.Ancora = TkoAncora::kaLargura;
    intervalo.Alinhamento = Qt::AlignHCenter;
    TkoElementoRel data = Elemento(TkoTipoElemento::keData, 0, 3, 75, 8);
    data.Ancora = TkoAncora::kaDireita;
    data.Alinhamento = Qt::AlignHCenter;
    // The time is a copy of the date element, so it shares the date's width, anchor, alignment and
    // size. It differs only in its kind and in sitting at top 15 instead of 3.
    TkoElementoRel hora = data;
    hora.Tipo = TkoTipoElemento::keHora;
    hora.Topo = 15;
    return {logotipo, cabecalho, intervalo, data, hora};
}

TkoBandaRel RodapeDePaginas()
{
    // The first field keeps the page number and shows nothing; the second shows it with the page count.
    auto pagina = std::make_shared<QString>();
    TkoElementoRel campoPagina = Elemento(TkoTipoElemento::kePagina, 0, 2, 100, 7);
    campoPagina.Texto = QStringLiteral("%1");
    // The shared pointer keeps the string alive after this function returns. Both callbacks,
    // copied along with their elements, reach the same string through it.
    campoPagina.AoObterTexto = [pagina](QString& texto, const TkoContextoRel&) {
        *pagina = texto;
        texto.clear();
    };
    TkoElementoRel campoPaginas = Elemento(TkoTipoElemento::kePagina, 0, 1, 120, 8);
    campoPaginas.Texto = QStringLiteral("%2");
    campoPaginas.Ancora = TkoAncora::kaDireita;
    campoPaginas.Alinhamento = Qt::AlignRight;
    campoPaginas.AoObterTexto = [pagina](QString& texto, const TkoContextoRel&) {
        texto = QStringLiteral("Página: ") + *pagina + QStringLiteral(" de ") + texto;
    };
    return TkoBandaRel{30, {}, {}, true, {campoPagina, campoPaginas}};
}

std::string CampoCSV(std::string texto, bool livre)
{
    // Free text could start a spreadsheet formula; an apostrophe keeps it plain text.
    if (livre && !texto.empty() && std::string_view("=+-@").find(texto.front()) != std::string_view::npos) {
        texto.insert(texto.begin(), '\'');
    }
    // When quoting is needed, every quote inside is doubled: a"b;c becomes "a""b;c". With livre,
    // =1+1 becomes '=1+1 and needs no quotes.
    if (texto.find_first_of(";\"\r\n") == std::string::npos) {
        return texto;
    }
    std::string r = "\"";
    for (char c : texto) {
        r += c;
        if (c == '"') {
            r += '"';
        }
    }
    return r + "\"";
}

} // namespace tecoro
