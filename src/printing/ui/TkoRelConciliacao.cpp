/*
 * Turns bank reconciliation items into display lines and renders them three ways: as a tagged text
 * for the paper roll, as an A4 report over a data source, and as a CSV file.
 * MontarLinhasConciliacao builds and sorts the lines once, and every output reads that same
 * vector. The roll text and the CSV both group consecutive lines by Grupo's key and write a
 * subtotal each time the key changes. ExecutarConciliacao chooses the output from its type text.
 */
#include "printing/ui/TkoRelConciliacao.h"

#include "domain/TkoDevolucao.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "printing/TTextoLiteral.h"
#include "printing/ui/TkoCargaDocumentos.h"
#include "printing/ui/TkoDocumento.h"
#include "printing/ui/TkoImpressaoBobina.h"
#include "printing/ui/TkoPecasRel.h"
#include "storage/TkoSQLite.h"

#include <QFile>
#include <QFileDialog>

#include <algorithm>
#include <memory>
#include <optional>

namespace tecoro {

namespace {

const char* const kTituloApartado = "Sem cobrança no Tecoro";

// The grouping key is the day alone. For set-aside lines it is kTituloApartado plus the day, so a
// day's set-aside lines form a group apart from that day's other lines.
std::string Grupo(const TkoLinhaConciliacao& l)
{
    const std::string dia = l.Data.Formatar("dd/mm/yyyy");
    return l.Apartado ? std::string(kTituloApartado) + " — " + dia : dia;
}

std::string Periodo(TDataHora dataIni, TDataHora dataFin)
{
    return dataIni.Formatar("dd/mm/yyyy") + " a " + dataFin.Formatar("dd/mm/yyyy");
}

TkoElementoRel Coluna(const std::string& campo, double esquerda, double largura, bool direita = false,
                      const std::string& formato = {})
{
    TkoElementoRel e = Elemento(TkoTipoElemento::keCampo, esquerda, 1, largura);
    e.Campo = campo;
    e.Formato = formato;
    if (direita) {
        e.Alinhamento = Qt::AlignRight;
    }
    return e;
}

TkoElementoRel Rotulo(const QString& texto, double esquerda, double topo, double largura, bool negrito = true)
{
    TkoElementoRel e = Elemento(TkoTipoElemento::keRotulo, esquerda, topo, largura);
    e.Texto = texto;
    e.Negrito = negrito;
    return e;
}

TkoElementoRel SomaDoLiquido(double topo)
{
    // Sums the liquido field, so subtotals and totals add the same net column shown on each line.
    // It is anchored right to line up with the detail's liquido column.
    TkoElementoRel e = Elemento(TkoTipoElemento::keSoma, 0, topo, 80);
    e.Campo = "liquido";
    e.Ancora = TkoAncora::kaDireita;
    e.Alinhamento = Qt::AlignRight;
    e.Negrito = true;
    return e;
}

} // namespace

std::vector<TkoLinhaConciliacao> MontarLinhasConciliacao(const std::vector<TkoItemConciliacao>& itens,
                                                         const std::map<std::string, std::string>& nomesDosMeios)
{
    std::vector<TkoLinhaConciliacao> linhas;
    for (const auto& item : itens) {
        TkoLinhaConciliacao l;
        l.Apartado = item.Situacao == TkoSituacaoConciliacao::scSemCobranca;
        l.DataHora = item.DataHora;
        l.Data = item.DataHora.Data();
        const auto meio = nomesDosMeios.find(item.CodMeio);
        // An unknown payment-method code leaves the name empty instead of failing.
        l.Meio = meio == nomesDosMeios.end() ? std::string() : meio->second;
        l.Situacao = NomeDaConciliacao(item.Situacao);
        l.E2E = item.Pix.E2E;
        l.TxID = item.Pix.TxID;
        // Falls back in order: the item's comment, then the payer's info, then "Ref. " plus the
        // TxID. A fixed text is used when all three are empty.
        l.Descricao = !item.Comentario.empty()        ? item.Comentario
                      : !item.Pix.InfoPagador.empty() ? item.Pix.InfoPagador
                      : !item.Pix.TxID.empty()        ? "Ref. " + item.Pix.TxID
                                                      : std::string("Transferência para a chave");
        l.Cobrado = item.ValorCobranca;
        l.Recebido = item.Pix.Valor;
        l.Devolvido = item.Pix.Devolvido();
        l.Naturezas = item.Pix.Naturezas();
        l.Liquido = item.Liquido();
        l.ValorDiferente = item.ValorDiferente;
        std::vector<std::string> obs;
        if (item.ValorDiferente) {
            obs.emplace_back("Valor diferente");
        }
        for (const auto& d : item.Pix.Devolucoes) {
            // Only returns with status kDevolucaoDevolvida and a nature NaturezaComum rejects get
            // a named note. All MED natures share one text, and the find keeps each text once even
            // when several returns produce it.
            if (d.Status == kDevolucaoDevolvida && !NaturezaComum(d.Natureza)) {
                const std::string texto =
                    NaturezaMED(d.Natureza) ? std::string("Devolvido (MED)") : "Devolvido (" + d.Natureza + ")";
                if (std::find(obs.begin(), obs.end(), texto) == obs.end()) {
                    obs.push_back(texto);
                }
            }
        }
        // A positive returned amount always ends with a note: a plain "Devolvido" is added unless
        // a "Devolvido (...)" note is already there.
        if (l.Devolvido > TkoMoeda() && obs.end() == std::find_if(obs.begin(), obs.end(), [](const std::string& o) {
                                            return o.rfind("Devolvido", 0) == 0;
                                        })) {
            obs.emplace_back("Devolvido");
        }
        for (const auto& o : obs) {
            l.Observacao += (l.Observacao.empty() ? "" : "; ") + o;
        }
        linhas.push_back(std::move(l));
    }
    // Sorting by (Apartado, DataHora) puts every line of a group next to the others, since the
    // group depends only on Apartado and the day. Other lines come first by time, then the
    // set-aside ones. The roll text and the CSV rely on this order. stable_sort keeps lines with
    // equal times in their input order.
    std::stable_sort(linhas.begin(), linhas.end(), [](const TkoLinhaConciliacao& a, const TkoLinhaConciliacao& b) {
        return std::make_pair(a.Apartado, a.DataHora) < std::make_pair(b.Apartado, b.DataHora);
    });
    return linhas;
}

TkoValorRel TkoFonteConciliacao::Valor(int linha, const std::string& campo) const
{
    // at throws std::out_of_range for a row outside the lines instead of reading past them.
    const TkoLinhaConciliacao& l = FLinhas.at(static_cast<std::size_t>(linha));
    if (campo == "grupo") {
        return Grupo(l);
    }
    if (campo == "datahora") {
        return l.DataHora;
    }
    if (campo == "meio") {
        return l.Meio;
    }
    if (campo == "descricao") {
        return l.Descricao;
    }
    if (campo == "situacao") {
        return l.Situacao;
    }
    if (campo == "cobrado") {
        // A zero charge gives an empty value, so the cell is left blank instead of showing zero.
        return l.Cobrado == TkoMoeda() ? TkoValorRel{} : TkoValorRel{l.Cobrado};
    }
    if (campo == "recebido") {
        return l.Recebido;
    }
    if (campo == "devolvido") {
        // Returned amounts are shown as negative, and blank when zero, matching the CSV.
        return l.Devolvido == TkoMoeda() ? TkoValorRel{} : TkoValorRel{-l.Devolvido};
    }
    if (campo == "liquido") {
        return l.Liquido;
    }
    if (campo == "observacao") {
        return l.Observacao;
    }
    return {};
}

std::string TextoConciliacaoBobina(const std::vector<TkoLinhaConciliacao>& linhas, TDataHora dataIni, TDataHora dataFin,
                                   const std::vector<std::string>& falhas, TDataHora agora, const std::string& contato)
{
    std::string t;
    // Each call appends one line and its newline. Data text goes through TextoLiteral, while the
    // tags in the fixed pieces do not.
    auto linha = [&t](const std::string& s) { t += s + "\n"; };
    linha("</zera></ce><a><e></fn>Conciliação com o banco</e></a>");
    linha("</ce>" + Periodo(dataIni, dataFin));
    linha("</ce></linha_dupla>");
    linha("</ad>" + agora.Formatar("dd/mm/yyyy hh:nn:ss") + "  ");
    for (const auto& f : falhas) {
        linha("</ae><n>Sem a listagem do banco: " + TextoLiteral(f) + "</n>");
    }
    std::optional<std::string> grupo;
    TkoMoeda soma, total;
    auto fecharDia = [&] {
        linha("</ce></linha_simples>");
        linha("</ad>Subtotal: R$ " + soma.Formatar() + "  ");
        soma = TkoMoeda{};
    };
    for (const auto& l : linhas) {
        // grupo is empty until the first line, so the first heading closes nothing. Every later
        // change of key closes the previous group with its subtotal before the new heading.
        if (!grupo || Grupo(l) != *grupo) {
            if (grupo) {
                fecharDia();
            }
            grupo = Grupo(l);
            linha("<e></ce>" + TextoLiteral(*grupo) + "</e>");
        }
        linha("</ae>" + l.DataHora.Formatar("hh:nn:ss") + " " + TextoLiteral(AjustarTexto(l.Meio, 16)) + " " +
              TextoLiteral(l.Descricao));
        std::string valores = "Receb. R$ " + l.Recebido.Formatar();
        // The charged value appears only when it is non-zero and differs from what was received.
        if (l.Cobrado != TkoMoeda() && l.ValorDiferente) {
            valores = "Cobr. R$ " + l.Cobrado.Formatar() + " " + valores;
        }
        linha("</ad>" + TextoLiteral(l.Situacao) + "  " + valores + "  ");
        if (l.Devolvido > TkoMoeda()) {
            linha("</ad>Devolvido -R$ " + l.Devolvido.Formatar() + " (" + TextoLiteral(l.Naturezas) + ")  ");
        }
        if (!l.Observacao.empty()) {
            linha("</ad><n>" + TextoLiteral(l.Observacao) + "</n>  ");
        }
        // Both sums add Liquido. fecharDia resets only soma, so total covers the whole period.
        soma += l.Liquido;
        total += l.Liquido;
    }
    // With no lines there is no group to close, and the slip shows only the headings, the failures
    // and a total with nothing added.
    if (grupo) {
        fecharDia();
    }
    linha("</ce></linha_dupla>");
    linha("</ad>Total: R$ " + total.Formatar() + "  ");
    linha("");
    if (!Aparar(contato).empty()) {
        linha("</ce>" + TextoLiteral(contato));
    }
    t += "</corte_parcial>";
    return t;
}

TkoRelatorio RelatorioConciliacaoA4(const TkoFonteDadosRel& dados, TDataHora dataIni, TDataHora dataFin,
                                    const std::vector<std::string>& falhas, const QImage& logo)
{
    TkoRelatorio rel;
    rel.Titulo = QStringLiteral("Conciliação com o banco");
    rel.Fonte = QStringLiteral("Lucida Console");
    rel.TamanhoFonte = 7;
    rel.Papel = QPageSize::A4;
    rel.MargensMm = QMarginsF(5, 5, 5, 5);
    rel.LarguraDaPagina = true;
    // The report keeps a pointer to dados, so dados must outlive every use of the returned report.
    rel.Dados = &dados;

    rel.CabecalhoPagina = TkoBandaRel{100,
                                      {},
                                      {},
                                      false,
                                      TopoDaPagina(logo, QStringLiteral("Conciliação com o banco"),
                                                   QString::fromStdString(Periodo(dataIni, dataFin)), 45, 9)};

    // For the first eight columns, each label's esquerda and largura match its detail column
    // below, which keeps the headings over their values.
    std::vector<TkoElementoRel> cabecalhos{
        Rotulo(QStringLiteral("Hora"), 0, 1, 50),         Rotulo(QStringLiteral("Meio"), 52, 1, 90),
        Rotulo(QStringLiteral("Descrição"), 144, 1, 150), Rotulo(QStringLiteral("Situação"), 296, 1, 90),
        Rotulo(QStringLiteral("Cobrado"), 388, 1, 60),    Rotulo(QStringLiteral("Recebido"), 450, 1, 60),
        Rotulo(QStringLiteral("Devolvido"), 512, 1, 60),  Rotulo(QStringLiteral("Observação"), 574, 1, 80),
        Rotulo(QStringLiteral("Líquido"), 656, 1, 60)};
    // Failures become a red band placed before the column headers. Two failures a and b give "Sem
    // a listagem do banco: a; b".
    if (!falhas.empty()) {
        std::string texto = "Sem a listagem do banco: ";
        for (std::size_t i = 0; i < falhas.size(); ++i) {
            texto += (i == 0 ? "" : "; ") + falhas[i];
        }
        TkoElementoRel aviso = Rotulo(QString::fromStdString(texto), 0, 1, 0);
        aviso.Ancora = TkoAncora::kaLargura;
        aviso.Cor = Qt::red;
        rel.Titulos.push_back(TkoBandaRel{16, {}, {}, false, {aviso}});
    }
    rel.Titulos.push_back(TkoBandaRel{16, {}, {}, true, cabecalhos});

    // Groups break on the same "grupo" value the roll and the CSV use. The heading shows it in
    // white bold on grey, and the footer sums liquido for each group.
    TkoGrupoRel grupo;
    grupo.Campo = "grupo";
    TkoElementoRel dia = Elemento(TkoTipoElemento::keCampo, 0, 2, 0, 11);
    dia.Campo = "grupo";
    dia.Ancora = TkoAncora::kaCentro;
    dia.AutoTamanho = true;
    dia.Cor = Qt::white;
    dia.Negrito = true;
    grupo.Cabecalho = TkoBandaRel{20, QColor(0x80, 0x80, 0x80), {}, false, {dia}};
    grupo.Rodape = TkoBandaRel{16, {}, {}, false, {Rotulo(QStringLiteral("subtotal:"), 1, 1, 120), SomaDoLiquido(1)}};
    rel.Grupos.push_back(grupo);

    TkoElementoRel liquido = Coluna("liquido", 0, 80, true);
    liquido.Ancora = TkoAncora::kaDireita;
    rel.Detalhe = TkoBandaRel{16,
                              Qt::white,
                              QColor(0xE5, 0xE5, 0xE5),
                              false,
                              {Coluna("datahora", 0, 50, false, "hh:nn:ss"), Coluna("meio", 52, 90),
                               Coluna("descricao", 144, 150), Coluna("situacao", 296, 90),
                               Coluna("cobrado", 388, 60, true), Coluna("recebido", 450, 60, true),
                               Coluna("devolvido", 512, 60, true), Coluna("observacao", 574, 80), liquido}};
    rel.Sumario = TkoBandaRel{
        17, QColor(0xD6, 0xD6, 0xD6), {}, false, {Rotulo(QStringLiteral("total:"), 1, 3, 120), SomaDoLiquido(3)}};

    rel.RodapePagina = RodapeDePaginas();
    return rel;
}

std::string TextoConciliacaoCSV(const std::vector<TkoLinhaConciliacao>& linhas)
{
    // The file starts with the UTF-8 byte order mark, followed by a header of 13 fields. Every
    // line ends in CR LF.
    std::string t = "\xEF\xBB\xBF"
                    "Data;Hora;Meio de Pagamento;Descrição;Situação;TxID;E2E;Cobrado;Recebido;Devolvido;Natureza da "
                    "devolução;Líquido;Observação\r\n";
    std::optional<std::string> grupo;
    TkoMoeda soma, total;
    auto subtotal = [&] {
        // The group name goes in the first field, and 11 separators put the subtotal in the
        // twelfth field, the Líquido column, followed by an empty Observação. The Total line uses
        // the same layout.
        t += "Subtotal " + CampoCSV(*grupo) + ";;;;;;;;;;;" + soma.Formatar() + ";\r\n";
        soma = TkoMoeda{};
    };
    for (const auto& l : linhas) {
        // Unlike the roll text, grupo is set on every line. A subtotal is written only when the
        // key differs from the previous line's key.
        if (grupo && Grupo(l) != *grupo) {
            subtotal();
        }
        grupo = Grupo(l);
        // Dates, times and amounts are written directly, and text fields go through CampoCSV.
        // Cobrado and Devolvido are left empty when zero, and Devolvido is negated.
        t += l.Data.Formatar("dd/mm/yyyy") + ";" + l.DataHora.Formatar("hh:nn:ss") + ";" + CampoCSV(l.Meio) + ";" +
             CampoCSV(l.Descricao) + ";" + CampoCSV(l.Situacao) + ";" + CampoCSV(l.TxID) + ";" + CampoCSV(l.E2E) + ";" +
             (l.Cobrado == TkoMoeda() ? std::string() : l.Cobrado.Formatar()) + ";" + l.Recebido.Formatar() + ";" +
             (l.Devolvido == TkoMoeda() ? std::string() : (-l.Devolvido).Formatar()) + ";" + CampoCSV(l.Naturezas) +
             ";" + l.Liquido.Formatar() + ";" + CampoCSV(l.Observacao) + "\r\n";
        soma += l.Liquido;
        total += l.Liquido;
    }
    if (grupo) {
        subtotal();
    }
    t += "Total;;;;;;;;;;;" + total.Formatar() + ";\r\n";
    return t;
}

void ExecutarConciliacao(const std::string& tipo, const std::vector<TkoLinhaConciliacao>& linhas, TDataHora dataIni,
                         TDataHora dataFin, const std::vector<std::string>& falhas, const QImage& logo,
                         const QString& arquivo)
{
    // The type is matched without regard to case. Any text other than bobina or csv shows the A4
    // preview.
    if (IgualSemCaixa(tipo, "bobina")) {
        TkoSQLite banco;
        const std::string contato = CarregarLoja(banco).Contato;
        // The contact comes from the shop record in the database, and the blank lines before a cut
        // are not read for this slip. A print failure has already been shown to the operator, so
        // the returned result is dropped.
        ImprimirNaBobina(LerConfigBobina(false),
                         TextoConciliacaoBobina(linhas, dataIni, dataFin, falhas, Agora(), contato));
        return;
    }
    if (IgualSemCaixa(tipo, "csv")) {
        QString destino = arquivo;
        // With no file given, a save dialog asks for one; cancelling it ends quietly without
        // writing.
        if (destino.isEmpty()) {
            destino = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Salvar conciliação"),
                                                   QStringLiteral("conciliacao-banco.csv"),
                                                   QStringLiteral("Planilha CSV (*.csv)"));
            if (destino.isEmpty()) {
                return;
            }
        }
        const std::string texto = TextoConciliacaoCSV(linhas);
        QFile f(destino);
        // Truncate replaces an existing file. A failed open, a short write or a failed flush each
        // throws ETecoro with the path and Qt's error text.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(texto.data(), static_cast<qint64>(texto.size())) != static_cast<qint64>(texto.size()) ||
            !f.flush()) {
            throw ETecoro("Não foi possível gravar o arquivo " + destino.toStdString() + ": " +
                          f.errorString().toStdString());
        }
        return;
    }
    // fonte is local and lives until Visualizar returns, as the report's pointer to it requires.
    const TkoFonteConciliacao fonte(linhas);
    RelatorioConciliacaoA4(fonte, dataIni, dataFin, falhas, logo).Visualizar();
}

} // namespace tecoro
