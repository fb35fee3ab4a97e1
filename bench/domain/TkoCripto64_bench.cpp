/*
 * Times two domain operations: a Criptografar then Decriptografar round trip of TkoCripto64 on a
 * fixed secret, and filling the transactions table that TkoClients creates with 20000 rows. Each
 * iteration builds its own cipher text and its own table, so every timing includes those
 * allocations.
 */
#include "domain/TkoClients.h"
#include "domain/TkoCripto64.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using tecoro::TkoCripto64;

// Deterministic text of n characters taken from the cipher's own alphabet at index (i * 7 + 3)
// modulo its size, so every run times the same input.
std::string Segredo(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += TkoCripto64::kAlfabeto[(i * 7 + 3) % TkoCripto64::kAlfabeto.size()];
    }
    return s;
}

// Criptografar + Decriptografar of a 500-character secret (target: under 50 us).
void BM_CriptografarEDecriptografar500(benchmark::State& state)
{
    const std::string segredo = Segredo(500);
    for (auto _ : state) {
        std::string cifrado = TkoCripto64::Criptografar(segredo);
        std::string volta = TkoCripto64::Decriptografar(cifrado);
        benchmark::DoNotOptimize(volta);
    }
}
BENCHMARK(BM_CriptografarEDecriptografar500)->Unit(benchmark::kMicrosecond);

// Filling the transactions table as the store does when it loads the main window's view.
void BM_PreencherTransacoes20000(benchmark::State& state)
{
    for (auto _ : state) {
        // Creating the table and looking up its fields inside the loop puts both in each timing;
        // the 20000 appends then reuse the field references instead of looking them up per row.
        auto t = tecoro::TkoClients::CriaCliTransacoes();
        auto& pk = t->FieldByName("pk");
        auto& valor = t->FieldByName("valor");
        auto& copia = t->FieldByName("copiaecola");
        auto& status = t->FieldByName("status");
        auto& datahora = t->FieldByName("datahora");
        const std::string texto(180, 'x');
        t->DisableControls();
        for (int i = 0; i < 20000; ++i) {
            t->Append();
            pk.SetAsString("0f8fad5b-d9cb-469f-a165-70867728950e");
            valor.SetAsMoeda(tecoro::TkoMoeda::DeCentavos(i));
            copia.SetAsString(texto);
            // Status cycles through 1, 2, 3, 4 (i = 5 gives 2), while the value grows by one cent
            // per row.
            status.SetAsInteger(1 + i % 4);
            datahora.SetAsDataHora(tecoro::TDataHora::Criar(2026, 12, 13, 10));
            t->Post();
        }
        t->EnableControls();
        benchmark::DoNotOptimize(t->RecordCount());
    }
}
BENCHMARK(BM_PreencherTransacoes20000)->Unit(benchmark::kMillisecond);

} // namespace
