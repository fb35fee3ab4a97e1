// Payment detection in PSP mode against six PSP simulators (one per supported PSP), with the monitor in production
// timing: from the simulated PSP marking the newest charge paid to its row holding status 2, with 1, 10 or 50
// charges pending spread over the six PSPs. Also what one consult and one create cost on a warm client (token held,
// connection open) against a cold one (a new client, as every check used to make).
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
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace tecoro {
namespace {

using Relogio = std::chrono::steady_clock;

const char* const kChave = "123e4567-e89b-42d3-a456-426614174000";
const std::vector<std::string> kPSPs = {"BB", "ITAU", "SANTAN", "SICRED", "SICOOB", "PAGSEG"};

int StatusDe(const std::string& pk)
{
    TkoTransacoes lista;
    const auto filtro = FiltroPorPK(pk);
    TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
    return lista.GetCount() ? lista.GetIndice(0)->Status : 0;
}

// A fresh program folder, one simulator per PSP with "config.ini" pointing at them, and a method ("m-" + code) each.
class TAmbientePSP
{
public:
    TAmbientePSP()
    {
        FPasta =
            std::filesystem::temp_directory_path() / ("tecoro-bench-psp-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(FPasta);
        setenv("TECORO_HOME", FPasta.c_str(), 1);
        FPKI = std::make_unique<teste::TPKITeste>(FPasta);
        std::ofstream ini(FPasta / "config.ini");
        ini << "[PSP]\r\nArquivoCA=" << FPKI->ArquivoCA() << "\r\n";
        for (const auto& psp : kPSPs) {
            auto& sim = FSim[psp] = std::make_unique<teste::TSimuladorPSP>(psp, *FPKI);
            const std::string url = sim->URL();
            if (psp == "BB") {
                ini << "BBOAuth=" << url << "\r\nBBApi=" << url << "\r\n";
            }
            else if (psp == "ITAU") {
                ini << "ItauToken=" << url << "\r\nItauApi=" << url << "\r\n";
            }
            else if (psp == "SANTAN") {
                ini << "Santander=" << url << "\r\n";
            }
            else if (psp == "SICRED") {
                ini << "Sicredi=" << url << "\r\n";
            }
            else if (psp == "SICOOB") {
                ini << "SicoobAuth=" << url << "\r\nSicoobApi=" << url << "\r\n";
            }
            else {
                ini << "PagSeguro=https://secure.localhost:" << sim->Porta() << "\r\n";
            }
        }
        ini.close();
        auto t = TkoClients::CriaCliMeioPgto();
        const std::string cert = FPKI->ArquivoClienteCertificado(), chave = FPKI->ArquivoClienteChave();
        for (const auto& psp : kPSPs) {
            t->Append();
            t->FieldByName("cod").SetAsString("m-" + psp);
            t->FieldByName("descricao").SetAsString(psp);
            t->FieldByName("convenio").SetAsString(psp);
            t->FieldByName("timeout").SetAsInteger(60);
            for (const char* c : {"bb_chavePIX", "pagSeguroChavePIX", "sicrediChavePIX", "santanderChavePIX",
                                  "sicoobChavePIX", "itauChavePix"}) {
                t->FieldByName(c).SetAsString(kChave);
            }
            for (const char* c : {"bb_clientID", "pagSeguroClientID", "sicrediClientID", "santanderConsumerKey",
                                  "sicoobClientID", "itauClientID"}) {
                t->FieldByName(c).SetAsString("cliente");
            }
            for (const char* c : {"bb_clientSecret", "pagSeguroClientSecret", "sicrediClientSecret",
                                  "santanderConsumerSecret", "itauClientSecret"}) {
                t->FieldByName(c).SetAsString("segredo");
            }
            for (const char* c :
                 {"pagSeguroCertificado", "sicrediCertificado", "sicoobArquivoCertificado", "itauArquivoCertificado"}) {
                t->FieldByName(c).SetAsString(cert);
            }
            for (const char* c : {"pagSeguroArquivoChavePrivada", "sicrediArquivoChavePrivada",
                                  "sicoobArquivoChavePrivada", "itauArquivoChavePrivada"}) {
                t->FieldByName(c).SetAsString(chave);
            }
            t->FieldByName("santanderArquivoPFX").SetAsString(FPKI->ArquivoClientePFX());
            t->FieldByName("santanderSenhaPFX").SetAsString(teste::TPKITeste::SenhaPFX());
            t->Post();
        }
        TkoSQLite().GravarMeioPgto(*t);
        TkoSQLite().CarregarMeioPgto(FMeios, false);
    }
    ~TAmbientePSP()
    {
        DescartarServicos();
        FSim.clear();
        FPKI.reset();
        std::error_code ec;
        std::filesystem::remove_all(FPasta, ec);
    }

    TkoMeioPgto& Meio(const std::string& psp) { return *FMeios.GetCod("m-" + psp); }
    teste::TSimuladorPSP& Simulador(const std::string& psp) { return *FSim.at(psp); }

    // A charge made at the PSP through the window's warm client and stored pending; an older one was created ten
    // minutes ago (out of the priority lane).
    std::string Cobranca(const std::string& psp, bool antiga)
    {
        auto& s = ServicoDoMeio(Meio(psp));
        s.Valor = TkoMoeda::DeCentavos(1000);
        if (s.CriarCobranca() != TkoDesfecho::dsCriada) {
            return {};
        }
        TkoTransacao t;
        t.PK = "pk-" + s.TxID;
        t.CodMeio = "m-" + psp;
        t.DataHora = antiga ? Agora().IncMinutos(-10) : Agora();
        t.Valor = s.Valor;
        t.TxID = s.TxID;
        t.DataExpiracao = Agora().IncMinutos(60);
        t.Status = kStatusPendente;
        TkoSQLite().GravarTransacao(t);
        return s.TxID;
    }

    void LimparRequisicoes()
    {
        for (auto& [psp, sim] : FSim) {
            sim->LimparRequisicoes();
        }
    }
    // Requests every simulator received since the last LimparRequisicoes: all, consults and listings (GET), and
    // token requests.
    struct TContagem
    {
        int Todas = 0, Consultas = 0, Tokens = 0;
        int MaiorPSP = 0; // the requests of the PSP that got the most: what its budget a minute must hold
    };
    TContagem Contar()
    {
        TContagem c;
        for (auto& [psp, sim] : FSim) {
            const auto recebidas = sim->Requisicoes();
            c.MaiorPSP = std::max(c.MaiorPSP, static_cast<int>(recebidas.size()));
            for (const auto& r : recebidas) {
                ++c.Todas;
                c.Consultas += r.Metodo == "GET" ? 1 : 0;
                c.Tokens +=
                    r.Caminho.find("token") != std::string::npos || r.Caminho.find("oauth2") != std::string::npos ? 1
                                                                                                                  : 0;
            }
        }
        return c;
    }

private:
    std::filesystem::path FPasta;
    std::unique_ptr<teste::TPKITeste> FPKI;
    std::map<std::string, std::unique_ptr<teste::TSimuladorPSP>> FSim;
    TkoMeios FMeios;
};

void Percentis(benchmark::State& state, std::vector<double> amostras)
{
    if (amostras.empty()) {
        return;
    }
    std::sort(amostras.begin(), amostras.end());
    const auto p95 = static_cast<size_t>(0.95 * static_cast<double>(amostras.size() - 1) + 0.5);
    state.counters["p95_s"] = amostras[p95];
    state.counters["max_s"] = amostras.back();
}

// state.range(0) charges pending: range(0) - 1 older ones spread over the six PSPs, and each iteration's new charge
// (on the next PSP in turn), made as the window makes it (the monitor paused), paid at a random moment.
void BM_DeteccaoPSP(benchmark::State& state)
{
    const int pendentes = static_cast<int>(state.range(0));
    std::vector<double> amostras;
    TAmbientePSP ambiente;
    for (int i = 0; i + 1 < pendentes; ++i) {
        if (ambiente.Cobranca(kPSPs[static_cast<size_t>(i) % kPSPs.size()], true).empty()) {
            state.SkipWithError("cobrança recusada");
            return;
        }
    }
    TkoConsultaCobranca monitor(false);
    std::mt19937 sorteio(7);
    ambiente.LimparRequisicoes();
    const auto t0 = Relogio::now();
    size_t n = 0;
    for (auto _ : state) {
        const std::string psp = kPSPs[n++ % kPSPs.size()];
        monitor.EntrarNaEspera();
        while (!monitor.EmEspera()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::string txid = ambiente.Cobranca(psp, false);
        monitor.SairdaDaEspera();
        if (txid.empty()) {
            state.SkipWithError("cobrança recusada");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<>(0, 2500)(sorteio)));
        const auto inicio = Relogio::now();
        ambiente.Simulador(psp).Pagar(txid);
        while (StatusDe("pk-" + txid) != kStatusRecebido) {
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
    const double minutos = std::chrono::duration<double>(Relogio::now() - t0).count() / 60.0;
    const auto c = ambiente.Contar();
    // The creates of the iterations are the window's; the rest is the monitor's.
    const double criacoes = static_cast<double>(state.iterations());
    state.counters["req_monitor_por_min"] = (c.Todas - criacoes) / minutos;
    // Requests a minute at the busiest PSP (its creates included), next to p95: within "[PSP]
    // RequisicoesPorMinuto" (60 by default) the newest charge must still be seen within 2 s.
    state.counters["req_por_min_psp"] = c.MaiorPSP / minutos;
    state.counters["gets_por_min"] = c.Consultas / minutos;
    state.counters["tokens"] = c.Tokens;
    state.counters["minutos"] = minutos;
    Percentis(state, std::move(amostras));
}
BENCHMARK(BM_DeteccaoPSP)->Arg(1)->Arg(10)->Arg(50)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// No new charge, 50 pending over the six PSPs, no QR on screen: the monitor's requests per minute (one minute).
void BM_CargaDoMonitorPSP(benchmark::State& state)
{
    TAmbientePSP ambiente;
    for (int i = 0; i < 50; ++i) {
        ambiente.Cobranca(kPSPs[static_cast<size_t>(i) % kPSPs.size()], true);
    }
    for (auto _ : state) {
        ambiente.LimparRequisicoes();
        const auto t0 = Relogio::now();
        {
            TkoConsultaCobranca monitor(false);
            std::this_thread::sleep_for(std::chrono::seconds(60));
        }
        const double minutos = std::chrono::duration<double>(Relogio::now() - t0).count() / 60.0;
        state.SetIterationTime(minutos * 60.0);
        const auto c = ambiente.Contar();
        state.counters["req_por_min"] = c.Todas / minutos;
        state.counters["req_por_min_psp"] = c.MaiorPSP / minutos;
        state.counters["tokens"] = c.Tokens;
    }
}
BENCHMARK(BM_CargaDoMonitorPSP)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// One consult of a charge at Sicredi (mutual TLS): on the kept client, or on a new client as every check used to.
template <bool Quente> void BM_ConsultaPSP(benchmark::State& state)
{
    TAmbientePSP ambiente;
    const std::string txid = ambiente.Cobranca("SICRED", false);
    TkoMeioPgto& meio = ambiente.Meio("SICRED");
    auto& quente = ServicoDoMeio(meio);
    quente.TxID = txid;
    quente.ConsultarCobranca(); // token and connection in place before the first timed consult
    ambiente.LimparRequisicoes();
    for (auto _ : state) {
        if (Quente) {
            auto& s = ServicoDoMeio(meio);
            s.TxID = txid;
            benchmark::DoNotOptimize(s.ConsultarCobranca());
        }
        else {
            TkoPixDinCriarCobranca s;
            s.MeioDePagamento = &meio;
            s.TxID = txid;
            benchmark::DoNotOptimize(s.ConsultarCobranca());
        }
    }
    const auto c = ambiente.Contar();
    state.counters["req_por_consulta"] = static_cast<double>(c.Todas) / static_cast<double>(state.iterations());
}
BENCHMARK_TEMPLATE(BM_ConsultaPSP, true)->Name("BM_ConsultaPSP/quente")->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ConsultaPSP, false)->Name("BM_ConsultaPSP/fria")->Iterations(100)->Unit(benchmark::kMillisecond);

// "Criar QRCode" at Sicredi with the method used moments before (the window's warm client), or on a new client.
template <bool Quente> void BM_CriacaoPSP(benchmark::State& state)
{
    TAmbientePSP ambiente;
    TkoMeioPgto& meio = ambiente.Meio("SICRED");
    ambiente.Cobranca("SICRED", false);
    ambiente.LimparRequisicoes();
    for (auto _ : state) {
        std::unique_ptr<TkoPixDinCriarCobranca> fria;
        TkoPixDinCriarCobranca* s = nullptr;
        if (Quente) {
            s = &ServicoDoMeio(meio);
        }
        else {
            fria = std::make_unique<TkoPixDinCriarCobranca>();
            fria->MeioDePagamento = &meio;
            s = fria.get();
        }
        s->Valor = TkoMoeda::DeCentavos(1000);
        if (s->CriarCobranca() != TkoDesfecho::dsCriada) {
            state.SkipWithError("cobrança recusada");
            return;
        }
    }
    const auto c = ambiente.Contar();
    state.counters["req_por_criacao"] = static_cast<double>(c.Todas) / static_cast<double>(state.iterations());
}
BENCHMARK_TEMPLATE(BM_CriacaoPSP, true)->Name("BM_CriacaoPSP/quente")->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CriacaoPSP, false)->Name("BM_CriacaoPSP/fria")->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tecoro
