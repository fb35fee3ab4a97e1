// The store's charges: the filters of the main window, reading them into a table or the charge list, and
// recording a new charge, its confirmation by the PSP and its conclusion.
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoTransacao.h"
#include "storage/EkoArmazenamento.h"
#include "storage/TkoSQLite.h"
#include "storage/TkoSQLiteAuxiliar.h"

#include <filesystem>
#include <unordered_map>

namespace tecoro {

namespace {

// The columns the charge readers take: the sort in front of a large view carries only these.
constexpr const char* kColunas[] = {"pk",    "codmeio",       "datahora", "valor",       "comentario",    "txid",
                                    "e2e",   "copiaecola",    "qrcode",   "infopagador", "dataexpiracao", "status",
                                    "caixa", "datapagamento", "ambiente"};
// The readers' fields that a table may lack: the counter's, the payment time's and the environment's.
constexpr std::size_t kOpcionais = 3;

const std::string& ColunasLidas()
{
    static const std::string lista = ListaDeColunas(kColunas);
    return lista;
}

// The select of CarregarTransacoes; comHistorico reads the archive too, as if its rows were in the table.
std::string SelectTransacoes(const std::string& cWhere, const TkoDialeto* comHistorico = nullptr)
{
    std::string sql = "select " + ColunasLidas() + " from transacoes";
    if (comHistorico != nullptr) {
        const std::string colunas = ListaDeColunas();
        sql = "select " + ColunasLidas() + " from (select " + colunas + " from transacoes union all select " + colunas +
              " from " + comHistorico->TabelaHistorico() + ") as transacoes";
    }
    if (!cWhere.empty()) {
        sql += "\n" + cWhere;
    }
    return sql;
}

} // namespace

TkoFiltroSQL FiltroTransacoes(TDataHora agora, const std::string& caixa)
{
    const TDataHora hoje = agora.Data();
    // A charge not yet confirmed sits with the pending ones: the operator must see it until it is settled.
    // Three terms, each one range of the (status, datahora) index, and a short plan to make at every load.
    TkoFiltroSQL f{"where (status in (1, 5, 7) or (status=2 and datahora>=:d2) or (status in (3, 4, 6) and "
                   "datahora>=:d1)) ",
                   {{"d2", hoje.IncDias(-2).Formatar("yyyy-mm-dd")}, {"d1", hoje.IncDias(-1).Formatar("yyyy-mm-dd")}}};
    if (!caixa.empty()) {
        f.Texto += "and (caixa=:caixa or caixa is null) ";
        f.Parametros.emplace_back("caixa", caixa);
    }
    // A contingency charge waits for the bank like a pending one.
    f.Texto += "order by case status when 5 then 1 when 7 then 1 else status end, datahora desc ";
    return f;
}

TkoFiltroSQL FiltroPorPK(const std::string& pk)
{
    return {"where pk=:pk", {{"pk", pk}}};
}

void TkoSQLite::CarregarTransacoes(TkoTabela& cliTransacoes, const std::string& cWhere,
                                   const TkoParametrosSQL& parametros)
{
    TAbertura aberta(FConexao);
    LerTransacoes(cliTransacoes, cWhere, parametros);
}

void TkoSQLite::CarregarTransacoesDoPeriodo(TkoTabela& cliTransacoes, TDataHora inicio, const std::string& cWhere,
                                            const TkoParametrosSQL& parametros)
{
    TAbertura aberta(FConexao);
    const TkoDialeto dialeto = FConexao.Dialeto();
    bool comHistorico = inicio.Zero() || inicio < CorteDoHistorico();
    if (comHistorico && !dialeto.PostgreSQL()) {
        std::error_code ec;
        const std::string historico = ArquivoHistorico();
        comHistorico = std::filesystem::exists(historico, ec);
        if (comHistorico) {
            AnexarHistorico(historico);
        }
    }
    LerTransacoes(cliTransacoes, cWhere, parametros, comHistorico ? &dialeto : nullptr);
}

void TkoSQLite::LerTransacoes(TkoTabela& cliTransacoes, const std::string& cWhere, const TkoParametrosSQL& parametros,
                              const TkoDialeto* comHistorico)
{
    TkoQuery q(FConexao, SelectTransacoes(cWhere, comHistorico));
    AplicarParametros(q, parametros);
    q.AbrirCursor(); // each row goes straight into the table

    // A table made without the counter's, the payment time's or the environment's field simply does not show them.
    std::size_t n = 0;
    int colunas[std::size(kColunas)];
    TkoCampo* campos[std::size(kColunas)];
    for (std::size_t i = 0; i < std::size(kColunas); ++i) {
        if (i >= std::size(kColunas) - kOpcionais && cliTransacoes.FindField(kColunas[i]) == nullptr) {
            continue;
        }
        colunas[n] = q.IndiceDaColuna(kColunas[i]);
        if (colunas[n] < 0) {
            throw EkoArmazenamento(std::string("Campo \"") + kColunas[i] + "\" não encontrado");
        }
        campos[n] = &cliTransacoes.FieldByName(kColunas[i]);
        ++n;
    }

    LimparTabela(cliTransacoes);
    cliTransacoes.DisableControls();
    std::string apoio;
    try {
        for (; !q.Eof(); q.Proximo()) {
            cliTransacoes.Append();
            for (std::size_t i = 0; i < n; ++i) {
                const TkoCampoSQL valor = q.Campo(colunas[i]);
                TkoCampo& campo = *campos[i];
                if (valor.Nulo()) {
                    continue; // a new row's fields are already null
                }
                switch (campo.Tipo()) {
                case TTipoCampo::tcDataHora:
                case TTipoCampo::tcData:
                    campo.SetAsDataHora(valor.AsDataHora());
                    break;
                case TTipoCampo::tcDecimal:
                case TTipoCampo::tcReal:
                    campo.SetAsMoeda(valor.AsMoeda());
                    break;
                case TTipoCampo::tcInteiro:
                    campo.SetAsInteger(valor.AsInteger());
                    break;
                default:
                    campo.SetAsString(valor.AsTexto(apoio));
                }
            }
            cliTransacoes.Post();
        }
        cliTransacoes.First();
    }
    catch (...) {
        cliTransacoes.Cancel();
        cliTransacoes.EnableControls();
        throw;
    }
    cliTransacoes.EnableControls();
}

void TkoSQLite::CarregarTransacoes(TkoTransacoes& transacoes, const std::string& cWhere,
                                   const TkoParametrosSQL& parametros)
{
    TAbertura aberta(FConexao);
    TkoQuery q(FConexao, SelectTransacoes(cWhere));
    AplicarParametros(q, parametros);
    q.Abrir();
    transacoes.Limpar();
    // Keys are unique in the file; the index only spares a walk of the list per row.
    std::unordered_map<std::string, TkoTransacao*> porPK;
    for (; !q.Eof(); q.Proximo()) {
        const std::string pk = q.Campo("pk").AsString();
        TkoTransacao*& t = porPK[pk];
        if (t == nullptr) {
            t = transacoes.GetPK(pk);
        }
        t->CodMeio = q.Campo("codmeio").AsString();
        t->DataHora = q.Campo("datahora").AsDataHora();
        t->Valor = q.Campo("valor").AsMoeda();
        t->Comentario = q.Campo("comentario").AsString();
        t->TxID = q.Campo("txid").AsString();
        t->E2E = q.Campo("e2e").AsString();
        t->DataExpiracao = q.Campo("dataexpiracao").AsDataHora();
        t->infoPagador = q.Campo("infoPagador").AsString();
        t->Status = static_cast<int>(q.Campo("status").AsInteger());
        t->Caixa = q.Campo("caixa").AsString();
        t->DataPagamento = q.Campo("datapagamento").AsDataHora();
        t->Ambiente = static_cast<int>(q.Campo("ambiente").AsInteger());
    }
}

bool TkoSQLite::GravarConclusao(const TkoTransacao& transacao)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao); // the row and the change number together: one commit
    TkoQuery q(FConexao, "update transacoes set status=:status, e2e=:e2e, infopagador=:infopagador, "
                         "datapagamento=:datapagamento where pk=:pk and status in (1, 5, 7)");
    q.Parametro("status", transacao.Status)
        .Parametro("datapagamento", transacao.DataPagamento)
        .Parametro("e2e", transacao.E2E)
        .Parametro("infopagador", transacao.infoPagador)
        .Parametro("pk", transacao.PK);
    if (q.Executar() == 0) {
        return false;
    }
    AvisarAlteracao();
    guarda.Confirmar();
    return true;
}

void TkoSQLite::GravarConfirmacao(const TkoTransacao& transacao)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao); // the row and the change number together: one commit
    TkoQuery q(FConexao, "update transacoes set txid=:txid, copiaecola=:copiaecola, qrcode=:qrcode, "
                         "dataexpiracao=:dataexpiracao, status=:status where pk=:pk");
    q.Parametro("txid", transacao.TxID)
        .Parametro("copiaecola", transacao.CopiaECola)
        .Parametro("qrcode", transacao.qrCode)
        .Parametro("dataexpiracao", transacao.DataExpiracao)
        .Parametro("status", transacao.Status)
        .Parametro("pk", transacao.PK);
    q.Executar();
    AvisarAlteracao();
    guarda.Confirmar();
}

void TkoSQLite::GravarTransacao(const TkoTransacao& t)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao); // the row and the change number together: one commit
    TkoQuery q(FConexao, "insert into transacoes (pk, codmeio, datahora, valor, comentario, txid, e2e, copiaecola, "
                         "qrcode, infopagador, dataexpiracao, status, caixa, datapagamento, ambiente) values (:pk, "
                         ":codmeio, :datahora, :valor, :comentario, :txid, :e2e, :copiaecola, :qrcode, :infopagador, "
                         ":dataexpiracao, :status, :caixa, :datapagamento, :ambiente)");
    q.Parametro("pk", t.PK)
        .Parametro("codmeio", t.CodMeio)
        .Parametro("datahora", t.DataHora)
        .Parametro("valor", t.Valor)
        .Parametro("comentario", t.Comentario)
        .Parametro("txid", t.TxID)
        .Parametro("e2e", t.E2E)
        .Parametro("copiaecola", t.CopiaECola)
        .Parametro("qrcode", t.qrCode)
        .Parametro("infopagador", t.infoPagador)
        .Parametro("dataexpiracao", t.DataExpiracao)
        .Parametro("status", t.Status)
        .Parametro("caixa", t.Caixa.empty() ? CaixaAtual() : t.Caixa)
        .Parametro("datapagamento", t.DataPagamento)
        .Parametro("ambiente", t.Ambiente);
    q.Executar();
    AvisarAlteracao();
    guarda.Confirmar();
}

} // namespace tecoro
