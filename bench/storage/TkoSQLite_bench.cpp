// Loading the main window's transactions view from a database of 20,000 charges spread over 200 days.
#include "TPreenchimentoBench.h"
#include "TkoPastaDeMedida.h"

#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "storage/TkoSQLite.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace tecoro {
namespace {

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
    medida::PreencherCobrancas({.Espalhado = state.range(0) != 0});
    medida::TPastaDeMedida antes;
    medida::PreencherCobrancas({.Espalhado = state.range(0) != 0});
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
