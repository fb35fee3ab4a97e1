// What the start-up checks of a database file cost on a 100 MB file: the length against the header, the full
// integrity check (indexes against tables) that runs once per start, and the quick check it replaced.
#include "TkoPastaDeMedida.h"

#include "storage/TkoConexao.h"
#include "storage/TkoConferenciaSQLite.h"
#include "storage/TkoQuery.h"
#include "storage/TkoSQLite.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace tecoro {
namespace {

// About 100 MB: 156,000 charges spread over 300 days, with the indexes a busy file has on status and date.
const std::string& Banco100MB()
{
    static medida::TPastaDeMedida pasta;
    static const std::string arquivo = [] {
        {
            TkoSQLite banco; // the real schema
        }
        TkoConexao c(koTipoConexao::kotcSqlLite);
        c.Database = TkoSQLite::ArquivoBanco();
        c.Executar("begin; with recursive n(i) as (select 1 union all select i + 1 from n where i < 156000) "
                   "insert into transacoes (pk, codmeio, datahora, valor, comentario, txid, e2e, copiaecola, qrcode, "
                   "infopagador, dataexpiracao, status, caixa) select lower(hex(randomblob(16))), "
                   "'6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f', datetime('2026-01-01', '+' || (i % 300) || ' days', "
                   "'+' || (i % 86400) || ' seconds'), (100 + i % 50000) / 100.0, 'Pedido ' || i, 'TX' || i, "
                   "'E00000000202612131000' || i, printf('%.180c', 'x'), printf('%.180c', 'y'), 'obrigado', "
                   "datetime('2026-01-02', '+' || (i % 300) || ' days'), 1 + i % 4, 'Caixa 1' from n; "
                   "create index if not exists transacoes_status on transacoes (status); "
                   "create index if not exists transacoes_datahora on transacoes (datahora); commit;");
        return c.Database;
    }();
    return arquivo;
}

enum TConferencia { kRapida, kTamanho, kCompleta };

void BM_ConferenciaNaPartida(benchmark::State& state)
{
    const std::string& arquivo = Banco100MB();
    const auto tipo = static_cast<TConferencia>(state.range(0));
    for (auto _ : state) {
        TkoConexao c(koTipoConexao::kotcSqlLite); // a cold connection, as at start
        c.Database = arquivo;
        c.Abrir();
        switch (tipo) {
        case kRapida: {
            TkoQuery q(c, "pragma quick_check");
            q.Abrir();
            benchmark::DoNotOptimize(q.Campo(0).AsString());
            break;
        }
        case kTamanho:
            ConferirTamanhoDoArquivo(arquivo);
            break;
        case kCompleta:
            ConferirIntegridadeCompleta(c);
            break;
        }
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(arquivo)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ConferenciaNaPartida)
    ->ArgName("rapida0_tamanho1_completa2")
    ->Arg(kRapida)
    ->Arg(kTamanho)
    ->Arg(kCompleta)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace tecoro
