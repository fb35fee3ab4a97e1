/*
 * Builds and prints the receipt of one refund. CarregarDadosComprovanteDevolucao reads the refund
 * by its id, then reads its payment through the payment receipt's loader, and merges both into one
 * record. TextoComprovanteDevolucaoBobina fills a tagged roll template from that record.
 * RelatorioComprovanteDevolucaoA4 lays the same record out as report bands, using the pieces
 * shared with the payment receipt. ImprimirComprovanteDevolucao chains these steps, choosing roll
 * or A4 from the configuration, and NomeDoStatusDevolucao gives the status wording both layouts
 * print.
 */
#include "printing/ui/TkoComprovanteDevolucao.h"

#include "domain/TkoDevolucao.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoUtil.h"
#include "printing/TTextoLiteral.h"
#include "printing/ui/TkoCargaDocumentos.h"
#include "printing/ui/TkoComprovante.h"
#include "printing/ui/TkoDocumento.h"
#include "printing/ui/TkoImpressaoBobina.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"

namespace tecoro {

namespace {

// Template markers and their texts: text fields from the store go through TextoLiteral, while
// dates, amounts and their prefixes are formatted here.
std::vector<std::pair<std::string, std::string>> Valores(const TkoDadosComprovanteDevolucao& d)
{
    return {
        {"[#nome#]", TextoLiteral(d.Nome)},
        {"[#motivo#]", TextoLiteral(d.Motivo)},
        {"[#valor#]", "R$ " + d.Valor.Formatar()},
        {"[#inicio#]", "Data/Hora: " + d.DataHora.Formatar("dd/mm/yy hh:nn:ss")},
        {"[#situacao#]", "Situação.: " + NomeDoStatusDevolucao(d.Status, d.Natureza)},
        {"[#recusa#]", TextoLiteral(d.MotivoRecusa)},
        {"[#id#]", "Id...: " + TextoLiteral(d.Id)},
        {"[#rtrId#]", "RtrId: " + TextoLiteral(d.RtrId)},
        {"[#pagamento#]", "Pago em..: " + d.DataHoraPagamento.Formatar("dd/mm/yy hh:nn:ss")},
        {"[#valorPago#]", "Valor pago: R$ " + d.ValorPagamento.Formatar()},
        {"[#e2e#]", "E2e..: " + TextoLiteral(d.E2E)},
        {"[#contato#]", TextoLiteral(d.Contato)},
    };
}

} // namespace

std::string NomeDoStatusDevolucao(const std::string& status)
{
    if (status == kDevolucaoDevolvida) {
        return "Devolvido";
    }
    if (status == kDevolucaoEmProcessamento) {
        return "Em processamento";
    }
    if (status == kDevolucaoNaoRealizada) {
        return "Não realizada";
    }
    return status;
}

// Example: a status equal to kDevolucaoDevolvida with a nature that NaturezaMED accepts gives
// "Devolvido (MED)". With a nature that is neither common nor MED, say "X", it gives "Devolvido
// (X)". A common nature adds nothing.
std::string NomeDoStatusDevolucao(const std::string& status, const std::string& natureza)
{
    std::string nome = NomeDoStatusDevolucao(status);
    if (!NaturezaComum(natureza)) {
        nome += NaturezaMED(natureza) ? std::string(" (MED)") : " (" + natureza + ")";
    }
    return nome;
}

std::string TextoComprovanteDevolucaoBobina(const TkoDadosComprovanteDevolucao& dados)
{
    // Fixed head of the slip; the optional lines are appended below in print order, and a line
    // left out simply has no marker to fill.
    std::vector<std::string> linhas{
        "</zera></ce><a><e></fn>PIX</e></a>",   "</ce></linha_dupla>", "<n>[#nome#]</n>",
        "</ce><a>Comprovante de Devolução</a>", "</ae>  [#inicio#]",   "</ae>  [#situacao#]",
    };
    const auto homologacao = LinhasHomologacaoBobina(dados.Ambiente);
    // The test-environment mark goes right after the title line, ahead of the first double rule;
    // in production the vector is empty and nothing moves.
    linhas.insert(linhas.begin() + 1, homologacao.begin(), homologacao.end());
    if (!Aparar(dados.MotivoRecusa).empty()) {
        linhas.push_back("</ae>  [#recusa#]");
    }
    linhas.push_back("</ae>  [#id#]");
    if (!Aparar(dados.RtrId).empty()) {
        linhas.push_back("</ae>  [#rtrId#]");
    }
    linhas.push_back("</ce></linha_dupla>");
    // A zero payment time drops the line instead of printing an empty date.
    if (!dados.DataHoraPagamento.Zero()) {
        linhas.push_back("</ae>  [#pagamento#]");
    }
    linhas.insert(linhas.end(),
                  {"</ae>  [#valorPago#]", "</ae>  [#e2e#]", "</ce></linha_dupla>", "<e><a>[#valor#]</a></e>"});
    if (!Aparar(dados.Motivo).empty()) {
        linhas.push_back("<a>  [#motivo#]</a>");
    }
    if (!Aparar(dados.Contato).empty()) {
        linhas.push_back("</ce>[#contato#]");
    }
    // The empty entry leaves a blank line before the partial cut.
    linhas.push_back("");
    linhas.push_back("</corte_parcial>");
    return PreencherModelo(JuntarLinhasModelo(linhas), Valores(dados));
}

TkoRelatorio RelatorioComprovanteDevolucaoA4(const TkoDadosComprovanteDevolucao& dados, const QImage& logo)
{
    // Built as at most four title bands: header, amount, the test mark (only outside production),
    // and details whose height follows what was printed.
    TkoRelatorio rel = RelatorioComprovanteVazio(QStringLiteral("Comprovante de Devolução"));
    const TkoElementoRel logotipo = LogotipoComprovante(logo);
    const TkoElementoRel nome = NomeComprovante(dados.Nome, rel.AreaUtil());
    rel.LarguraDaPagina = true;
    // Header band 110 high: logo, date and time at 12 and 22 on the right, and the company's name,
    // then the title and the two detail lines stacked at 62, 84 and 96.
    rel.Titulos.push_back(TkoBandaRel{
        110,
        {},
        {},
        false,
        {logotipo, RelogioComprovante(TkoTipoElemento::keData, 12), RelogioComprovante(TkoTipoElemento::keHora, 22),
         nome, RotuloComprovante("Comprovante de Devolução", 62, 12, true),
         RotuloComprovante("Data/Hora: " + dados.DataHora.Formatar("dd/mm/yyyy hh:nn"), 84, 8),
         RotuloComprovante("Situação: " + NomeDoStatusDevolucao(dados.Status, dados.Natureza), 96, 8)}});
    rel.Titulos.push_back(
        TkoBandaRel{25, {}, {}, false, {RotuloComprovante("R$ " + dados.Valor.Formatar(), 3, 16, true)}});
    AcrescentarHomologacaoA4(rel, dados.Ambiente);

    std::vector<TkoElementoRel> detalhes;
    double topo = 2;
    // Each detail line sits 14 below the previous one. Example: with no reason, refusal, RtrId or
    // comment, the Id, payment and E2E lines land at 2, 16 and 30, and topo ends at 44. The
    // contact then goes at 50, after the gap of 6, and the band is 62 high.
    auto linha = [&detalhes, &topo](const std::string& texto) {
        detalhes.push_back(RotuloComprovante(texto, topo, 9));
        topo += 14;
    };
    const std::string motivo = Aparar(dados.Motivo);
    if (!motivo.empty()) {
        linha("Motivo: " + motivo);
    }
    if (!Aparar(dados.MotivoRecusa).empty()) {
        linha(dados.MotivoRecusa);
    }
    linha("Identificador da devolução: " + dados.Id);
    if (!Aparar(dados.RtrId).empty()) {
        linha("RtrId: " + dados.RtrId);
    }
    // Without a payment time the line reads just "PIX pago" followed by the amount of the refunded
    // payment.
    linha((dados.DataHoraPagamento.Zero() ? std::string("PIX pago")
                                          : "PIX pago em " + dados.DataHoraPagamento.Formatar("dd/mm/yyyy hh:nn")) +
          ": R$ " + dados.ValorPagamento.Formatar());
    if (!Aparar(dados.Comentario).empty()) {
        linha(Aparar(dados.Comentario));
    }
    linha("E2E: " + dados.E2E);
    topo += 6;
    if (!Aparar(dados.Contato).empty()) {
        detalhes.push_back(RotuloComprovante(dados.Contato, topo, 7));
        topo += 12;
    }
    rel.Titulos.push_back(TkoBandaRel{topo, {}, {}, false, std::move(detalhes)});
    return rel;
}

TkoDadosComprovanteDevolucao CarregarDadosComprovanteDevolucao(TkoSQLite& banco, const std::string& id)
{
    // The id is bound as a parameter; when several rows match, only the first one is used.
    const auto devolucoes = banco.CarregarDevolucoes("where id = :id", {{"id", id}});
    if (devolucoes.empty()) {
        throw ETecoro("Devolução não encontrada.");
    }
    const TkoDevolucao& dev = devolucoes.front();
    // Throws "Transação não encontrada." when the refunded payment is missing, so a refund without
    // its payment prints nothing.
    const TkoDadosComprovante pagamento = CarregarDadosComprovante(banco, dev.PKTransacao);
    TkoDadosComprovanteDevolucao d;
    d.Nome = pagamento.Nome;
    d.DataHoraPagamento = pagamento.DataPagamento;
    d.Contato = pagamento.Contato;
    d.ValorPagamento = pagamento.Valor;
    d.Comentario = pagamento.Comentario;
    // The refund's own E2E wins; a blank one falls back to the payment's.
    d.E2E = Aparar(dev.E2E).empty() ? pagamento.E2E : dev.E2E;
    d.Id = dev.Id;
    d.RtrId = dev.RtrId;
    d.Valor = dev.Valor;
    d.Motivo = dev.Motivo;
    d.Status = dev.Status;
    d.Natureza = dev.Natureza;
    // Settlement time, else request time, else creation time: the first one that is not zero.
    d.DataHora = !dev.Liquidacao.Zero() ? dev.Liquidacao : !dev.Solicitacao.Zero() ? dev.Solicitacao : dev.Criacao;
    d.MotivoRecusa = dev.MotivoRecusa;
    d.Ambiente = pagamento.Ambiente;
    return d;
}

void ImprimirComprovanteDevolucao(const std::string& id, const QImage& logo)
{
    const TkoImpressao impressao = LerTipoImpressao(LerConfig(config::wImpressao));
    TkoDadosComprovanteDevolucao dados;
    {
        TkoSQLite banco;
        dados = CarregarDadosComprovanteDevolucao(banco, id);
    }
    if (impressao == TkoImpressao::koiBobina) {
        ImprimirNaBobina(LerConfigBobina(true), TextoComprovanteDevolucaoBobina(dados));
        return;
    }
    RelatorioComprovanteDevolucaoA4(dados, logo).Visualizar();
}

} // namespace tecoro
