// The archive of old charges: where its cut lies, attaching its file, and moving the older charges into it.
#include "domain/TkoRelogio.h"
#include "domain/TkoUtil.h"
#include "storage/EkoArmazenamento.h"
#include "storage/TkoConferenciaSQLite.h"
#include "storage/TkoConfig.h"
#include "storage/TkoEsquema.h"
#include "storage/TkoSQLite.h"
#include "storage/TkoSQLiteAuxiliar.h"

#include <chrono>

namespace tecoro {

namespace {

// The working table's rows created before corte, on an open connection.
int ContarAntigas(TkoConexao& conexao, TDataHora corte)
{
    TkoQuery antigas(conexao, "select count(*) from transacoes where datahora < :data");
    antigas.Parametro("data", corte).Abrir();
    return static_cast<int>(antigas.Campo(0).AsInteger());
}

} // namespace

TDataHora TkoSQLite::CorteDoHistorico()
{
    int dias = LerConfigInteiro(config::wDiasRetencao);
    if (dias < 1) {
        dias = std::stoi(std::string(config::wDiasRetencao.Padrao));
    }
    return Agora() - std::chrono::hours(24) * dias;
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
        // The lists read the archive by date, as they read the working table.
        FConexao.Executar("create index if not exists historico.transacoes_datahora on transacoes (datahora)");
    }
    catch (const EkoArmazenamento& e) {
        throw EkoArmazenamento("Não foi possível usar o histórico de transações \"" + arquivo + "\": " + e.what(),
                               e.CodigoSQLite());
    }
}

int TkoSQLite::TransacoesParaArquivar()
{
    TAbertura aberta(FConexao);
    return ContarAntigas(FConexao, CorteDoHistorico());
}

int TkoSQLite::DeletarTransacoes()
{
    TAbertura aberta(FConexao);
    const TDataHora corte = CorteDoHistorico();
    if (ContarAntigas(FConexao, corte) == 0) {
        return 0; // nothing to move: the archive is not even opened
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
    const int movidas = apaga.Parametro("data", corte).Executar();
    guarda.Confirmar();
    return movidas;
}

} // namespace tecoro
