// One entry of the charge monitor's log (10,000 lines at most, cut to 5,000) on a full log.
#include "TkoPastaDeMedida.h"

#include "storage/TkoLogTxt.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace tecoro {
namespace {

void EscreverLog(const std::string& arquivo, int linhas)
{
    std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < linhas; ++i) {
        out << "13/12/26 10:" << (i / 60) % 60 << ":" << i % 60 << " Consulta cobrança Banco do Brasil txid TX"
            << 1000000 + i << " status ATIVA\r\n";
    }
}

// Argument: lines already in the file. 9,999 gives a 10,000-line file without a cut; 10,000 makes the entry
// cross the limit and cut the file to 5,000 lines.
void BM_AddLog(benchmark::State& state)
{
    medida::TPastaDeMedida pasta;
    TkoLogTxt log;
    log.Arquivo = pasta.Arquivo("LogTecoroThread.txt");
    log.MaximoDeLinhas = 10000;
    log.DiminuirPara = 5000;
    const int linhas = static_cast<int>(state.range(0));
    EscreverLog(log.Arquivo, linhas);
    const auto tamanho = std::filesystem::file_size(log.Arquivo);
    for (auto _ : state) {
        state.PauseTiming();
        // Back to the same full log: without a cut the entry only grew the file, so shortening it is enough.
        if (linhas < log.MaximoDeLinhas) {
            std::filesystem::resize_file(log.Arquivo, tamanho);
        }
        else {
            EscreverLog(log.Arquivo, linhas);
        }
        state.ResumeTiming();
        log.AddLog("13/12/26 10:00:00 Pagamento recebido txid TX1000001 e2e E00000000202612131000001", -1);
    }
}
BENCHMARK(BM_AddLog)->ArgName("linhas")->Arg(9999)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tecoro
