// The charge monitor in production timing: how long a confirmed payment takes to reach the database, and what
// the monitor costs while nothing is pending. Both run against the demonstration service on loopback.
#include "TServicoDemonstracao.h"

#include "app/TkoConsultaCobranca.h"
#include "app/TkoTecoroCobrancaDemo.h"
#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "domain/TkoUtil.h"
#include "storage/TkoSQLite.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace tecoro {
namespace {

using Relogio = std::chrono::steady_clock;

// A fresh program folder with the demonstration service running and "config.ini" pointing at it.
class TAmbienteDemo
{
public:
    TAmbienteDemo()
    {
        FPasta = std::filesystem::temp_directory_path() / ("tecoro-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(FPasta);
        setenv("TECORO_HOME", FPasta.c_str(), 1);
        demo::TOpcoesServico o;
        o.Porta = 0;
        o.Dados = (FPasta / "servico.sqlite").string();
        FServico = std::make_unique<demo::TServicoDemonstracao>(o);
        FPorta = FServico->Vincular();
        FThread = std::thread([this] { FServico->Servir(); });
        while (!FServico->Ativo()) {
            std::this_thread::yield();
        }
        std::ofstream(FPasta / "config.ini")
            << "[config]\r\nwDemo=SIM\r\n[Demonstracao]\r\nwServico=http://127.0.0.1:" << FPorta << "\r\n";
        auto meios = TkoClients::CriaCliMeioPgto();
        meios->Append();
        meios->FieldByName("cod").SetAsString("demo");
        meios->FieldByName("descricao").SetAsString("Demonstração");
        meios->FieldByName("convenio").SetAsString("BB");
        meios->FieldByName("timeout").SetAsInteger(10);
        meios->Post();
        TkoSQLite().GravarMeioPgto(*meios);
    }
    ~TAmbienteDemo()
    {
        FServico->Parar();
        FThread.join();
        std::error_code ec;
        std::filesystem::remove_all(FPasta, ec);
    }
    int Porta() const { return FPorta; }

private:
    std::filesystem::path FPasta;
    std::unique_ptr<demo::TServicoDemonstracao> FServico;
    int FPorta = 0;
    std::thread FThread;
};

int StatusDe(const std::string& pk)
{
    TkoTransacoes lista;
    const auto filtro = FiltroPorPK(pk);
    TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
    return lista.GetCount() ? lista.GetIndice(0)->Status : 0;
}

double SegundosDeCPU()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A demonstration charge registered at the service and stored pending; an older one was created ten minutes ago.
std::string RegistrarPendente(bool antiga)
{
    const std::string txid = NovoGuid();
    TkoTecoroCobrancaDemo cobranca;
    cobranca.TxID = txid;
    cobranca.Valor = TkoMoeda::DeCentavos(1000);
    if (!cobranca.CriarCobranca()) {
        return {};
    }
    TkoTransacao t;
    t.PK = "pk-" + txid;
    t.CodMeio = "demo";
    t.DataHora = antiga ? Agora().IncMinutos(-10) : Agora();
    t.Valor = cobranca.Valor;
    t.TxID = txid;
    t.DataExpiracao = Agora().IncMinutos(60);
    t.Status = kStatusPendente;
    TkoSQLite().GravarTransacao(t);
    return txid;
}

// state.range(0) charges pending: range(0) - 1 older ones and each iteration's new charge, confirmed on the page at a
// random moment of the monitor's cycle, then timed until its row holds status 2.
void BM_DeteccaoDoPagamento(benchmark::State& state)
{
    TAmbienteDemo ambiente;
    for (int i = 0; i + 1 < state.range(0); ++i) {
        if (RegistrarPendente(true).empty()) {
            state.SkipWithError("registro recusado");
            return;
        }
    }
    TkoConsultaCobranca monitor(true, {});
    httplib::Client pagina("127.0.0.1", ambiente.Porta());
    std::mt19937 sorteio(42);
    std::vector<double> amostras;
    for (auto _ : state) {
        monitor.EntrarNaEspera();
        while (!monitor.EmEspera()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::string txid = RegistrarPendente(false);
        monitor.SairdaDaEspera();
        if (txid.empty()) {
            state.SkipWithError("registro recusado");
            return;
        }
        TkoTransacao t;
        t.PK = "pk-" + txid;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<>(0, 2500)(sorteio)));

        const auto inicio = Relogio::now();
        pagina.Post("/v1/demonstracao/pagamento", "{\"txid\":\"" + txid + "\"}", "application/json");
        while (StatusDe(t.PK) != kStatusRecebido) {
            if (Relogio::now() - inicio > std::chrono::seconds(30)) {
                state.SkipWithError("pagamento não detectado em 30 s");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const double segundos = std::chrono::duration<double>(Relogio::now() - inicio).count();
        amostras.push_back(segundos);
        state.SetIterationTime(segundos);
    }
    std::sort(amostras.begin(), amostras.end());
    const auto p95 = static_cast<size_t>(0.95 * static_cast<double>(amostras.size() - 1) + 0.5);
    state.counters["p95_s"] = amostras[p95];
    state.counters["max_s"] = amostras.back();
}
BENCHMARK(BM_DeteccaoDoPagamento)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// No pending charge: the monitor's share of one core (the benchmark thread only sleeps meanwhile).
// TECORO_BENCH_OCIOSO_S sets the length of the run (default 60 s).
void BM_CustoOcioso(benchmark::State& state)
{
    TAmbienteDemo ambiente;
    const char* env = std::getenv("TECORO_BENCH_OCIOSO_S");
    const int segundos = env ? std::atoi(env) : 60;
    for (auto _ : state) {
        TkoConsultaCobranca monitor(false, {});
        const double cpu0 = SegundosDeCPU();
        const auto t0 = Relogio::now();
        std::this_thread::sleep_for(std::chrono::seconds(segundos));
        const double cpu = SegundosDeCPU() - cpu0;
        const double parede = std::chrono::duration<double>(Relogio::now() - t0).count();
        state.SetIterationTime(parede);
        state.counters["cpu_percent"] = 100.0 * cpu / parede;
    }
}
BENCHMARK(BM_CustoOcioso)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace tecoro
