// The store's refunds: their filters, recording one, following its progress, and reading them back.
#include "domain/TkoDevolucao.h"
#include "storage/TkoSQLite.h"
#include "storage/TkoSQLiteAuxiliar.h"

namespace tecoro {

// Filter text and parameters for CarregarDevolucoes, selecting the refunds of one charge by its
// key.
TkoFiltroSQL FiltroDevolucoesDaTransacao(const std::string& pk)
{
    return {"where pktransacao = :pk", {{"pk", pk}}};
}

TkoFiltroSQL FiltroDevolucoesEmProcessamento()
{
    // Selects refunds still awaiting an outcome, for follow-up.
    return {"where status = :status", {{"status", std::string(kDevolucaoEmProcessamento)}}};
}

void TkoSQLite::GravarDevolucao(const TkoDevolucao& d)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao);
    TkoQuery q(FConexao,
               "insert into devolucoes (id, pktransacao, e2e, valor, motivo, status, rtrid, criacao, "
               "solicitacao, liquidacao, confirmada, motivorecusa, natureza) values (:id, :pktransacao, :e2e, "
               ":valor, :motivo, :status, :rtrid, :criacao, :solicitacao, :liquidacao, :confirmada, "
               ":motivorecusa, :natureza)");
    // Writes every column of the refund, with "confirmada" stored as 1 or 0.
    q.Parametro("id", d.Id)
        .Parametro("pktransacao", d.PKTransacao)
        .Parametro("e2e", d.E2E)
        .Parametro("valor", d.Valor)
        .Parametro("motivo", d.Motivo)
        .Parametro("status", d.Status)
        .Parametro("rtrid", d.RtrId)
        .Parametro("criacao", d.Criacao)
        .Parametro("solicitacao", d.Solicitacao)
        .Parametro("liquidacao", d.Liquidacao)
        .Parametro("confirmada", d.Confirmada ? 1 : 0)
        .Parametro("motivorecusa", d.MotivoRecusa)
        .Parametro("natureza", d.Natureza);
    q.Executar();
    // Runs before Confirmar, so the refund and the change notice are committed together.
    AvisarAlteracao(); // the grid shows refunds: other counters reload it
    guarda.Confirmar();
}

void TkoSQLite::AtualizarDevolucao(const TkoDevolucao& d)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao);
    // Only the fields that change as the refund progresses are written. The charge, amount,
    // reason, creation time and nature keep their inserted values.
    TkoQuery q(FConexao, "update devolucoes set status=:status, rtrid=:rtrid, solicitacao=:solicitacao, "
                         "liquidacao=:liquidacao, confirmada=:confirmada, motivorecusa=:motivorecusa where id=:id");
    q.Parametro("status", d.Status)
        .Parametro("rtrid", d.RtrId)
        .Parametro("solicitacao", d.Solicitacao)
        .Parametro("liquidacao", d.Liquidacao)
        .Parametro("confirmada", d.Confirmada ? 1 : 0)
        .Parametro("motivorecusa", d.MotivoRecusa)
        .Parametro("id", d.Id);
    // The affected-row count is not checked, so an unknown id still raises the change notice.
    q.Executar();
    AvisarAlteracao();
    guarda.Confirmar();
}

std::vector<TkoDevolucao> TkoSQLite::CarregarDevolucoes(const std::string& cWhere, const TkoParametrosSQL& parametros)
{
    TAbertura aberta(FConexao);
    // cWhere is spliced in as SQL text, while its values go through the bound parameters. An empty
    // cWhere loads every refund. Sorting by creation and then id keeps refunds created at the same
    // moment in a stable order.
    TkoQuery q(FConexao, "select * from devolucoes " + cWhere + " order by criacao, id");
    AplicarParametros(q, parametros);
    q.Abrir();
    std::vector<TkoDevolucao> lista;
    for (; !q.Eof(); q.Proximo()) {
        TkoDevolucao& d = lista.emplace_back();
        d.Id = q.Campo("id").AsString();
        d.PKTransacao = q.Campo("pktransacao").AsString();
        d.E2E = q.Campo("e2e").AsString();
        d.Valor = q.Campo("valor").AsMoeda();
        d.Motivo = q.Campo("motivo").AsString();
        d.Status = q.Campo("status").AsString();
        d.RtrId = q.Campo("rtrid").AsString();
        d.Criacao = q.Campo("criacao").AsDataHora();
        d.Solicitacao = q.Campo("solicitacao").AsDataHora();
        d.Liquidacao = q.Campo("liquidacao").AsDataHora();
        // Any non-zero value reads as confirmed, matching the 1 or 0 that is written.
        d.Confirmada = q.Campo("confirmada").AsInteger() != 0;
        d.MotivoRecusa = q.Campo("motivorecusa").AsString();
        d.Natureza = q.Campo("natureza").AsString();
    }
    return lista;
}

} // namespace tecoro
