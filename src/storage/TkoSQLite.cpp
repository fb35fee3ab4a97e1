#include "storage/TkoSQLite.h"

#include "domain/TkoCripto64.h"
#include "domain/TkoDevolucao.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "platform/TkoPlataforma.h"
#include "storage/EkoArmazenamento.h"
#include "storage/TkoConferenciaSQLite.h"
#include "storage/TkoConfig.h"
#include "storage/TkoEsquema.h"
#include "storage/TkoMeioDaLinha.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <stdexcept>
#include <unordered_map>

namespace tecoro {

namespace {

// One credential line of "configuracao": its name, whether it is kept scrambled, and the record's property.
struct TCredencial
{
    const char* Nome;
    bool Cifrada;
    std::string TkoMeioPgto::*Propriedade;
};

const std::vector<TCredencial>& CredenciaisDe(std::string_view convenio)
{
    using M = TkoMeioPgto;
    static const std::vector<TCredencial> nenhuma;
    static const std::vector<std::pair<std::string_view, std::vector<TCredencial>>> tabela = {
        {kConvenioPagSeguro,
         {{"pagSeguroChavePIX", false, &M::PagSeguroChavePix},
          {"pagSeguroClientID", true, &M::PagSeguroClientID},
          {"pagSeguroClientSecret", true, &M::PagSeguroClientSecret},
          {"pagSeguroArquivoChavePrivada", false, &M::PagSeguroArquivoChavePrivada},
          {"pagSeguroCertificado", false, &M::PagSeguroCertificado}}},
        {kConvenioSicredi,
         {{"sicrediChavePIX", false, &M::SicrediChavePix},
          {"sicrediClientID", true, &M::SicrediClientID},
          {"sicrediClientSecret", true, &M::SicrediClientSecret},
          {"sicrediArquivoChavePrivada", false, &M::SicrediArquivoChavePrivada},
          {"sicrediCertificado", false, &M::SicrediCertificado}}},
        {kConvenioSantander,
         {{"santanderChavePIX", false, &M::SantanderChavePix},
          {"santanderConsumerKey", true, &M::SantanderConsumerKey},
          {"santanderConsumerSecret", true, &M::SantanderConsumerSecret},
          {"santanderArquivoPFX", false, &M::SantanderArquivoPFX},
          {"santanderSenhaPFX", true, &M::SantanderSenhaPFX}}},
        {kConvenioSicoob,
         {{"sicoobChavePIX", false, &M::SicoobChavePix},
          {"sicoobClientID", true, &M::SicoobClientID},
          {"sicoobArquivoChavePrivada", false, &M::SicoobArquivoChavePrivada},
          {"sicoobArquivoCertificado", false, &M::SicoobArquivoCertificado}}},
        {kConvenioItau,
         {{"itauChavePIX", false, &M::ItauChavePix},
          {"itauClientID", true, &M::ItauClientID},
          {"itauClientSecret", true, &M::ItauClientSecret},
          {"itauArquivoChavePrivada", false, &M::ItauArquivoChavePrivada},
          {"itauArquivoCertificado", false, &M::ItauArquivoCertificado}}},
    };
    for (const auto& [codigo, nomes] : tabela) {
        if (codigo == convenio) {
            return nomes;
        }
    }
    return nenhuma;
}

// "name=value" lines of a text; CR, LF or CR LF end a line; blank lines are skipped.
std::vector<std::string> Linhas(const std::string& texto)
{
    std::vector<std::string> linhas;
    std::string atual;
    for (std::size_t i = 0; i <= texto.size(); ++i) {
        if (i == texto.size() || texto[i] == '\r' || texto[i] == '\n') {
            if (!atual.empty()) {
                linhas.push_back(std::move(atual));
            }
            atual.clear();
        }
        else {
            atual += texto[i];
        }
    }
    return linhas;
}

// The plain credential values of a row's PSP, read from its "configuracao" text, in the PSP's order.
std::vector<std::string> LerConfiguracao(const std::string& convenio, const std::string& configuracao)
{
    const auto& nomes = CredenciaisDe(convenio);
    std::vector<std::string> valores(nomes.size());
    std::vector<bool> lido(nomes.size(), false);
    for (const auto& linha : Linhas(configuracao)) {
        const auto igual = linha.find('=');
        if (igual == std::string::npos) {
            continue;
        }
        const std::string_view nome = std::string_view(linha).substr(0, igual);
        for (std::size_t i = 0; i < nomes.size(); ++i) {
            if (!lido[i] && IgualSemCaixa(nome, nomes[i].Nome)) {
                const std::string valor = linha.substr(igual + 1);
                valores[i] = nomes[i].Cifrada ? DecifrarCredencial(valor, true) : valor;
                lido[i] = true;
                break;
            }
        }
    }
    return valores;
}

// Opens the store's connection for one operation and closes it at the end, also on failure.
class TAbertura
{
public:
    explicit TAbertura(TkoConexao& conexao) : FConexao(conexao) { FConexao.Abrir(); }
    ~TAbertura() { FConexao.Fechar(); }
    TAbertura(const TAbertura&) = delete;
    TAbertura& operator=(const TAbertura&) = delete;

private:
    TkoConexao& FConexao;
};

void DefinirTexto(TkoTabela& tabela, std::string_view campo, const std::string& valor)
{
    tabela.FieldByName(campo).SetAsString(valor);
}

// A stored value into a payment-method field that must hold it whole: a credential cut on loading would be
// saved back cut, so a value wider than the field is refused instead.
void DefinirInteiro(TkoTabela& tabela, std::string_view campo, const std::string& valor)
{
    TkoCampo& c = tabela.FieldByName(campo);
    const std::size_t caracteres = ContarCaracteres(valor);
    if (c.Tipo() == TTipoCampo::tcTexto && caracteres > static_cast<std::size_t>(c.Size())) {
        throw EkoArmazenamento("O campo \"" + std::string(campo) + "\" do meio de pagamento \"" +
                               tabela.FieldByName("descricao").AsString() + "\" tem " + std::to_string(caracteres) +
                               " caracteres gravados e aceita no máximo " + std::to_string(c.Size()) + ".");
    }
    c.SetAsString(valor);
}

// The charge columns as a select list.
std::string ListaDeColunas()
{
    std::string colunas;
    for (const char* c : ColunasTransacoes()) {
        colunas += (colunas.empty() ? "" : ", ") + std::string(c);
    }
    return colunas;
}

// The select of CarregarTransacoes; comHistorico reads the archive too, as if its rows were in the table.
std::string SelectTransacoes(const std::string& cWhere, const TkoDialeto* comHistorico = nullptr)
{
    std::string sql = "select * from transacoes";
    if (comHistorico != nullptr) {
        const std::string colunas = ListaDeColunas();
        sql = "select * from (select " + colunas + " from transacoes union all select " + colunas + " from " +
              comHistorico->TabelaHistorico() + ") as transacoes";
    }
    if (!cWhere.empty()) {
        sql += "\n" + cWhere;
    }
    return sql;
}

void AplicarParametros(TkoQuery& q, const TkoParametrosSQL& parametros)
{
    for (const auto& [nome, valor] : parametros) {
        q.Parametro(nome, valor);
    }
}

} // namespace

void LimparTabela(TkoTabela& tabela)
{
    if (!tabela.Active()) {
        tabela.Open();
    }
    tabela.Cancel();
    tabela.EmptyDataSet();
}

std::vector<std::string> NomesDaConfiguracao(const std::string& convenio)
{
    std::vector<std::string> nomes;
    for (const auto& c : CredenciaisDe(convenio)) {
        nomes.emplace_back(c.Nome);
    }
    return nomes;
}

TkoFiltroSQL FiltroTransacoes(TDataHora agora, const std::string& caixa)
{
    const TDataHora hoje = agora.Data();
    // A charge not yet confirmed sits with the pending ones: the operator must see it until it is settled.
    TkoFiltroSQL f{"where ((status=1) or (status=5) or (status=7) or (status=2 and datahora>=:d2 )  or (status=3 and "
                   "datahora>=:d1 )  "
                   "or (status=4 and datahora>=:d1 )  or (status=6 and datahora>=:d1 )) ",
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

std::string TkoSQLite::ArquivoBanco()
{
    return PastaDoPrograma() + (LerConfigSim(config::wDemo) ? "database-demonstracao.sqlite" : "database.sqlite");
}

std::string TkoSQLite::ArquivoHistorico()
{
    return PastaDoPrograma() + (LerConfigSim(config::wDemo) ? "historico-demonstracao.sqlite" : "historico.sqlite");
}

TDataHora TkoSQLite::CorteDoHistorico()
{
    int dias = LerConfigInteiro(config::wDiasRetencao);
    if (dias < 1) {
        dias = std::stoi(std::string(config::wDiasRetencao.Padrao));
    }
    return Agora() - std::chrono::hours(24) * dias;
}

TkoSQLite::TkoSQLite()
{
    ConfigurarConexao(FConexao);
    TAbertura aberta(FConexao); // its failure already names the file
    try {
        // Checked before anything is created, so a damaged or foreign file is left exactly as it was.
        if (!FConexao.Dialeto().PostgreSQL()) {
            ConferirIntegridade();
        }
        if (!EsquemaConferido()) {
            if (ConferirColunas()) {
                ConferirDono();
            }
            AtualizarEsquema(FConexao);
            MarcarEsquemaConferido();
        }
    }
    catch (const EkoArmazenamento& e) {
        const int codigo = e.CodigoSQLite() & 0xff;
        const std::string motivo =
            codigo == SQLITE_NOTADB || codigo == SQLITE_CORRUPT
                ? std::string("o arquivo não é um banco de dados do Tecoro ou está danificado (") + e.what() + ")"
                : std::string(e.what());
        if (FConexao.Dialeto().PostgreSQL()) {
            throw EkoArmazenamento("Não foi possível usar o banco de dados \"" + FConexao.Database + "\" em " +
                                   FConexao.HostName + ":" + std::to_string(FConexao.Port) + ": " + motivo + ".");
        }
        throw EkoArmazenamento("Não foi possível usar o banco de dados \"" + FConexao.Database + "\": " + motivo +
                                   ". Nada foi gravado nele; restaure uma cópia ou mova-o para outra pasta.",
                               e.CodigoSQLite());
    }
}

void TkoSQLite::ConferirIntegridade()
{
    // A full check reads every page and every index, so it runs once per file and process (the start), not at
    // every operation; its cost on a large file is measured by the storage benchmark.
    static std::mutex trava;
    static std::set<std::string> conferidos;
    {
        const std::lock_guard<std::mutex> guarda(trava);
        if (conferidos.count(FConexao.Database) > 0) {
            return;
        }
    }
    // Under a read lock, so no writer is half-way through a commit: a file shorter than its header says is a cut
    // copy, and an index that disagrees with its table answers queries with rows the table does not have.
    FConexao.Executar("begin");
    try {
        TkoQuery q(FConexao, "select count(*) from sqlite_master");
        q.Abrir();
        ConferirTamanhoDoArquivo(FConexao.Database);
        ConferirIntegridadeCompleta(FConexao);
    }
    catch (...) {
        FConexao.Executar("rollback");
        throw;
    }
    FConexao.Executar("rollback");
    const std::lock_guard<std::mutex> guarda(trava);
    conferidos.insert(FConexao.Database);
}

void TkoSQLite::ConferirDono()
{
    TkoQuery q(FConexao, FConexao.Dialeto().Tabelas());
    q.Abrir();
    bool outras = false;
    for (; !q.Eof(); q.Proximo()) {
        const std::string nome = q.Campo(0).AsString();
        for (const auto& tabela : Esquema()) {
            if (IgualSemCaixa(nome, tabela.Nome)) {
                return; // an older Tecoro file: its missing tables are added
            }
        }
        outras = true;
    }
    if (outras) {
        throw EkoArmazenamento("o arquivo é de outro programa: não tem nenhuma das tabelas do Tecoro", SQLITE_NOTADB);
    }
}

TkoSQLite::~TkoSQLite() = default;

bool TkoSQLite::ConferirColunas()
{
    bool falta = false;
    TkoQuery q(FConexao, FConexao.Dialeto().ColunasDaTabela());
    for (const auto& tabela : Esquema()) {
        q.Parametro("tabela", tabela.Nome).Abrir();
        std::vector<std::string> existentes;
        for (q.Primeiro(); !q.Eof(); q.Proximo()) {
            existentes.push_back(q.Campo(0).AsString());
        }
        if (existentes.empty()) {
            falta = true; // created next
            continue;
        }
        for (const char* coluna : tabela.Colunas) {
            bool achou = false;
            for (const auto& e : existentes) {
                achou = achou || IgualSemCaixa(e, coluna);
            }
            if (!achou) {
                throw EkoArmazenamento(std::string("a tabela \"") + tabela.Nome + "\" não tem a coluna \"" + coluna +
                                       "\"");
            }
        }
    }
    return falta;
}

void TkoSQLite::CarregarEmpresa(TkoTabela& cliEmpresa)
{
    LimparTabela(cliEmpresa);
    TAbertura aberta(FConexao);
    TkoQuery q(FConexao, "select * from empresa");
    q.Abrir();
    if (q.Eof()) {
        return;
    }
    cliEmpresa.Append();
    for (const char* campo : {"cnpj", "nome", "estado", "cidade", "cep", "fone1", "fone2", "fone3", "site"}) {
        DefinirTexto(cliEmpresa, campo, q.Campo(campo).AsString());
    }
    cliEmpresa.Post();
}

void TkoSQLite::CarregarMeioPgto(TkoMeios& meios, bool trazerExcluidos)
{
    TAbertura aberta(FConexao);
    TkoQuery q(FConexao, trazerExcluidos ? "select * from meiopgto" : "select * from meiopgto\nwhere dataexc is null");
    q.Abrir();
    meios.Limpar();
    for (; !q.Eof(); q.Proximo()) {
        TkoMeioPgto* meio = meios.GetCod(q.Campo("cod").AsString());
        if (meio == nullptr) {
            continue; // a blank key names no payment method
        }
        meio->Convenio = q.Campo("convenio").AsString();
        meio->Descricao = q.Campo("descricao").AsString();
        meio->bb_ChavePIX = q.Campo("bb_chavepix").AsString();
        meio->bb_ClientID = DecifrarCredencial(q.Campo("bb_clientid").AsString(), false);
        meio->bb_ClientSecret = DecifrarCredencial(q.Campo("bb_clientsecret").AsString(), false);
        const auto& nomes = CredenciaisDe(meio->Convenio);
        const auto valores = LerConfiguracao(meio->Convenio, q.Campo("configuracao").AsString());
        for (std::size_t i = 0; i < nomes.size(); ++i) {
            meio->*(nomes[i].Propriedade) = valores[i];
        }
        meio->SetTimeOut(static_cast<int>(q.Campo("timeout").AsInteger()));
        meio->Ambiente = static_cast<int>(q.Campo("ambiente").AsInteger());
    }
}

void MeioDaLinha(const TkoTabela& cliMeios, TkoMeioPgto& meio)
{
    meio.Cod = cliMeios.FieldByName("cod").AsString();
    meio.Descricao = cliMeios.FieldByName("descricao").AsString();
    meio.Convenio = Aparar(cliMeios.FieldByName("convenio").AsString());
    meio.bb_ChavePIX = cliMeios.FieldByName("bb_chavePIX").AsString();
    meio.bb_ClientID = cliMeios.FieldByName("bb_clientID").AsString();
    meio.bb_ClientSecret = cliMeios.FieldByName("bb_clientSecret").AsString();
    meio.SetTimeOut(static_cast<int>(cliMeios.FieldByName("timeout").AsInteger()));
    meio.Ambiente = static_cast<int>(cliMeios.FieldByName("ambiente").AsInteger());
    for (const auto& c : CredenciaisDe(meio.Convenio)) {
        meio.*(c.Propriedade) = cliMeios.FieldByName(c.Nome).AsString();
    }
}

void TkoSQLite::CarregarMeioPgto(TkoTabela& cliMeios, bool trazerExcluidos)
{
    LimparTabela(cliMeios);
    TAbertura aberta(FConexao);
    TkoQuery q(FConexao, trazerExcluidos ? "select * from meiopgto" : "select * from meiopgto\nwhere dataexc is null");
    q.Abrir();
    cliMeios.DisableControls();
    try {
        for (; !q.Eof(); q.Proximo()) {
            const std::string convenio = q.Campo("convenio").AsString();
            cliMeios.Append();
            DefinirTexto(cliMeios, "descricao", q.Campo("descricao").AsString());
            DefinirInteiro(cliMeios, "cod", q.Campo("cod").AsString());
            DefinirTexto(cliMeios, "convenio", convenio);
            DefinirInteiro(cliMeios, "bb_chavePIX", q.Campo("bb_chavepix").AsString());
            DefinirInteiro(cliMeios, "bb_clientID", DecifrarCredencial(q.Campo("bb_clientid").AsString(), false));
            DefinirInteiro(cliMeios, "bb_clientSecret",
                           DecifrarCredencial(q.Campo("bb_clientsecret").AsString(), false));
            cliMeios.FieldByName("timeout").SetAsInteger(q.Campo("timeout").AsInteger());
            cliMeios.FieldByName("ambiente").SetAsInteger(q.Campo("ambiente").AsInteger());
            const auto& nomes = CredenciaisDe(convenio);
            const auto valores = LerConfiguracao(convenio, q.Campo("configuracao").AsString());
            for (std::size_t i = 0; i < nomes.size(); ++i) {
                DefinirInteiro(cliMeios, nomes[i].Nome, valores[i]);
            }
            cliMeios.Post();
        }
        cliMeios.First();
    }
    catch (...) {
        cliMeios.Cancel();
        cliMeios.EnableControls();
        throw;
    }
    cliMeios.EnableControls();
}

void TkoSQLite::CarregarOperador(TkoTabela& cliOperador)
{
    LimparTabela(cliOperador);
    TAbertura aberta(FConexao);
    TkoQuery q(FConexao, "select * from operador");
    q.Abrir();
    if (q.Eof()) {
        return;
    }
    cliOperador.Append();
    DefinirTexto(cliOperador, "operador", q.Campo("operador").AsString());
    DefinirTexto(cliOperador, "senha", q.Campo("senha").AsString());
    cliOperador.Post();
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

void TkoSQLite::AnexarHistorico(const std::string& arquivo)
{
    ConferirArquivoHistorico(arquivo); // names the archive in its own message
    try {
        AnexarArquivoHistorico(FConexao, arquivo);
        TkoQuery q(FConexao, "select name from pragma_table_info('transacoes', 'historico')");
        q.Abrir();
        std::vector<std::string> existentes;
        for (; !q.Eof(); q.Proximo()) {
            existentes.push_back(q.Campo(0).AsString());
        }
        if (existentes.empty()) {
            std::string criar = TabelaTransacoes().Criar;
            criar.replace(criar.find("transacoes"), 10, "historico.transacoes");
            FConexao.Executar(criar);
            for (const char* c : TabelaTransacoes().Colunas) {
                existentes.emplace_back(c);
            }
        }
        // The archive only ever holds copies of the working table's rows, so a column the working table gained
        // since the archive was made is simply added to it.
        for (const char* coluna : ColunasTransacoes()) {
            bool achou = false;
            for (const auto& e : existentes) {
                achou = achou || IgualSemCaixa(e, coluna);
            }
            if (!achou) {
                FConexao.Executar(std::string("alter table historico.transacoes add column ") + coluna);
            }
        }
    }
    catch (const EkoArmazenamento& e) {
        throw EkoArmazenamento("Não foi possível usar o histórico de transações \"" + arquivo + "\": " + e.what(),
                               e.CodigoSQLite());
    }
}

void TkoSQLite::LerTransacoes(TkoTabela& cliTransacoes, const std::string& cWhere, const TkoParametrosSQL& parametros,
                              const TkoDialeto* comHistorico)
{
    TkoQuery q(FConexao, SelectTransacoes(cWhere, comHistorico));
    AplicarParametros(q, parametros);
    q.Abrir();

    static constexpr const char* kColunas[] = {
        "pk",     "codmeio",     "datahora",      "valor",  "comentario", "txid",          "e2e",     "copiaecola",
        "qrcode", "infopagador", "dataexpiracao", "status", "caixa",      "datapagamento", "ambiente"};
    // A table made without the counter's, the payment time's or the environment's field simply does not show them.
    constexpr std::size_t kOpcionais = 3;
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
                    campo.SetAsString(valor.AsString());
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

void TkoSQLite::DeletarTransacoes()
{
    TAbertura aberta(FConexao);
    const TDataHora corte = CorteDoHistorico();
    {
        TkoQuery antigas(FConexao, "select count(*) from transacoes where datahora < :data");
        antigas.Parametro("data", corte).Abrir();
        if (antigas.Campo(0).AsInteger() == 0) {
            return; // nothing to move: the archive is not even opened
        }
    }
    const TkoDialeto dialeto = FConexao.Dialeto();
    if (!dialeto.PostgreSQL()) {
        AnexarHistorico(ArquivoHistorico());
    }
    const std::string colunas = ListaDeColunas();
    const std::string historico = dialeto.TabelaHistorico();
    // One transaction over both tables: a row is either still here or already in the archive.
    TkoGuardaTransacao guarda(FConexao);
    if (*dialeto.TravaDoEsquema() != '\0') {
        TkoQuery trava(FConexao, dialeto.TravaDoEsquema());
        trava.Abrir();
    }
    TkoQuery substitui(FConexao,
                       "delete from " + historico + " where pk in (select pk from transacoes where datahora < :data)");
    substitui.Parametro("data", corte).Executar();
    TkoQuery copia(FConexao, "insert into " + historico + " (" + colunas + ") select " + colunas +
                                 " from transacoes where datahora < :data");
    copia.Parametro("data", corte).Executar();
    TkoQuery apaga(FConexao, "delete from transacoes where datahora < :data");
    apaga.Parametro("data", corte).Executar();
    guarda.Confirmar();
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

void TkoSQLite::GravarEmpresa(TkoTabela& cliEmpresa)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao);
    EscreverEmpresa(cliEmpresa);
    guarda.Confirmar();
}

void TkoSQLite::GravarConfiguracao(TkoTabela& cliEmpresa, TkoTabela& cliMeios)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao);
    EscreverEmpresa(cliEmpresa);
    EscreverMeios(cliMeios);
    guarda.Confirmar();
    cliMeios.First();
}

void TkoSQLite::EscreverEmpresa(TkoTabela& cliEmpresa)
{
    TkoQuery primeira(FConexao, "select cnpj as linha from empresa limit 1");
    primeira.Abrir();
    TkoQuery q(FConexao, primeira.Eof()
                             ? "insert into empresa (cnpj, nome, estado, cidade, cep, fone1, fone2, fone3, site) "
                               "values (:cnpj, :nome, :estado, :cidade, :cep, :fone1, :fone2, :fone3, :site)"
                             : "update empresa set cnpj=:cnpj, nome=:nome, estado=:estado, cidade=:cidade, cep=:cep, "
                               "fone1=:fone1, fone2=:fone2, fone3=:fone3, site=:site where cnpj=:linha");
    if (!primeira.Eof()) {
        q.Parametro("linha", primeira.Campo("linha").AsString());
    }
    for (const char* campo : {"cnpj", "nome", "estado", "cidade", "cep", "fone1", "fone2", "fone3", "site"}) {
        q.Parametro(campo, cliEmpresa.FieldByName(campo).AsString());
    }
    q.Executar();
}

void TkoSQLite::GravarMeioPgto(TkoTabela& cliMeios)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao);
    EscreverMeios(cliMeios);
    guarda.Confirmar();
    cliMeios.First();
}

void TkoSQLite::EscreverMeios(TkoTabela& cliMeios)
{
    TkoQuery atualiza(FConexao, "update meiopgto set descricao=:descricao, convenio=:convenio, "
                                "bb_chavepix=:bb_chavepix, bb_clientid=:bb_clientid, "
                                "bb_clientsecret=:bb_clientsecret, configuracao=:configuracao, timeout=:timeout, "
                                "ambiente=:ambiente where cod=:cod");
    TkoQuery insere(FConexao, "insert into meiopgto (cod, descricao, convenio, bb_chavepix, bb_clientid, "
                              "bb_clientsecret, configuracao, timeout, ambiente) values (:cod, :descricao, "
                              ":convenio, :bb_chavepix, :bb_clientid, :bb_clientsecret, :configuracao, :timeout, "
                              ":ambiente)");
    std::set<std::string> presentes;
    for (cliMeios.First(); !cliMeios.Eof(); cliMeios.Next()) {
        const auto texto = [&](std::string_view campo) { return cliMeios.FieldByName(campo).AsString(); };
        const std::string cod = texto("cod");
        const std::string convenio = texto("convenio");
        presentes.insert(cod);

        // The settings screen builds "configuracao" from the credential fields just before saving; a table
        // saved without that step still keeps its credentials.
        std::string plano = texto("configuracao");
        if (Aparar(plano).empty()) {
            plano = MontarConfiguracao(convenio, [&](const std::string& nome) {
                const TkoCampo* campo = cliMeios.FindField(nome);
                return campo != nullptr ? campo->AsString() : std::string();
            });
        }
        const auto& nomes = CredenciaisDe(convenio);
        std::string configuracao;
        for (const auto& linha : Linhas(plano)) {
            const auto igual = linha.find('=');
            if (igual != std::string::npos && igual + 1 == linha.size()) {
                continue; // no line for an empty value
            }
            std::string gravada = linha;
            for (const auto& c : nomes) {
                if (c.Cifrada && igual != std::string::npos &&
                    IgualSemCaixa(std::string_view(linha).substr(0, igual), c.Nome)) {
                    gravada = linha.substr(0, igual + 1) + CifrarCredencial(linha.substr(igual + 1), true);
                    break;
                }
            }
            configuracao += gravada + "\r\n";
        }

        for (TkoQuery* q : {&atualiza, &insere}) {
            q->Parametro("cod", cod)
                .Parametro("descricao", texto("descricao"))
                .Parametro("convenio", convenio)
                .Parametro("bb_chavepix", texto("bb_chavePIX"))
                .Parametro("bb_clientid", CifrarCredencial(texto("bb_clientID"), false))
                .Parametro("bb_clientsecret", CifrarCredencial(texto("bb_clientSecret"), false))
                .Parametro("configuracao", configuracao)
                .Parametro("timeout", TkoValorSQL{cliMeios.FieldByName("timeout").AsInteger()})
                .Parametro("ambiente", TkoValorSQL{cliMeios.FieldByName("ambiente").AsInteger()});
        }
        if (atualiza.Executar() == 0) {
            insere.Executar();
        }
    }

    TkoQuery ativos(FConexao, "select cod from meiopgto where dataexc is null");
    ativos.Abrir();
    TkoQuery retira(FConexao, "update meiopgto set dataexc=:agora where cod=:cod and dataexc is null");
    for (; !ativos.Eof(); ativos.Proximo()) {
        const std::string cod = ativos.Campo("cod").AsString();
        if (presentes.count(cod) == 0) {
            retira.Parametro("agora", Agora()).Parametro("cod", cod).Executar();
        }
    }
}

void TkoSQLite::GravarOperador(TkoTabela& cliOperador)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao);
    TkoQuery atualiza(FConexao, "update operador set senha=:senha where operador=:operador");
    TkoQuery insere(FConexao, "insert into operador (operador, senha) values (:operador, :senha)");
    for (cliOperador.First(); !cliOperador.Eof(); cliOperador.Next()) {
        const std::string operador = cliOperador.FieldByName("operador").AsString();
        const std::string senha = cliOperador.FieldByName("senha").AsString();
        atualiza.Parametro("operador", operador).Parametro("senha", senha);
        if (atualiza.Executar() == 0) {
            insere.Parametro("operador", operador).Parametro("senha", senha).Executar();
        }
    }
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

void TkoSQLite::AvisarAlteracao()
{
    FConexao.Executar("update alteracoes set n = n + 1 where id = 1");
    ContarAlteracaoPropria();
}

TkoFiltroSQL FiltroDevolucoesDaTransacao(const std::string& pk)
{
    return {"where pktransacao = :pk", {{"pk", pk}}};
}

TkoFiltroSQL FiltroDevolucoesEmProcessamento()
{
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
    AvisarAlteracao(); // the grid shows refunds: other counters reload it
    guarda.Confirmar();
}

void TkoSQLite::AtualizarDevolucao(const TkoDevolucao& d)
{
    TAbertura aberta(FConexao);
    TkoGuardaTransacao guarda(FConexao);
    TkoQuery q(FConexao, "update devolucoes set status=:status, rtrid=:rtrid, solicitacao=:solicitacao, "
                         "liquidacao=:liquidacao, confirmada=:confirmada, motivorecusa=:motivorecusa where id=:id");
    q.Parametro("status", d.Status)
        .Parametro("rtrid", d.RtrId)
        .Parametro("solicitacao", d.Solicitacao)
        .Parametro("liquidacao", d.Liquidacao)
        .Parametro("confirmada", d.Confirmada ? 1 : 0)
        .Parametro("motivorecusa", d.MotivoRecusa)
        .Parametro("id", d.Id);
    q.Executar();
    AvisarAlteracao();
    guarda.Confirmar();
}

std::vector<TkoDevolucao> TkoSQLite::CarregarDevolucoes(const std::string& cWhere, const TkoParametrosSQL& parametros)
{
    TAbertura aberta(FConexao);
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
        d.Confirmada = q.Campo("confirmada").AsInteger() != 0;
        d.MotivoRecusa = q.Campo("motivorecusa").AsString();
        d.Natureza = q.Campo("natureza").AsString();
    }
    return lista;
}

} // namespace tecoro
