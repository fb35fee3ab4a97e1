#include "storage/TkoEsquema.h"

#include "storage/TkoConexao.h"
#include "storage/TkoQuery.h"

#include <stdexcept>
#include <string_view>

namespace tecoro {

namespace {

// Refunds: a table of their own, which files made before them gain at the next start.
const char* const kCriarDevolucoes =
    "CREATE TABLE IF NOT EXISTS devolucoes (id VARCHAR(35) NOT NULL PRIMARY KEY, pktransacao VARCHAR(36) NOT "
    "NULL, e2e VARCHAR(80), valor DECIMAL(12,2), motivo VARCHAR(140), status VARCHAR(20), rtrid VARCHAR(80), "
    "criacao DATETIME, solicitacao DATETIME, liquidacao DATETIME, confirmada INTEGER(1), "
    "motivorecusa VARCHAR(200))";

struct TPasso
{
    int Versao;
    std::vector<std::string> Comandos;
};

// Each step runs once per database, in order. Never change a step that shipped: add the next one.
const std::vector<TPasso>& Passos()
{
    static const std::vector<TPasso> passos = {
        // The counter that made each charge, and the lease through which one monitor at a time checks it.
        {2,
         {"ALTER TABLE transacoes ADD COLUMN caixa VARCHAR(40)",
          "ALTER TABLE transacoes ADD COLUMN reservado_por VARCHAR(80)",
          "ALTER TABLE transacoes ADD COLUMN reservado_ate DATETIME",
          "CREATE INDEX IF NOT EXISTS transacoes_status ON transacoes (status)",
          // Every write to a charge moves this number, so each window sees what another counter did.
          "CREATE TABLE IF NOT EXISTS alteracoes (id INTEGER NOT NULL PRIMARY KEY, n INTEGER NOT NULL)",
          "INSERT INTO alteracoes (id, n) VALUES (1, 0)"}},
        {3, {kCriarDevolucoes}},
        // The window's view and the monitor pick charges by status and then by date; the lists and the archive
        // cut by date alone; the refunds are read by their charge. The (status, datahora) index serves every
        // look-up the status index did.
        {4,
         {"CREATE INDEX IF NOT EXISTS transacoes_status_datahora ON transacoes (status, datahora)",
          "CREATE INDEX IF NOT EXISTS transacoes_datahora ON transacoes (datahora)",
          "DROP INDEX IF EXISTS transacoes_status",
          "CREATE INDEX IF NOT EXISTS devolucoes_pktransacao ON devolucoes (pktransacao)"}},
        // What the bank said of each payment received (its amount may differ from the charge's) and the nature of
        // every return, the bank's own (MED) included.
        {5,
         {"ALTER TABLE devolucoes ADD COLUMN natureza VARCHAR(40)",
          "CREATE TABLE IF NOT EXISTS recebimentos (e2e VARCHAR(80) NOT NULL PRIMARY KEY, pktransacao VARCHAR(36), "
          "txid VARCHAR(80), valor DECIMAL(12,2), horario DATETIME, origem VARCHAR(20))"}},
        // When a received charge was paid, and the shop's site: its receipts say both.
        {6,
         {"ALTER TABLE transacoes ADD COLUMN datapagamento DATETIME",
          "ALTER TABLE empresa ADD COLUMN site VARCHAR(80)"}},
        // The bank environment of each method, and of each charge as it was made: a method moved to production
        // later must not turn its test charges into real-looking ones. Null reads as production.
        {7,
         {"ALTER TABLE meiopgto ADD COLUMN ambiente INTEGER(1)",
          "ALTER TABLE transacoes ADD COLUMN ambiente INTEGER(1)"}},
    };
    return passos;
}

} // namespace

const std::vector<TTabelaSQL>& Esquema()
{
    static const std::vector<TTabelaSQL> esquema = {
        {"empresa",
         "CREATE TABLE IF NOT EXISTS empresa (cnpj VARCHAR(14) NOT NULL PRIMARY KEY, nome VARCHAR(50), "
         "estado VARCHAR(2), cidade VARCHAR(60), cep VARCHAR(8), fone1 VARCHAR(20), fone2 VARCHAR(20), "
         "fone3 VARCHAR(20))",
         {"cnpj", "nome", "estado", "cidade", "cep", "fone1", "fone2", "fone3"}},
        {"meiopgto",
         "CREATE TABLE IF NOT EXISTS meiopgto (cod VARCHAR(36) NOT NULL PRIMARY KEY, descricao VARCHAR(40), "
         "convenio VARCHAR(6), bb_chavepix VARCHAR(150), bb_clientid VARCHAR(500), bb_clientsecret VARCHAR(600), "
         "configuracao TEXT, timeout INTEGER(4), dataexc DATETIME)",
         {"cod", "descricao", "convenio", "bb_chavepix", "bb_clientid", "bb_clientsecret", "configuracao", "timeout",
          "dataexc"}},
        {"transacoes",
         "CREATE TABLE IF NOT EXISTS transacoes (pk VARCHAR(36) NOT NULL PRIMARY KEY, codmeio VARCHAR(36), "
         "datahora DATETIME, valor DECIMAL(12,2), comentario VARCHAR(100), txid VARCHAR(80), e2e VARCHAR(80), "
         "copiaecola TEXT, qrcode TEXT, infopagador VARCHAR(50), dataexpiracao DATETIME, "
         "status INTEGER(2))",
         {"pk", "codmeio", "datahora", "valor", "comentario", "txid", "e2e", "copiaecola", "qrcode", "infopagador",
          "dataexpiracao", "status"}},
        {"operador",
         "CREATE TABLE IF NOT EXISTS operador (operador VARCHAR(3) NOT NULL PRIMARY KEY, senha VARCHAR(128))",
         {"operador", "senha"}},
        {"devolucoes",
         kCriarDevolucoes,
         {"id", "pktransacao", "e2e", "valor", "motivo", "status", "rtrid", "criacao", "solicitacao", "liquidacao",
          "confirmada", "motivorecusa"}},
    };
    return esquema;
}

const TTabelaSQL& TabelaTransacoes()
{
    for (const auto& t : Esquema()) {
        if (std::string_view(t.Nome) == "transacoes") {
            return t;
        }
    }
    throw std::logic_error("esquema sem a tabela transacoes");
}

const std::vector<const char*>& ColunasTransacoes()
{
    static const std::vector<const char*> colunas = [] {
        std::vector<const char*> c = TabelaTransacoes().Colunas;
        for (const char* nova : {"caixa", "reservado_por", "reservado_ate", "datapagamento", "ambiente"}) {
            c.push_back(nova);
        }
        return c;
    }();
    return colunas;
}

int VersaoDoEsquema()
{
    return Passos().back().Versao;
}

int LerVersaoDoEsquema(TkoConexao& conexao)
{
    const TkoDialeto dialeto = conexao.Dialeto();
    TkoQuery tabelas(conexao, dialeto.Tabelas());
    tabelas.Abrir();
    bool temVersao = false;
    bool temTransacoes = false;
    for (; !tabelas.Eof(); tabelas.Proximo()) {
        const std::string nome = tabelas.Campo(0).AsString();
        temVersao = temVersao || nome == "versao_esquema";
        temTransacoes = temTransacoes || nome == "transacoes";
    }
    if (!temVersao) {
        return temTransacoes ? 1 : 0;
    }
    TkoQuery q(conexao, "select max(versao) as v from versao_esquema");
    q.Abrir();
    return q.Eof() || q.Campo(0).Nulo() ? 1 : static_cast<int>(q.Campo(0).AsInteger());
}

void AtualizarEsquema(TkoConexao& conexao)
{
    if (LerVersaoDoEsquema(conexao) >= VersaoDoEsquema()) {
        return;
    }
    const TkoDialeto dialeto = conexao.Dialeto();
    TkoGuardaTransacao guarda(conexao); // all steps or none
    if (*dialeto.TravaDoEsquema() != '\0') {
        TkoQuery trava(conexao, dialeto.TravaDoEsquema());
        trava.Abrir();
    }
    // Read again under the lock: another counter may have just done it.
    const int versao = LerVersaoDoEsquema(conexao);
    if (versao >= VersaoDoEsquema()) {
        return;
    }
    for (const auto& tabela : Esquema()) {
        conexao.Executar(dialeto.Esquema(tabela.Criar));
    }
    conexao.Executar(dialeto.Esquema("CREATE TABLE IF NOT EXISTS versao_esquema (versao INTEGER NOT NULL)"));
    for (const auto& passo : Passos()) {
        if (passo.Versao > std::max(versao, 1)) {
            for (const auto& comando : passo.Comandos) {
                conexao.Executar(dialeto.Esquema(comando));
            }
        }
    }
    if (dialeto.PostgreSQL()) {
        // The archive is a table of the same database, with the working table's columns.
        conexao.Executar(std::string("CREATE TABLE IF NOT EXISTS ") + dialeto.TabelaHistorico() +
                         " (LIKE transacoes INCLUDING ALL)");
        // An archive made before the working table gained a column gets it too, so rows keep moving there.
        for (const char* coluna : {"datapagamento DATETIME", "ambiente INTEGER"}) {
            conexao.Executar(dialeto.Esquema(std::string("ALTER TABLE ") + dialeto.TabelaHistorico() +
                                             " ADD COLUMN IF NOT EXISTS " + coluna));
        }
        // One made before the working table's date index lacks it: the lists read the archive by date too.
        conexao.Executar(std::string("CREATE INDEX IF NOT EXISTS historico_transacoes_datahora ON ") +
                         dialeto.TabelaHistorico() + " (datahora)");
    }
    conexao.Executar("DELETE FROM versao_esquema");
    TkoQuery grava(conexao, "INSERT INTO versao_esquema (versao) VALUES (:versao)");
    grava.Parametro("versao", VersaoDoEsquema()).Executar();
    guarda.Confirmar();
}

} // namespace tecoro
