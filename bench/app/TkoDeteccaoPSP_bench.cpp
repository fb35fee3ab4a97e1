// Payment detection in PSP mode: from the simulated PSP marking a charge paid to its row holding status 2, with
// the monitor in production timing (one pending charge, about 2.5 s between checks, one HTTPS consult each).
#include "app/TkoConsultaCobranca.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "domain/TkoClients.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "storage/TkoSQLite.h"
#include "support/pki/TSimuladorPSP.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

namespace tecoro {
namespace {

using Relogio = std::chrono::steady_clock;

int StatusDe(const std::string& pk)
{
    TkoTransacoes lista;
    const auto filtro = FiltroPorPK(pk);
    TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
    return lista.GetCount() ? lista.GetIndice(0)->Status : 0;
}

void BM_DeteccaoDoPagamentoPSP(benchmark::State& state)
{
    const auto pasta =
        std::filesystem::temp_directory_path() / ("tecoro-bench-psp-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(pasta);
    setenv("TECORO_HOME", pasta.c_str(), 1);
    std::vector<double> amostras;
    {
        teste::TPKITeste pki(pasta);
        teste::TSimuladorPSP simulador("BB", pki);
        std::ofstream(pasta / "config.ini")
            << "[PSP]\r\nArquivoCA=" << pki.ArquivoCA() << "\r\nBBOAuth=" << simulador.URL()
            << "\r\nBBApi=" << simulador.URL() << "\r\n";
        auto meios = TkoClients::CriaCliMeioPgto();
        meios->Append();
        meios->FieldByName("cod").SetAsString("m");
        meios->FieldByName("descricao").SetAsString("BB");
        meios->FieldByName("convenio").SetAsString("BB");
        meios->FieldByName("bb_chavePIX").SetAsString("123e4567-e89b-42d3-a456-426614174000");
        meios->FieldByName("bb_clientID").SetAsString("cliente");
        meios->FieldByName("bb_clientSecret").SetAsString("segredo");
        meios->FieldByName("timeout").SetAsInteger(10);
        meios->Post();
        TkoSQLite().GravarMeioPgto(*meios);
        TkoMeios lidos;
        TkoSQLite().CarregarMeioPgto(lidos, false);

        TkoConsultaCobranca monitor(false);
        std::mt19937 sorteio(7);
        for (auto _ : state) {
            TkoPixDinCriarCobranca servico;
            servico.MeioDePagamento = lidos.GetCod("m");
            servico.Valor = TkoMoeda::DeCentavos(1000);
            if (servico.CriarCobranca() != TkoDesfecho::dsCriada) {
                state.SkipWithError("cobrança recusada");
                break;
            }
            TkoTransacao t;
            t.PK = "pk-" + servico.TxID;
            t.CodMeio = "m";
            t.DataHora = Agora();
            t.Valor = servico.Valor;
            t.TxID = servico.TxID;
            t.DataExpiracao = Agora().IncMinutos(10);
            t.Status = kStatusPendente;
            TkoSQLite().GravarTransacao(t);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<>(0, 2500)(sorteio)));

            const auto inicio = Relogio::now();
            simulador.Pagar(servico.TxID);
            while (StatusDe(t.PK) != kStatusRecebido && Relogio::now() - inicio < std::chrono::seconds(30)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            const double segundos = std::chrono::duration<double>(Relogio::now() - inicio).count();
            amostras.push_back(segundos);
            state.SetIterationTime(segundos);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
    if (!amostras.empty()) {
        std::sort(amostras.begin(), amostras.end());
        const auto p95 = static_cast<size_t>(0.95 * static_cast<double>(amostras.size() - 1) + 0.5);
        state.counters["p95_s"] = amostras[p95];
        state.counters["max_s"] = amostras.back();
    }
}
BENCHMARK(BM_DeteccaoDoPagamentoPSP)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tecoro
