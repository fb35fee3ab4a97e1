/*
 * Reads from the SQLite store what printed documents and the transaction list show. CarregarLoja
 * takes the store's name and contact from the first company row; CarregarDadosComprovante reuses
 * it and adds one transaction found by primary key, with a refund summary when it was received.
 * CarregarLinhasLista turns a period's transactions into list rows and inserts, after each
 * received charge, one row per refund that was returned or is still being processed. Each function
 * fills a dataset created by TkoClients through banco and reads its fields by name.
 */
#include "printing/ui/TkoCargaDocumentos.h"

#include "domain/TkoAmbiente.h"
#include "domain/TkoClients.h"
#include "domain/TkoConciliacao.h"
#include "domain/TkoDevolucao.h"
#include "domain/TkoExcecao.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "printing/ui/TkoComprovanteDevolucao.h"
#include "printing/ui/TkoDocumento.h"
#include "storage/TkoSQLite.h"

#include <map>
#include <vector>

namespace tecoro {

TkoLoja CarregarLoja(TkoSQLite& banco)
{
    auto empresa = TkoClients::CriaCliEmpresa();
    banco.CarregarEmpresa(*empresa);
    TkoLoja loja;
    // With no company row the default TkoLoja is returned; beyond the first row nothing is read.
    if (empresa->RecordCount() > 0) {
        empresa->First();
        loja.Nome = empresa->FieldByName("nome").AsString();
        loja.Site = Aparar(empresa->FieldByName("site").AsString());
        // The contact is derived by ContatoDaLoja from the trimmed site together with the first
        // phone.
        loja.Contato = ContatoDaLoja(loja.Site, empresa->FieldByName("fone1").AsString());
    }
    return loja;
}

TkoDadosComprovante CarregarDadosComprovante(TkoSQLite& banco, const std::string& pk)
{
    auto transacoes = TkoClients::CriaCliTransacoes();
    const TkoFiltroSQL filtro = FiltroPorPK(pk);
    banco.CarregarTransacoes(*transacoes, filtro.Texto, filtro.Parametros);
    const TkoLoja loja = CarregarLoja(banco);
    // A primary key with no row throws ETecoro; otherwise only the first matching row is read.
    if (transacoes->RecordCount() == 0) {
        throw ETecoro("Transação não encontrada.");
    }
    transacoes->First();
    TkoDadosComprovante d;
    d.Nome = loja.Nome;
    d.Contato = loja.Contato;
    d.DataHora = transacoes->FieldByName("datahora").AsDataHora();
    d.DataExpiracao = transacoes->FieldByName("dataexpiracao").AsDataHora();
    d.Valor = transacoes->FieldByName("valor").AsMoeda();
    d.Comentario = transacoes->FieldByName("comentario").AsString();
    d.TxID = transacoes->FieldByName("txid").AsString();
    d.E2E = transacoes->FieldByName("e2e").AsString();
    d.QrCode = transacoes->FieldByName("qrcode").AsString();
    d.Ambiente = static_cast<int>(transacoes->FieldByName("ambiente").AsInteger());
    // Only the received status counts as paid, and only a paid transaction gets its refunds
    // summarized.
    d.Pago = transacoes->FieldByName("status").AsInteger() == kStatusRecebido;
    d.DataPagamento = transacoes->FieldByName("datapagamento").AsDataHora();
    if (d.Pago) {
        // A receipt printed after money went back, the bank's MED returns included, must not read as all kept.
        const auto pagos = ValoresPagos(banco, {pk});
        // A key absent from the paid values gives the default TkoMoeda, which is then summarized
        // with the charge's value and its refunds.
        const TkoMoeda pago = pagos.count(pk) != 0 ? pagos.at(pk) : TkoMoeda();
        const TkoFiltroSQL devolucoes = FiltroDevolucoesDaTransacao(pk);
        const TkoResumoDevolucoes resumo =
            ResumirRecebimento(d.Valor, pago, banco.CarregarDevolucoes(devolucoes.Texto, devolucoes.Parametros));
        // When the summary reports no refund, Devolucoes keeps its default.
        if (resumo.Situacao != TkoSituacaoDevolucao::sdNenhuma) {
            d.Devolucoes = TextoDoResumo(resumo);
        }
    }
    return d;
}

std::vector<TkoLinhaLista> CarregarLinhasLista(TkoSQLite& banco, const TkoFiltroSQL& filtro, TDataHora inicio)
{
    auto tabela = TkoClients::CriaCliTransacoes(";data,D,8");
    banco.CarregarTransacoesDoPeriodo(*tabela, inicio, filtro.Texto, filtro.Parametros);
    const bool noServidor = TkoSQLite::NoServidor();
    TkoMeios meios;
    banco.CarregarMeioPgto(meios, true);
    std::map<std::string, std::string> nomes;
    for (const auto& m : meios) {
        nomes.emplace(m->Cod, m->Descricao); // the first method with a code wins
    }
    // Display texts are cut to their table fields' sizes, as the grid shows them.
    const int tamanhoMeio = tabela->FieldByName("codmeio_int").Size();
    const int tamanhoStatus = tabela->FieldByName("status_int").Size();
    // Refunds are few beside charges: one query for all that count, matched to the received rows below.
    std::map<std::string, std::vector<TkoDevolucao>> devolucoes;
    // The query is not limited to the period; refunds of charges outside it are loaded but never
    // matched.
    for (auto& d : banco.CarregarDevolucoes("where status in (:devolvido, :processamento)",
                                            {{"devolvido", std::string(kDevolucaoDevolvida)},
                                             {"processamento", std::string(kDevolucaoEmProcessamento)}})) {
        devolucoes[d.PKTransacao].push_back(std::move(d));
    }
    std::vector<TkoLinhaLista> linhas;
    linhas.reserve(static_cast<std::size_t>(tabela->RecordCount()));
    for (tabela->First(); !tabela->Eof(); tabela->Next()) {
        TkoLinhaLista l;
        l.PK = tabela->FieldByName("pk").AsString();
        l.CodMeio = tabela->FieldByName("codmeio").AsString();
        l.DataHora = tabela->FieldByName("datahora").AsDataHora();
        l.Data = l.DataHora.Data();
        l.Valor = tabela->FieldByName("valor").AsMoeda();
        l.Comentario = tabela->FieldByName("comentario").AsString();
        // Only a shared database has several counters to tell apart.
        l.Caixa = noServidor ? tabela->FieldByName("caixa").AsString() : std::string();
        l.Status = static_cast<int>(tabela->FieldByName("status").AsInteger());
        l.Homologacao = EmHomologacao(static_cast<int>(tabela->FieldByName("ambiente").AsInteger()));
        const std::string_view status = NomeDoStatus(l.Status);
        // A status without a name shows its number, so status 7 with no name becomes "7", then cut
        // to the field size.
        l.Status_int = CortarTexto(status.empty() ? std::to_string(l.Status) : std::string(status),
                                   static_cast<std::size_t>(tamanhoStatus));
        const auto meio = nomes.find(l.CodMeio);
        l.CodMeio_int =
            meio == nomes.end() ? std::string() : CortarTexto(meio->second, static_cast<std::size_t>(tamanhoMeio));
        // Only received charges look up refunds; rows of any other status go straight to the list.
        const auto achadas = l.Status == kStatusRecebido ? devolucoes.find(l.PK) : devolucoes.end();
        // Pushed as a copy, since l serves as the template for each refund row below.
        linhas.push_back(l);
        if (achadas == devolucoes.end()) {
            continue;
        }
        for (const TkoDevolucao& d : achadas->second) {
            // The refund row keeps the charge's PK, method, day, counter, status and environment,
            // and overrides its time, value, comment and status text.
            TkoLinhaLista r = l;
            r.Devolucao = true;
            // The refund's time is its settlement, else its request, else its creation, taking the
            // first that is not zero.
            r.DataHora = !d.Liquidacao.Zero() ? d.Liquidacao : !d.Solicitacao.Zero() ? d.Solicitacao : d.Criacao;
            // Negated, so a refund of 10.00 is listed as -10.00.
            r.Valor = -d.Valor;
            // Listed under the charge's day; a refund of another day says which.
            r.Comentario =
                r.DataHora.Data() == l.Data ? "Devolução" : "Devolução em " + r.DataHora.Formatar("dd/mm/yyyy");
            if (!NaturezaComum(d.Natureza)) {
                r.Comentario += " " + d.Natureza; // the bank sent it back on its own: the list says under which rule
            }
            // A blank or all-space reason adds nothing; any other reason is appended trimmed after
            // a colon.
            if (!Aparar(d.Motivo).empty()) {
                r.Comentario += ": " + Aparar(d.Motivo);
            }
            // The status text becomes the refund's own, derived from its status and nature, cut to
            // the same field size.
            r.Status_int =
                CortarTexto(NomeDoStatusDevolucao(d.Status, d.Natureza), static_cast<std::size_t>(tamanhoStatus));
            linhas.push_back(std::move(r));
        }
    }
    return linhas;
}

} // namespace tecoro
