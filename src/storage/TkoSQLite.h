// The store: the only code that reads or writes the database: "database.sqlite", or with [Banco] wTipo=PostgreSQL
// a PostgreSQL server that several counters share. Short-lived and cheap: make one per operation (screen,
// report, monitor pass), on one thread; each thread makes its own. Every operation opens
// the connection, runs, and closes it again, also when it fails. Failures are EkoArmazenamento carrying the
// engine's message (file locked, disk full, key violation) or the credential scrambler's.
#pragma once

#include "storage/TkoConexao.h"
#include "storage/TkoQuery.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tecoro {

class TkoDevolucao;
struct TkoRecebimento;
class TkoTabela;
class TkoMeios;
class TkoTransacao;
class TkoTransacoes;

// Values for the named parameters (":nome") of a condition, bound by the engine and never pasted into it.
using TkoParametrosSQL = std::vector<std::pair<std::string, TkoValorSQL>>;

// A condition for CarregarTransacoes together with its parameters.
struct TkoFiltroSQL
{
    std::string Texto;
    TkoParametrosSQL Parametros;
};

// The transactions view of the main window on the day of agora: every pending or not yet confirmed charge,
// received ones since the start of the day before yesterday, expired, cancelled and failed ones since the start
// of yesterday; pending and not confirmed first, then received, expired, cancelled and failed, each newest first.
// With caixa, only that counter's charges (and those made before charges recorded their counter).
TkoFiltroSQL FiltroTransacoes(TDataHora agora, const std::string& caixa = {});
// One transaction by its key.
TkoFiltroSQL FiltroPorPK(const std::string& pk);

// The refunds of one transaction, and the refunds the PSP has not yet called final, for CarregarDevolucoes.
TkoFiltroSQL FiltroDevolucoesDaTransacao(const std::string& pk);
TkoFiltroSQL FiltroDevolucoesEmProcessamento();

// Drops a pending insert or edit of the table and deletes all its rows (opening it when closed).
void LimparTabela(TkoTabela& tabela);

class TkoSQLite
{
public:
    // Opens ArquivoBanco() (created when missing), or connects to the server named in config.ini, creates the
    // tables that are missing, checks that the existing ones have every column and brings an older schema up to
    // date (one step per schema version, recorded in "versao_esquema"; a server is checked once per process, a file
    // again only when it is another file at that path or its tables changed). The connection stays open until the
    // first operation ends (or the store is destroyed). The first
    // opening of a file in a process also checks its length against its header and runs the engine's full
    // integrity check (indexes against tables). A file that is not a database, is cut or damaged, lacks a column,
    // or holds tables but none of these four (another program's) throws EkoArmazenamento naming the file; the file
    // is left exactly as it was. The archive is checked the same way when it is first used in the process.
    TkoSQLite();
    ~TkoSQLite();
    TkoSQLite(const TkoSQLite&) = delete;
    TkoSQLite& operator=(const TkoSQLite&) = delete;

    TkoConexao& Conexao() { return FConexao; }
    // The mode's database: "database-demonstracao.sqlite" while config.ini has wDemo=SIM, "database.sqlite"
    // otherwise, in the program folder. Every store object decides its file here, so the two never mix.
    static std::string ArquivoBanco();
    // The archive of transactions moved out of the working table: "historico.sqlite", or
    // "historico-demonstracao.sqlite" in demonstration mode; same columns as "transacoes".
    static std::string ArquivoHistorico();
    // Transactions created before this moment belong in the archive: now minus the wDiasRetencao setting's days.
    static TDataHora CorteDoHistorico();
    // True when config.ini names a PostgreSQL server ([Banco] wTipo=PostgreSQL) and demonstration mode is off.
    static bool NoServidor();
    // Sets the engine and where the database is, from config.ini: the mode's file, or the server of section
    // [Banco] (host, port, database, user, password kept scrambled, sslmode). Throws EkoArmazenamento when the
    // password is not in scrambled form.
    static void ConfigurarConexao(TkoConexao& conexao);
    // The server of section [Banco], whatever wTipo says (the move tool's other end).
    static void ConfigurarServidor(TkoConexao& conexao);
    // This counter's name: [Banco] wCaixa, or the computer's name when empty; at most 40 characters.
    static std::string CaixaAtual();

    // Empties the company table, then adds the first stored company, if any.
    void CarregarEmpresa(TkoTabela& cliEmpresa);
    // The payment methods (without the deleted ones unless trazerExcluidos), credentials in plain text. The
    // list is emptied only once the select has run; the table before it. A stored key or credential wider than
    // its table field is never cut: the table overload throws EkoArmazenamento naming the field and its limit.
    void CarregarMeioPgto(TkoMeios& meios, bool trazerExcluidos);
    void CarregarMeioPgto(TkoTabela& cliMeios, bool trazerExcluidos);
    // Empties the operator table, then adds the first stored operator, if any.
    void CarregarOperador(TkoTabela& cliOperador);
    // "select * from transacoes" followed by cWhere (may be empty; its values as named parameters). The
    // target is emptied only once the select has run, so a failed select leaves it as it was; a table is
    // left on its first row. The list overload does not read CopiaECola and qrCode.
    void CarregarTransacoes(TkoTabela& cliTransacoes, const std::string& cWhere,
                            const TkoParametrosSQL& parametros = {});
    void CarregarTransacoes(TkoTransacoes& transacoes, const std::string& cWhere,
                            const TkoParametrosSQL& parametros = {});
    // As the table overload of CarregarTransacoes; when inicio (the earliest datahora the condition can match;
    // zero: no lower bound) lies before CorteDoHistorico(), the archived transactions are read too, as if they
    // were still in the table.
    void CarregarTransacoesDoPeriodo(TkoTabela& cliTransacoes, TDataHora inicio, const std::string& cWhere,
                                     const TkoParametrosSQL& parametros = {});
    // Moves the transactions created before CorteDoHistorico(), whatever their status, into the archive
    // (created when missing) and deletes them from the working table, in one transaction over both files: a
    // failure leaves both as they were. Without such rows the archive is not opened. Returns the rows moved.
    int DeletarTransacoes();
    // The rows DeletarTransacoes would move now.
    int TransacoesParaArquivar();
    // Writes Status, E2E and infoPagador into the stored row with the same PK while that row is still open
    // (pending, not confirmed, or a contingency charge waiting for the bank): an outcome recorded first, by this or
    // another counter, stands. Answers whether the row was written.
    bool GravarConclusao(const TkoTransacao& transacao);
    // Writes what the PSP's answer gave a charge (TxID, CopiaECola, qrCode, DataExpiracao) and its Status into
    // the stored row with the same PK; no such row: nothing.
    void GravarConfirmacao(const TkoTransacao& transacao);
    // Overwrites the first stored company (key included) with the table's current row, or adds it.
    void GravarEmpresa(TkoTabela& cliEmpresa);
    // Upserts every row of the table (credentials scrambled) and marks deleted every stored method that is not
    // in it and not yet deleted. All or nothing: a failure leaves the stored methods as they were.
    void GravarMeioPgto(TkoTabela& cliMeios);
    // GravarEmpresa and GravarMeioPgto in one transaction: a failure in either leaves both as they were.
    void GravarConfiguracao(TkoTabela& cliEmpresa, TkoTabela& cliMeios);
    // Upserts every operator row of the table (its password hash).
    void GravarOperador(TkoTabela& cliOperador);
    // Inserts the transaction (its counter: Caixa, or CaixaAtual() when empty); an existing PK fails with the
    // engine's key violation.
    void GravarTransacao(const TkoTransacao& transacao);

    // Takes, or renews, the lease on a pending (or not yet confirmed) charge for the monitor dono of counter
    // caixa until ate: true when dono already held it, its lease had run out by agora, or nobody held it yet and
    // it is caixa's (or older than a lease, ate - agora: its counter never took it). One conditional update, so
    // of two monitors asking at once exactly one gets it, on both engines.
    bool ReservarCobranca(const std::string& pk, const std::string& dono, const std::string& caixa, TDataHora agora,
                          TDataHora ate);
    // Gives up every lease dono holds (a monitor that stops), so another counter takes its charges at once.
    void LiberarReservas(const std::string& dono);
    // A number that changes whenever any counter writes a charge (create, confirmation, outcome) or a refund.
    std::int64_t NumeroDeAlteracoes();
    // How many of those changes this process made (its windows and monitors), so a monitor tells another
    // counter's writes from its own.
    static std::int64_t AlteracoesDesteProcesso();
    // Inserts a refund; an existing Id fails with the engine's key violation, so an id is never reused.
    void GravarDevolucao(const TkoDevolucao& devolucao);
    // Writes what the PSP said of a refund (Status, RtrId, Solicitacao, Liquidacao, Confirmada, MotivoRecusa) into
    // the stored row with the same Id; no such row: nothing.
    void AtualizarDevolucao(const TkoDevolucao& devolucao);
    // "select * from devolucoes" followed by cWhere (may be empty; its values as named parameters), oldest first.
    std::vector<TkoDevolucao> CarregarDevolucoes(const std::string& cWhere, const TkoParametrosSQL& parametros = {});

    // Upserts what the bank said of one payment (by its E2E).
    void GravarRecebimento(const TkoRecebimento& recebimento);
    // "select * from recebimentos" followed by cWhere (may be empty; its values as named parameters).
    std::vector<TkoRecebimento> CarregarRecebimentos(const std::string& cWhere,
                                                     const TkoParametrosSQL& parametros = {});
    // Writes the bank's nature of the refund with that id; no such row: nothing.
    void GravarNaturezaDevolucao(const std::string& id, const std::string& natureza);
    // Records as received (Status, E2E, infoPagador) a charge the bank received while Tecoro had it as anything else
    // (pending, expired, cancelled, not confirmed, failed, or a contingency charge waiting for the bank). Answers
    // whether the row was written: a row already received stays as it is.
    bool GravarRecebidoNoBanco(const TkoTransacao& transacao);
    // Brings the expiry of the contingency charge pk forward to quando (its code is withdrawn); a charge already
    // settled, or expiring before, stays as it is.
    void ExpirarContingencia(const std::string& pk, TDataHora quando);

private:
    bool EsquemaConferido();
    void MarcarEsquemaConferido();
    void AvisarAlteracao();
    static void ContarAlteracaoPropria();
    // The bodies of GravarEmpresa and GravarMeioPgto, inside a transaction the caller holds.
    void EscreverEmpresa(TkoTabela& cliEmpresa);
    void EscreverMeios(TkoTabela& cliMeios);
    // Throws when an existing table lacks a column; true when a table is missing.
    bool ConferirColunas();
    void ConferirIntegridade();
    // Throws when the database holds tables but none of Tecoro's.
    void ConferirDono();
    // Attaches the archive file as "historico" (created owner-only; an existing one first checked once per process
    // like the working file, and another program's, a cut or a damaged one refused untouched), creating its
    // table, or the columns it lacks, when missing; throws naming the file.
    void AnexarHistorico(const std::string& arquivo);
    // The select of CarregarTransacoes on the open connection; comHistorico (the connection's dialect) reads the
    // archive too.
    void LerTransacoes(TkoTabela& cliTransacoes, const std::string& cWhere, const TkoParametrosSQL& parametros,
                       const TkoDialeto* comHistorico = nullptr);

    TkoConexao FConexao{koTipoConexao::kotcSqlLite};
};

// The "configuracao" text of a payment method of PSP convenio built from its plain credential values, as
// "name=value" lines ended by CR LF, names in their fixed order, empty values left out. valor(name) gives the
// value of a name. Empty for "BB" and unknown codes.
template <typename F> std::string MontarConfiguracao(const std::string& convenio, F&& valor);
// The credential names of a PSP's "configuracao" in their order; empty for "BB" and unknown codes.
std::vector<std::string> NomesDaConfiguracao(const std::string& convenio);

template <typename F> std::string MontarConfiguracao(const std::string& convenio, F&& valor)
{
    std::string texto;
    for (const auto& nome : NomesDaConfiguracao(convenio)) {
        const std::string v = valor(nome);
        if (!v.empty()) {
            texto += nome + "=" + v + "\r\n";
        }
    }
    return texto;
}

// The amount paid to each charge of pks as the bank reported it (table "recebimentos", summed over its payments);
// charges without a record are left out.
std::map<std::string, TkoMoeda> ValoresPagos(TkoSQLite& banco, const std::vector<std::string>& pks);

} // namespace tecoro
