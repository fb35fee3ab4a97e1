// The store's side of what the bank reports: the amount of each payment, the nature of each return, and a charge
// the bank received while Tecoro had it as not received.
#include "domain/TkoConciliacao.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"
#include "storage/TkoSQLiteAuxiliar.h"

namespace tecoro {

// Delete then insert by e2e under one transaction guard acts as an upsert on both engines; if
// either statement or AvisarAlteracao throws, Confirmar is never reached.
void TkoSQLite::GravarRecebimento(const TkoRecebimento& r)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao);
    TkoQuery apaga(FConexao, "delete from recebimentos where e2e = :e2e");
    apaga.Parametro("e2e", r.E2E).Executar();
    TkoQuery q(FConexao, "insert into recebimentos (e2e, pktransacao, txid, valor, horario, origem) values (:e2e, "
                         ":pktransacao, :txid, :valor, :horario, :origem)");
    q.Parametro("e2e", r.E2E)
        .Parametro("pktransacao", r.PKTransacao)
        .Parametro("txid", r.TxID)
        .Parametro("valor", r.Valor)
        .Parametro("horario", r.Horario)
        .Parametro("origem", r.Origem);
    q.Executar();
    AvisarAlteracao(); // the grid shows a payment of another amount: other counters reload it
    guarda.Confirmar();
}

// cWhere is pasted between the table name and the fixed order by, so it must be empty or a where
// clause whose values come as named parameters; ties on horario are ordered by e2e.
std::vector<TkoRecebimento> TkoSQLite::CarregarRecebimentos(const std::string& cWhere,
                                                            const TkoParametrosSQL& parametros)
{
    TAbertura aberta(FConexao);
    TkoQuery q(FConexao, "select * from recebimentos " + cWhere + " order by horario, e2e");
    AplicarParametros(q, parametros);
    q.Abrir();
    std::vector<TkoRecebimento> lista;
    for (; !q.Eof(); q.Proximo()) {
        TkoRecebimento& r = lista.emplace_back();
        r.E2E = q.Campo("e2e").AsString();
        r.PKTransacao = q.Campo("pktransacao").AsString();
        r.TxID = q.Campo("txid").AsString();
        r.Valor = q.Campo("valor").AsMoeda();
        r.Horario = q.Campo("horario").AsDataHora();
        r.Origem = q.Campo("origem").AsString();
    }
    return lista;
}

// One statement needs no transaction guard; it does not call AvisarAlteracao, so the change
// counter does not move for it.
void TkoSQLite::GravarNaturezaDevolucao(const std::string& id, const std::string& natureza)
{
    TAbertura aberta(FConexao);
    TkoQuery q(FConexao, "update devolucoes set natureza = :natureza where id = :id");
    q.Parametro("natureza", natureza).Parametro("id", id).Executar();
}

bool TkoSQLite::GravarRecebidoNoBanco(const TkoTransacao& t)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao);
    // The status <> :recebido test makes a second report of an already received charge match no
    // row, so it changes nothing and returns false.
    TkoQuery q(FConexao, "update transacoes set status=:status, e2e=:e2e, infopagador=:infopagador where pk=:pk "
                         "and status <> :recebido");
    q.Parametro("status", kStatusRecebido)
        .Parametro("e2e", t.E2E)
        .Parametro("infopagador", t.infoPagador)
        .Parametro("pk", t.PK)
        .Parametro("recebido", kStatusRecebido);
    // With no row matched the function returns before AvisarAlteracao and Confirmar, so neither
    // the change counter nor the row is written.
    if (q.Executar() == 0) {
        return false;
    }
    AvisarAlteracao();
    guarda.Confirmar();
    return true;
}

void TkoSQLite::ExpirarContingencia(const std::string& pk, TDataHora quando)
{
    TAbertura aberta(FConexao);
    // dataexpiracao>:quando only brings the expiry forward: expiry 10:00 with quando 09:30 becomes
    // 09:30, while quando 10:30 matches no row.
    TkoQuery q(FConexao, "update transacoes set dataexpiracao=:quando where pk=:pk and status=:contingencia and "
                         "dataexpiracao>:quando");
    q.Parametro("quando", quando).Parametro("pk", pk).Parametro("contingencia", kStatusContingencia);
    if (q.Executar() > 0) {
        AvisarAlteracao();
    }
}

// Builds "where pktransacao in (:p0, :p1, ...)" with one named parameter per key, so keys are
// bound and never pasted; two keys give "in (:p0, :p1)".
std::map<std::string, TkoMoeda> ValoresPagos(TkoSQLite& banco, const std::vector<std::string>& pks)
{
    std::map<std::string, TkoMoeda> valores;
    // An empty list returns an empty map without querying, which also avoids an empty "in ()".
    if (pks.empty()) {
        return valores;
    }
    std::string condicao = "where pktransacao in (";
    TkoParametrosSQL parametros;
    for (std::size_t i = 0; i < pks.size(); ++i) {
        const std::string nome = Juntar({"p", std::to_string(i)});
        condicao += (i == 0 ? ":" : ", :") + nome;
        parametros.emplace_back(nome, pks[i]);
    }
    condicao += ")";
    for (const auto& r : banco.CarregarRecebimentos(condicao, parametros)) {
        // Payments are summed per charge: one paid as 10.00 and 5.00 maps to 15.00; a new key
        // starts from TkoMoeda's default value.
        valores[r.PKTransacao] += r.Valor;
    }
    return valores;
}

} // namespace tecoro
