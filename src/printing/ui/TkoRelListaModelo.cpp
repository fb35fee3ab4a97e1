/*
 * Builds the reconciliation list's outputs from TkoLinhaLista rows. MontarFiltroLista makes the
 * SQL filter the rows are selected with. TkoFonteLista::Valor exposes each row to the report
 * engine by field name, and RelatorioListaA4 lays out the bands that read those fields.
 * TextoListaBobina writes the roll's tagged text and TextoListaCSV the spreadsheet text. Every
 * output starts a new day whenever Data changes between consecutive rows, so each day's rows must
 * be contiguous; the filter's ordering by datahora gives that. Test rows are listed with a mark
 * but summed apart from real ones, and the extra test lines appear only when a test row is
 * present.
 */
#include "domain/TkoAmbiente.h"
#include "domain/TkoUtil.h"
#include "printing/TTextoLiteral.h"
#include "printing/ui/TkoDocumento.h"
#include "printing/ui/TkoPecasRel.h"
#include "printing/ui/TkoRelLista.h"

#include <memory>
#include <optional>

namespace tecoro {

namespace {

TkoElementoRel Coluna(const std::string& campo, double esquerda, double largura, const std::string& formato = {})
{
    TkoElementoRel e = Elemento(TkoTipoElemento::keCampo, esquerda, 1, largura);
    e.Campo = campo;
    e.Formato = formato;
    return e;
}

// Test charges are no money: the sums add the real rows only, and the test rows apart.
TkoElementoRel SomaDoValor(double topo, const char* campo = "valor_real")
{
    // The sum is right-anchored with width 80, the same as the valor column, so each sum sits
    // under the amounts.
    TkoElementoRel e = Elemento(TkoTipoElemento::keSoma, 0, topo, 80);
    e.Campo = campo;
    e.Ancora = TkoAncora::kaDireita;
    e.Alinhamento = Qt::AlignRight;
    e.Negrito = true;
    return e;
}

TkoElementoRel RotuloNegrito(const char* texto, double topo)
{
    TkoElementoRel e = Elemento(TkoTipoElemento::keRotulo, 1, topo, 120);
    e.Texto = QString::fromUtf8(texto);
    e.Negrito = true;
    return e;
}

} // namespace

TkoValorRel TkoFonteLista::Valor(int linha, const std::string& campo) const
{
    // at() throws std::out_of_range for a row outside 0 to Linhas()-1. An unknown campo falls
    // through to a default-constructed value.
    const TkoLinhaLista& l = FLinhas.at(static_cast<std::size_t>(linha));
    if (campo == "datahora") {
        return l.DataHora;
    }
    if (campo == "data") {
        return l.Data;
    }
    if (campo == "codmeio_int") {
        return l.CodMeio_int;
    }
    if (campo == "comentario") {
        // Only the engine's view of the comment carries the test mark. The roll and the CSV read
        // Comentario as it is and mark test rows their own way.
        return l.Homologacao ? std::string(kMarcaHomologacao) + " · " + l.Comentario : l.Comentario;
    }
    if (campo == "status_int") {
        return l.Status_int;
    }
    if (campo == "caixa") {
        return l.Caixa;
    }
    if (campo == "valor") {
        return l.Valor;
    }
    if (campo == "valor_real") {
        // valor_real and valor_homologacao split each amount. A test row of 10,00 gives 0,00 and
        // 10,00, and a real row gives the reverse. Two plain sums over all rows therefore give the
        // two totals without any filtering.
        return l.Homologacao ? TkoMoeda{} : l.Valor;
    }
    if (campo == "valor_homologacao") {
        return l.Homologacao ? l.Valor : TkoMoeda{};
    }
    return {};
}

TkoFiltroSQL MontarFiltroLista(TDataHora dataIni, TDataHora dataFin, const std::string& codMeio, int codStatus)
{
    // The "1=1" lets each condition below begin with " and ", whichever ones are added.
    TkoFiltroSQL f{"where 1=1", {}};
    if (!dataIni.Zero()) {
        f.Texto += " and datahora >= :dataini";
        f.Parametros.emplace_back("dataini", dataIni.FormatarISO());
    }
    if (!dataFin.Zero()) {
        // Both bounds are inclusive.
        f.Texto += " and datahora <= :datafin";
        f.Parametros.emplace_back("datafin", dataFin.FormatarISO());
    }
    // The trimmed code decides whether to filter at all; the value bound is codMeio as given.
    if (!Aparar(codMeio).empty()) {
        f.Texto += " and codmeio = :codmeio";
        f.Parametros.emplace_back("codmeio", codMeio);
    }
    if (codStatus > 0) {
        f.Texto += " and status = :status";
        f.Parametros.emplace_back("status", std::int64_t{codStatus});
    }
    // The working table and the archive are read as one: without an order the engine gives one file's rows, then
    // the other's.
    f.Texto += " order by datahora, pk";
    return f;
}

std::string TextoPeriodoLista(TDataHora dataIni, TDataHora dataFin)
{
    // A zero date becomes empty text, and the checks below pick the phrasing from which of the two
    // texts are empty.
    const std::string ini = dataIni.Zero() ? std::string() : dataIni.Formatar("dd/mm/yyyy");
    const std::string fin = dataFin.Zero() ? std::string() : dataFin.Formatar("dd/mm/yyyy");
    if (!ini.empty() && !fin.empty()) {
        return "Período: " + ini + " a " + fin;
    }
    if (!ini.empty()) {
        return "Período: a partir de " + ini;
    }
    if (!fin.empty()) {
        return "Período: até " + fin;
    }
    return "Período: todos os lançamentos";
}

std::string TextoListaBobina(const std::vector<TkoLinhaLista>& linhas, TDataHora agora,
                             const TkoCabecalhoLista& cabecalho)
{
    std::string t;
    auto linha = [&t](const std::string& s) { t += s + "\n"; };
    linha("</zera></ce><a><e></fn>Relação de Transações</e></a>");
    linha("</ce>" + TextoPeriodoLista(cabecalho.DataIni, cabecalho.DataFin));
    linha("</ce></linha_dupla>");
    linha("</ad>" + agora.Formatar("dd/mm/yyyy hh:nn:ss") + "  ");
    // dia is empty until the first row, so the first row always opens a day heading.
    std::optional<TDataHora> dia;
    // Test charges are no money: summed apart, each total said only when there was one.
    TkoMoeda soma, total, somaTeste, totalTeste;
    bool diaComTeste = false;
    bool comTeste = false;
    const std::string marca = TextoLiteral(std::string(kMarcaHomologacao));
    // The day's real sum is always printed. The test sum is printed only when that day had a test
    // row.
    auto subtotal = [&] {
        linha("</ce></linha_simples>");
        linha("</ad>Subtotal: R$ " + soma.Formatar() + "  ");
        if (diaComTeste) {
            linha("</ad>Homologação: R$ " + somaTeste.Formatar() + "  ");
        }
    };
    for (const auto& l : linhas) {
        // On a new day, the previous day's subtotal is printed and its counters are reset before
        // the new heading. The overall totals keep running.
        if (!dia || l.Data != *dia) {
            if (dia) {
                subtotal();
                soma = TkoMoeda{};
                somaTeste = TkoMoeda{};
                diaComTeste = false;
            }
            dia = l.Data;
            linha("<e></ce>" + l.Data.Formatar("dd/mm/yyyy") + "</e>");
        }
        linha("</ae>" + l.DataHora.Formatar("hh:nn:ss") + " " + TextoLiteral(AjustarTexto(l.CodMeio_int, 20)) + " " +
              TextoLiteral(l.Comentario));
        if (l.Homologacao) {
            linha("</ae>" + marca);
        }
        // Several counters share the database: say which one made the charge.
        const std::string caixa = l.Caixa.empty() ? std::string() : TextoLiteral(CortarTexto(l.Caixa, 16)) + "  ";
        // For a real 12,50 charge from counter "Caixa 2", this prints roughly "Caixa 2  <status>
        // R$ 12,50".
        linha("</ad>" + caixa + l.Status_int + "  R$ " + l.Valor.Formatar() + "  ");
        if (l.Homologacao) {
            somaTeste += l.Valor;
            totalTeste += l.Valor;
            diaComTeste = comTeste = true;
        }
        else {
            soma += l.Valor;
            total += l.Valor;
        }
    }
    // This also runs with no rows, so an empty list still prints a zero Subtotal before the Total.
    subtotal();
    linha("</ce></linha_dupla>");
    linha("</ad>Total: R$ " + total.Formatar() + "  ");
    if (comTeste) {
        linha("</ad>Homologação: R$ " + totalTeste.Formatar() + "  ");
        linha("</ce>" + marca);
    }
    linha("");
    if (!Aparar(cabecalho.Contato).empty()) {
        linha("</ce>" + TextoLiteral(cabecalho.Contato));
    }
    t += "</corte_parcial>";
    return t;
}

TkoRelatorio RelatorioListaA4(const TkoFonteDadosRel& dados, const QImage& logo, const TkoCabecalhoLista& cabecalho)
{
    TkoRelatorio rel;
    rel.Titulo = QStringLiteral("Lista para conferência");
    rel.Fonte = QStringLiteral("Lucida Console");
    rel.TamanhoFonte = 8;
    rel.Papel = QPageSize::A4;
    rel.MargensMm = QMarginsF(5, 5, 5, 5);
    // Fitted to the window, so the amounts at the right edge are in view without scrolling.
    rel.LarguraDaPagina = true;
    rel.Dados = &dados;
    // The scan stops at the first row with a nonzero test amount. A test row whose amount is zero
    // does not count, so with only such rows no test lines are added.
    bool comHomologacao = false;
    for (int i = 0; i < dados.Linhas() && !comHomologacao; ++i) {
        const TkoValorRel v = dados.Valor(i, "valor_homologacao");
        const TkoMoeda* m = std::get_if<TkoMoeda>(&v);
        comHomologacao = m != nullptr && *m != TkoMoeda{};
    }

    std::vector<TkoElementoRel> topo =
        TopoDaPagina(logo, QStringLiteral("Lista de Conferência"),
                     QString::fromStdString(TextoPeriodoLista(cabecalho.DataIni, cabecalho.DataFin)), 42, 10);
    if (!Aparar(cabecalho.Contato).empty()) {
        TkoElementoRel contato = Elemento(TkoTipoElemento::keRotulo, 25, 60, 0, 7);
        contato.Texto = QString::fromStdString(cabecalho.Contato);
        contato.Ancora = TkoAncora::kaLargura;
        contato.Alinhamento = Qt::AlignHCenter;
        topo.push_back(contato);
    }
    // The 100-unit page header holds the top elements and the contact line placed at top 60.
    rel.CabecalhoPagina = TkoBandaRel{100, {}, {}, false, std::move(topo)};

    TkoGrupoRel grupo;
    grupo.Campo = "data";
    TkoElementoRel dia = Elemento(TkoTipoElemento::keCampo, 0, 2, 0, 13);
    dia.Campo = "data";
    dia.Formato = "dd/mm/yyyy";
    dia.Ancora = TkoAncora::kaCentro;
    dia.AutoTamanho = true;
    dia.Cor = Qt::white;
    dia.Negrito = true;
    grupo.Cabecalho = TkoBandaRel{23, QColor(0x80, 0x80, 0x80), {}, false, {dia}};
    grupo.Rodape = TkoBandaRel{17, {}, {}, false, {RotuloNegrito("subtotal:", 1), SomaDoValor(1)}};
    if (comHomologacao) {
        // The footer grows from 17 to 32 so the second line at top 16 fits under the subtotal.
        grupo.Rodape->Altura = 32;
        grupo.Rodape->Elementos.push_back(RotuloNegrito("homologação:", 16));
        grupo.Rodape->Elementos.push_back(SomaDoValor(16, "valor_homologacao"));
    }
    rel.Grupos.push_back(grupo);

    TkoElementoRel valor = Coluna("valor", 0, 80);
    valor.Ancora = TkoAncora::kaDireita;
    valor.Alinhamento = Qt::AlignRight;
    rel.Detalhe =
        TkoBandaRel{17,
                    Qt::white,
                    QColor(0xE5, 0xE5, 0xE5),
                    false,
                    {Coluna("datahora", 0, 67, "hh:nn:ss"), Coluna("codmeio_int", 70, 135),
                     Coluna("comentario", 208, 276), Coluna("caixa", 488, 78), Coluna("status_int", 570, 66), valor}};

    // With test rows, the summary grows from 17 to 48 to hold the test sum at top 18 and the
    // centred mark at top 33.
    rel.Sumario = TkoBandaRel{17, QColor(0xD6, 0xD6, 0xD6), {}, false, {RotuloNegrito("total:", 3), SomaDoValor(3)}};
    if (comHomologacao) {
        rel.Sumario->Altura = 48;
        rel.Sumario->Elementos.push_back(RotuloNegrito("homologação:", 18));
        rel.Sumario->Elementos.push_back(SomaDoValor(18, "valor_homologacao"));
        TkoElementoRel marca = Elemento(TkoTipoElemento::keRotulo, 1, 33, 0);
        marca.Texto = QString::fromUtf8(kMarcaHomologacao.data(), static_cast<qsizetype>(kMarcaHomologacao.size()));
        marca.Ancora = TkoAncora::kaLargura;
        marca.Alinhamento = Qt::AlignHCenter;
        marca.Negrito = true;
        rel.Sumario->Elementos.push_back(marca);
    }

    rel.RodapePagina = RodapeDePaginas();
    return rel;
}

std::string TextoListaCSV(const std::vector<TkoLinhaLista>& linhas)
{
    // Rows of several counters (a shared database) carry their counter in a last column.
    bool comCaixa = false;
    bool comAmbiente = false;
    for (const auto& l : linhas) {
        comCaixa = comCaixa || !l.Caixa.empty();
        comAmbiente = comAmbiente || l.Homologacao;
    }
    // The UTF-8 byte-order mark comes first, ahead of the header line.
    std::string t = "\xEF\xBB\xBF"
                    "Data;Hora;Meio de Pagamento;Comentário;Status;Valor";
    t += comCaixa ? ";Caixa" : "";
    t += comAmbiente ? ";Ambiente\r\n" : "\r\n";
    // The sums sit in the amount column, as the roll and A4 lists print them: a day's after its rows. Test rows
    // are no real payment: they stay out of them and have a total of their own.
    const auto soma = [&t, comCaixa, comAmbiente](const std::string& rotulo, TkoMoeda valor) {
        // The label goes in the Data column, followed by four empty fields (Hora, Meio,
        // Comentário, Status) and then the amount in the Valor column. One empty field is added
        // for each extra column; with both extras, the total line reads "Total;;;;;<amount>;;".
        t += rotulo + ";;;;;" + valor.Formatar() + (comCaixa ? ";" : "") + (comAmbiente ? ";" : "") + "\r\n";
    };
    std::optional<TDataHora> dia;
    TkoMoeda subtotal, total, totalHomologacao;
    for (const auto& l : linhas) {
        // Unlike the roll, a day's subtotal is written only when a later day starts, and once
        // after the loop if any row was seen. An empty list gives the header and a Total line
        // only.
        if (dia && l.Data != *dia) {
            soma("Subtotal " + dia->Formatar("dd/mm/yyyy"), subtotal);
            subtotal = TkoMoeda{};
        }
        dia = l.Data;
        t += l.Data.Formatar("dd/mm/yyyy") + ";" + l.DataHora.Formatar("hh:nn:ss") + ";" +
             CampoCSV(l.CodMeio_int, true) + ";" + CampoCSV(l.Comentario, true) + ";" + CampoCSV(l.Status_int, true) +
             ";" + l.Valor.Formatar() + (comCaixa ? ";" + CampoCSV(l.Caixa, true) : std::string());
        if (comAmbiente) {
            t += std::string(";") + (l.Homologacao ? "Homologação" : "Produção");
        }
        t += "\r\n";
        // Test rows stay out of the day's subtotal, so a day with only test rows gets a zero
        // Subtotal.
        if (l.Homologacao) {
            totalHomologacao += l.Valor;
        }
        else {
            subtotal += l.Valor;
            total += l.Valor;
        }
    }
    if (dia) {
        soma("Subtotal " + dia->Formatar("dd/mm/yyyy"), subtotal);
    }
    soma("Total", total);
    if (comAmbiente) {
        // The test total is written only when some row is a test row, matching the presence of the
        // Ambiente column.
        soma("Total Homologação", totalHomologacao);
    }
    return t;
}

} // namespace tecoro
