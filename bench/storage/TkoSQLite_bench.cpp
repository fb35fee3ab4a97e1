// Loading the main window's transactions view from a database of 20,000 charges spread over 200 days.
#include "TkoPastaDeMedida.h"

#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>

namespace tecoro {
namespace {

constexpr int kCobrancas = 20000;
constexpr int kDias = 200;

// Fills the database. Realistic: charges older than two days are final and only a few are pending; spread:
// every status equally likely on every day, so a quarter of all charges (5,000) are pending and in the view.
void Preencher(bool espalhado)
{
    TkoSQLite banco;
    TkoConexao& c = banco.Conexao();
    c.Abrir();
    TkoGuardaTransacao guarda(c);
    TkoQuery insere(c, "insert into transacoes (pk, codmeio, datahora, valor, comentario, txid, e2e, copiaecola, "
                       "qrcode, infopagador, dataexpiracao, status) values (:pk, :codmeio, :datahora, :valor, "
                       ":comentario, :txid, :e2e, :copiaecola, :qrcode, :infopagador, :dataexpiracao, :status)");
    std::mt19937 aleatorio(42);
    const TDataHora agora = Agora();
    const std::string copia(180, 'x');
    for (int i = 0; i < kCobrancas; ++i) {
        const std::int64_t segundos = static_cast<std::int64_t>(i) * kDias * 86400 / kCobrancas;
        const TDataHora quando = agora.IncSegundos(-segundos);
        int status = 0;
        if (espalhado) {
            status = 1 + static_cast<int>(aleatorio() % 4);
        }
        else {
            status = i < 10 ? 1 : 2 + static_cast<int>(aleatorio() % 10 == 0 ? 1 + aleatorio() % 2 : 0);
        }
        insere.Parametro("pk", NovoGuid())
            .Parametro("codmeio", "6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f")
            .Parametro("datahora", quando)
            .Parametro("valor", TkoMoeda::DeCentavos(100 + i % 50000))
            .Parametro("comentario", "Pedido " + std::to_string(i))
            .Parametro("txid", "TX" + std::to_string(1000000 + i))
            .Parametro("e2e", status == 2 ? "E00000000202612131000" + std::to_string(i) : std::string())
            .Parametro("copiaecola", copia)
            .Parametro("qrcode", copia)
            .Parametro("infopagador", status == 2 ? "obrigado" : "")
            .Parametro("dataexpiracao", quando.IncMinutos(30))
            .Parametro("status", status)
            .Executar();
    }
    guarda.Confirmar();
}

// One load of the view as the window does it: a store made for the operation. Milliseconds.
double CarregarVisao(TkoTabela& tabela)
{
    const auto inicio = std::chrono::steady_clock::now();
    TkoSQLite banco;
    const auto filtro = FiltroTransacoes(Agora());
    banco.CarregarTransacoes(tabela, filtro.Texto, filtro.Parametros);
    benchmark::DoNotOptimize(tabela.RecordCount());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
}

// The view on the schema's indexes against the same query on the only index it had before, (status) alone, in
// a copy of the same database, alternating, same run. razao is the indexed time over the time before.
void BM_CarregarVisaoDoDia(benchmark::State& state)
{
    medida::TPastaDeMedida pasta;
    Preencher(state.range(0) != 0);
    medida::TPastaDeMedida antes;
    Preencher(state.range(0) != 0);
    {
        TkoSQLite banco;
        banco.Conexao().Abrir();
        banco.Conexao().Executar("DROP INDEX transacoes_status_datahora");
        banco.Conexao().Executar("DROP INDEX transacoes_datahora");
        banco.Conexao().Executar("CREATE INDEX transacoes_status ON transacoes (status)");
    }
    auto tabela = TkoClients::CriaCliTransacoes();
    double comIndice = 0, semIndice = 0;
    int n = 0;
    for (auto _ : state) {
        setenv("TECORO_HOME", antes.Arquivo("").c_str(), 1);
        semIndice += CarregarVisao(*tabela);
        setenv("TECORO_HOME", pasta.Arquivo("").c_str(), 1);
        const double ms = CarregarVisao(*tabela);
        comIndice += ms;
        ++n;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["linhas"] = tabela->RecordCount();
    state.counters["indice_ms"] = comIndice / n;
    state.counters["antes_ms"] = semIndice / n;
    state.counters["razao"] = comIndice / semIndice;
}
BENCHMARK(BM_CarregarVisaoDoDia)
    ->ArgName("pendentes_espalhados")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
} // namespace tecoro
