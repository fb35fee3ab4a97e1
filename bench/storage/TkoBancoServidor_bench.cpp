// The store on a PostgreSQL server on loopback against the local SQLite file, same data, same run: the main
// window's transactions view over 20,000 charges of 200 days, and the write of a new charge. Each operation
// makes its store object, as the program does. Argument "motor": 0 the file, 1 the server (a private server
// started for the run, writing to disk as in production).
#include "TPreenchimentoBench.h"
#include "TkoPastaDeMedida.h"

#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"
#include "support/TServidorPG.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace tecoro {
namespace {

teste::TServidorPG& Servidor()
{
    static teste::TServidorPG& servidor = []() -> teste::TServidorPG& {
        static teste::TServidorPG s(true);
        s.PararEmQualquerSaida(); // an aborted or interrupted run must not leave it running
        return s;
    }();
    return servidor;
}

// A program folder on the engine, its database empty.
std::unique_ptr<medida::TPastaDeMedida> Preparar(bool servidor)
{
    auto pasta = std::make_unique<medida::TPastaDeMedida>();
    if (servidor) {
        Servidor().ApontarConfig(Servidor().NovoBanco());
    }
    TkoSQLite banco;
    return pasta;
}

// The same charges on both engines: a few pending, the rest settled, amounts and times spread evenly.
void Preencher()
{
    medida::PreencherCobrancas({.ChavesGuid = false, .ComCaixa = true});
}

void BM_VisaoDoDia(benchmark::State& state)
{
    const auto pasta = Preparar(state.range(0) != 0);
    Preencher();
    auto tabela = TkoClients::CriaCliTransacoes();
    for (auto _ : state) {
        TkoSQLite banco;
        const auto filtro = FiltroTransacoes(Agora(), TkoSQLite::CaixaAtual());
        banco.CarregarTransacoes(*tabela, filtro.Texto, filtro.Parametros);
        benchmark::DoNotOptimize(tabela->RecordCount());
    }
    state.counters["linhas"] = tabela->RecordCount();
}
BENCHMARK(BM_VisaoDoDia)->ArgName("motor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GravarCobranca(benchmark::State& state)
{
    const auto pasta = Preparar(state.range(0) != 0);
    Preencher();
    TkoTransacao t;
    t.CodMeio = "6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f";
    t.Valor = TkoMoeda::DeCentavos(2590);
    t.Comentario = "Pão de queijo";
    t.Status = kStatusNaoConfirmado;
    int n = 0;
    for (auto _ : state) {
        t.PK = "nova" + std::to_string(++n);
        t.TxID = "TXNOVA" + std::to_string(n);
        t.DataHora = Agora();
        TkoSQLite().GravarTransacao(t);
    }
}
BENCHMARK(BM_GravarCobranca)->ArgName("motor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tecoro
