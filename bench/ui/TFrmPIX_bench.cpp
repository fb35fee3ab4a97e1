// The main window in a release build: the cold start against an empty Qt Widgets window of the same size
// (each run a fresh process, same platform plugin, same run), the memory after start, the 50 ms timer tick
// and "Criar QRCode" in demonstration mode against the demonstration service on loopback.
#include "TServicoDemonstracao.h"

#include "app/ui/TFrmPIX.h"
#include "domain/TkoAvisos.h"
#include "domain/TkoClients.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTransacao.h"
#include "domain/TkoUtil.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QTimerEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <memory>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tecoro {
namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

double Ms(Relogio::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A fresh program folder, TECORO_HOME while it lives.
class TPasta
{
public:
    TPasta()
    {
        FCaminho = fs::temp_directory_path() / ("tecoro-bench-ui-" + std::to_string(std::random_device{}()));
        fs::create_directories(FCaminho);
        setenv("TECORO_HOME", FCaminho.c_str(), 1);
    }
    ~TPasta()
    {
        unsetenv("TECORO_HOME");
        std::error_code ec;
        fs::remove_all(FCaminho, ec);
    }
    TPasta(const TPasta&) = delete;
    TPasta& operator=(const TPasta&) = delete;
    fs::path Arquivo(const std::string& nome) const { return FCaminho / nome; }

private:
    fs::path FCaminho;
};

// Answers every notice with its first option, so nothing waits for an operator.
class TAvisosSilenciosos final : public TkoAvisos
{
public:
    TAvisosSilenciosos() { DefinirAvisos(this); }
    ~TAvisosSilenciosos() override { DefinirAvisos(nullptr); }
    int Mostrar(const std::string& texto, const std::string&, const std::string&) override
    {
        Ultimo = texto;
        return 1;
    }
    std::string Ultimo;
};

void GravarEmpresaEMeio()
{
    auto empresa = TkoClients::CriaCliEmpresa();
    empresa->Append();
    empresa->FieldByName("cnpj").SetAsString("11222333000181");
    empresa->FieldByName("nome").SetAsString("PADARIA PAO QUENTE");
    empresa->Post();
    TkoSQLite().GravarEmpresa(*empresa);
    auto meios = TkoClients::CriaCliMeioPgto();
    meios->Append();
    meios->FieldByName("cod").SetAsString("m");
    meios->FieldByName("descricao").SetAsString("Caixa");
    meios->FieldByName("convenio").SetAsString("BB");
    meios->FieldByName("timeout").SetAsInteger(10);
    meios->Post();
    TkoSQLite().GravarMeioPgto(*meios);
}

// A day's work at the counter: received and expired charges, none pending (so the monitor asks no one).
void GravarMovimento(int quantas)
{
    TkoSQLite banco;
    const std::string meio = "m";
    for (int i = 0; i < quantas; ++i) {
        TkoTransacao t;
        t.PK = NovoGuid();
        t.CodMeio = meio;
        t.DataHora = Agora().IncMinutos(-i);
        t.Valor = TkoMoeda::DeCentavos(1000 + 37 * i);
        t.Comentario = "Mesa ";
        t.Comentario += std::to_string(i % 20);
        t.TxID = NovoGuid();
        t.DataExpiracao = t.DataHora.IncMinutos(10);
        t.Status = i % 7 == 0 ? kStatusExpirado : kStatusRecebido;
        banco.GravarTransacao(t);
    }
}

struct TMedidaInicio
{
    double Ms = 0;         // spawn to the first frame
    double CompletaMs = 0; // spawn to the end of the complete window's last frame
    int Largura = 0, Altura = 0;
    long Rss = 0, Hwm = 0; // kB
};

long long AgoraNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

std::string PastaDoBench()
{
    return fs::read_symlink("/proc/self/exe").parent_path().string();
}

// Starts programa as a fresh process and reads what it reports; the time runs from the spawn to its first
// painted frame.
TMedidaInicio Iniciar(const std::string& programa, const std::vector<std::string>& argumentos)
{
    int tubo[2];
    if (::pipe(tubo) != 0) {
        std::abort();
    }
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acoes, tubo[0]);
    std::vector<char*> argv{const_cast<char*>(programa.c_str())};
    for (const auto& a : argumentos) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const long long inicio = AgoraNs();
    if (posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv.data(), environ) != 0) {
        std::abort();
    }
    posix_spawn_file_actions_destroy(&acoes);
    ::close(tubo[1]);
    std::string saida;
    char buf[512];
    for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) > 0;) {
        saida.append(buf, static_cast<std::size_t>(n));
    }
    ::close(tubo[0]);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    TMedidaInicio m;
    std::istringstream in(saida);
    std::string chave;
    long long pintura = 0, completa = 0;
    while (in >> chave) {
        if (chave == "pintura") {
            in >> pintura >> m.Largura >> m.Altura;
        }
        else if (chave == "completa") {
            in >> completa;
        }
        else if (chave == "memoria") {
            in >> m.Rss >> m.Hwm;
        }
    }
    if (pintura == 0) {
        std::fprintf(stderr, "%s não pintou: %s\n", programa.c_str(), saida.c_str());
        std::abort();
    }
    m.Ms = static_cast<double>(pintura - inicio) / 1e6;
    m.CompletaMs = static_cast<double>(completa - inicio) / 1e6;
    return m;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Instructions of programa from its start to its complete window, counted by callgrind (every thread of it);
// 0 when valgrind is not installed.
double InstrucoesAteCompleta(const std::string& programa, const std::vector<std::string>& argumentos)
{
    const std::string valgrind = "/usr/bin/valgrind";
    if (::access(valgrind.c_str(), X_OK) != 0) {
        return 0;
    }
    const fs::path saida = fs::temp_directory_path() / ("tecoro-callgrind-" + std::to_string(::getpid()) + ".out");
    std::vector<std::string> args{valgrind, "--tool=callgrind", "--callgrind-out-file=" + saida.string(), programa};
    args.insert(args.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    setenv("TECORO_MEDIDA_SO_COMPLETA", "1", 1);
    pid_t pid = 0;
    const int erro = posix_spawn(&pid, valgrind.c_str(), &acoes, nullptr, argv.data(), environ);
    unsetenv("TECORO_MEDIDA_SO_COMPLETA");
    posix_spawn_file_actions_destroy(&acoes);
    if (erro != 0) {
        return 0;
    }
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    std::ifstream in(saida);
    std::string linha;
    double total = 0;
    while (std::getline(in, linha)) {
        if (linha.rfind("summary:", 0) == 0 || linha.rfind("totals:", 0) == 0) {
            total = std::stod(linha.substr(linha.find(':') + 1));
        }
    }
    std::error_code ec;
    fs::remove(saida, ec);
    return total;
}

// Cold start to the main window's first frame, with a program folder in use for a while (company, payment
// method, a day of charges), against an empty window of the same size. Reports the means of both, their
// ratio and the program's memory after start.
void BM_InicioAteAPrimeiraPintura(benchmark::State& state)
{
    TPasta pasta;
    std::ofstream(pasta.Arquivo("config.ini")) << "[config]\r\nwDemo=NAO\r\n";
    const std::string programa = PastaDoBench() + "/tecoro-medida-inicio";
    const std::string vazia = PastaDoBench() + "/tecoro-medida-vazia";
    Iniciar(programa, {}); // creates the database and its tables
    GravarEmpresaEMeio();
    GravarMovimento(60);
    // Warm the page cache for both, as a cashier's second start of the day would find it.
    const TMedidaInicio referencia = Iniciar(programa, {});
    const std::vector<std::string> tamanho{std::to_string(referencia.Largura), std::to_string(referencia.Altura)};
    Iniciar(vazia, tamanho);

    double somaPrograma = 0, somaVazia = 0;
    long rss = 0, hwm = 0;
    int n = 0;
    for (auto _ : state) {
        const TMedidaInicio p = Iniciar(programa, {});
        const TMedidaInicio v = Iniciar(vazia, tamanho);
        somaPrograma += p.Ms;
        somaVazia += v.Ms;
        rss = std::max(rss, p.Rss);
        hwm = std::max(hwm, p.Hwm);
        ++n;
        state.SetIterationTime(p.Ms / 1000.0);
    }
    state.counters["tecoro_ms"] = somaPrograma / n;
    state.counters["vazia_ms"] = somaVazia / n;
    state.counters["razao"] = somaPrograma / somaVazia;
    state.counters["VmRSS_MB"] = static_cast<double>(rss) / 1024.0;
    state.counters["VmHWM_MB"] = static_cast<double>(hwm) / 1024.0;
}
BENCHMARK(BM_InicioAteAPrimeiraPintura)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// Cold start to the complete window (the logo, the icons and every deferred step painted, nothing painted for a
// while after), with the same program folder as above, against the baseline window (the same kinds of widgets a
// plain Qt program shows, all on its first frame) and against the same baseline in the main window's fonts
// (suffix "_fontes"), alternating, each a fresh process. Reports the medians of each and the program's ratios to
// them, the memory after start and its ratios and, when valgrind is installed, the instructions of one start of
// each to the complete window (callgrind) and their ratios.
void BM_InicioAteAJanelaCompleta(benchmark::State& state)
{
    TPasta pasta;
    std::ofstream(pasta.Arquivo("config.ini")) << "[config]\r\nwDemo=NAO\r\n";
    const std::string programa = PastaDoBench() + "/tecoro-medida-inicio";
    const std::string base = PastaDoBench() + "/tecoro-medida-base";
    const std::string baseFontes = PastaDoBench() + "/tecoro-medida-base-fontes";
    Iniciar(programa, {}); // creates the database and its tables
    GravarEmpresaEMeio();
    GravarMovimento(60);
    Iniciar(programa, {}); // warm the page cache for all
    Iniciar(base, {});
    Iniciar(baseFontes, {});

    std::vector<double> tempoPrograma, tempoBase, tempoBaseFontes;
    long rssPrograma = 0, rssBase = 0, rssBaseFontes = 0;
    for (auto _ : state) {
        const TMedidaInicio p = Iniciar(programa, {});
        const TMedidaInicio b = Iniciar(base, {});
        const TMedidaInicio f = Iniciar(baseFontes, {});
        tempoPrograma.push_back(p.CompletaMs);
        tempoBase.push_back(b.CompletaMs);
        tempoBaseFontes.push_back(f.CompletaMs);
        rssPrograma = std::max(rssPrograma, p.Rss);
        rssBase = std::max(rssBase, b.Rss);
        rssBaseFontes = std::max(rssBaseFontes, f.Rss);
        state.SetIterationTime(p.CompletaMs / 1000.0);
    }
    const double medianaPrograma = Mediana(tempoPrograma), medianaBase = Mediana(tempoBase),
                 medianaBaseFontes = Mediana(tempoBaseFontes);
    state.counters["tecoro_ms"] = medianaPrograma;
    state.counters["base_ms"] = medianaBase;
    state.counters["razao"] = medianaPrograma / medianaBase;
    state.counters["base_fontes_ms"] = medianaBaseFontes;
    state.counters["razao_fontes"] = medianaPrograma / medianaBaseFontes;
    state.counters["tecoro_RSS_MB"] = static_cast<double>(rssPrograma) / 1024.0;
    state.counters["base_RSS_MB"] = static_cast<double>(rssBase) / 1024.0;
    state.counters["razao_RSS"] = static_cast<double>(rssPrograma) / static_cast<double>(rssBase);
    state.counters["base_fontes_RSS_MB"] = static_cast<double>(rssBaseFontes) / 1024.0;
    state.counters["razao_RSS_fontes"] = static_cast<double>(rssPrograma) / static_cast<double>(rssBaseFontes);
    if (const double ip = InstrucoesAteCompleta(programa, {}); ip > 0) {
        const double ib = InstrucoesAteCompleta(base, {});
        const double ibf = InstrucoesAteCompleta(baseFontes, {});
        state.counters["tecoro_Minstr"] = ip / 1e6;
        state.counters["base_Minstr"] = ib / 1e6;
        state.counters["razao_instr"] = ip / ib;
        state.counters["base_fontes_Minstr"] = ibf / 1e6;
        state.counters["razao_instr_fontes"] = ip / ibf;
    }
}
BENCHMARK(BM_InicioAteAJanelaCompleta)->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);

// The demonstration service in this process on a free loopback port, "config.ini" pointing at it, one
// payment method, and the main window shown with its monitor running.
class TAmbienteJanelaDemo
{
public:
    TAmbienteJanelaDemo()
    {
        demo::TOpcoesServico o;
        o.Porta = 0;
        o.Dados = FPasta.Arquivo("servico.sqlite").string();
        FServico = std::make_unique<demo::TServicoDemonstracao>(o);
        FPorta = FServico->Vincular();
        FThread = std::thread([this] { FServico->Servir(); });
        while (!FServico->Ativo()) {
            std::this_thread::yield();
        }
        std::ofstream(FPasta.Arquivo("config.ini"))
            << "[config]\r\nwDemo=SIM\r\n[Demonstracao]\r\nwServico=http://127.0.0.1:" << FPorta
            << "\r\nwPagina=http://127.0.0.1:" << FPorta << "/demonstracao/\r\n";
        GravarEmpresaEMeio();
        FJanela = std::make_unique<TFrmPIX>();
        FJanela->show();
        for (int i = 0; i < 20 && FJanela->Monitor() == nullptr; ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~TAmbienteJanelaDemo()
    {
        FJanela.reset();
        FServico->Parar();
        FThread.join();
    }
    TFrmPIX& Janela() { return *FJanela; }
    int Porta() const { return FPorta; }

    // Types a new charge as the operator does and presses "Criar QRCode"; false when no QR code came up.
    bool CriarCobranca(int centavos)
    {
        FJanela->btNovoClick();
        auto& entrada = FJanela->CliTransacao();
        entrada.Edit();
        entrada.FieldByName("valor").SetAsMoeda(TkoMoeda::DeCentavos(centavos));
        entrada.FieldByName("mensagem").SetAsString("Pão de queijo");
        entrada.Post();
        FJanela->btCriarClick();
        const auto* qr = FJanela->findChild<QLabel*>("imgQrCode");
        return FJanela->Situacao() == TkoSituacao::kotBrowse && qr->isVisible() && !qr->pixmap().isNull();
    }

private:
    TPasta FPasta;
    TAvisosSilenciosos FAvisos;
    std::unique_ptr<demo::TServicoDemonstracao> FServico;
    int FPorta = 0;
    std::thread FThread;
    std::unique_ptr<TFrmPIX> FJanela;
};

// The same two requests the demonstration client makes, sent by a bare HTTP client: the service's own time
// (and loopback's), to be taken from the whole.
double TempoDoServico(int porta, int centavos)
{
    const auto inicio = Relogio::now();
    httplib::Client c("127.0.0.1", porta);
    const httplib::Params login{{"email", LerConfig(config::wDemoEmail)},
                                {"senha", LerConfig(config::wDemoSenha)},
                                {"chave", LerConfig(config::wDemoChave)}};
    const auto r = c.Post("/v1/autenticar", login);
    if (!r || r->status != 200) {
        std::abort();
    }
    const std::string chave = "\"token\":\"";
    const std::size_t inicioToken = r->body.find(chave) + chave.size();
    const std::string token = r->body.substr(inicioToken, r->body.find('"', inicioToken) - inicioToken);
    const std::string corpo = "{\"txid\":\"" + NovoGuid() + "\",\"valor\":" + std::to_string(centavos / 100) +
                              ",\"comentario\":\"Pão de queijo\"}";
    const auto criada = c.Post("/v1/demonstracao", httplib::Headers{{"token", token}}, corpo, "application/json");
    if (!criada || criada->status >= 300) {
        std::abort();
    }
    return Ms(Relogio::now() - inicio);
}

// "Criar QRCode" to the QR code on the window, in demonstration mode; tecoro_ms is the whole less the
// service's time measured beside it.
void BM_CriarQRCodeDemo(benchmark::State& state)
{
    TAmbienteJanelaDemo ambiente;
    int centavos = 1000;
    double total = 0, servico = 0;
    int n = 0;
    for (auto _ : state) {
        centavos += 100;
        const auto inicio = Relogio::now();
        if (!ambiente.CriarCobranca(centavos)) {
            state.SkipWithError("a cobrança não mostrou o QR code");
            break;
        }
        const double ms = Ms(Relogio::now() - inicio);
        state.PauseTiming();
        servico += TempoDoServico(ambiente.Porta(), centavos);
        state.ResumeTiming();
        total += ms;
        ++n;
        state.SetIterationTime(ms / 1000.0);
    }
    if (n > 0) {
        state.counters["total_ms"] = total / n;
        state.counters["servico_ms"] = servico / n;
        state.counters["tecoro_ms"] = (total - servico) / n;
    }
}
BENCHMARK(BM_CriarQRCodeDemo)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// One tick of the window's 50 ms timer with a pending charge in view (the countdown runs) and nothing
// recorded by the monitor.
void BM_TickDoTimer(benchmark::State& state)
{
    TAmbienteJanelaDemo ambiente;
    if (!ambiente.CriarCobranca(2590)) {
        state.SkipWithError("a cobrança não mostrou o QR code");
        return;
    }
    auto* timer = ambiente.Janela().findChild<QTimer*>("TimerElapsed");
    if (timer == nullptr || !timer->isActive()) {
        state.SkipWithError("timer da janela não encontrado");
        return;
    }
    QTimerEvent tique(timer->timerId());
    for (auto _ : state) {
        QCoreApplication::sendEvent(timer, &tique);
    }
}
BENCHMARK(BM_TickDoTimer)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tecoro

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // the started processes inherit it: both run the same way
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
