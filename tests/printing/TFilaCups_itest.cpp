// Raw print jobs through a private cupsd: its own configuration in a temporary folder, listening on a
// loopback port, with one queue whose device is a socket:// address where this test listens as the printer.
#include "printing/TPosPrinter.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// posix_spawn in Iniciar passes this, so each child, cupsd and lpadmin alike, inherits the test's
// environment.
extern char** environ;

namespace tecoro {
namespace {

namespace fs = std::filesystem;

// Gets a free loopback port by binding to port 0, reading the number the system assigned and
// closing the socket again. cupsd is then told to listen on that number.
int PortaLivre()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tam = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &tam);
    ::close(fd);
    return ntohs(a.sin_port);
}

// True when a TCP connection to the loopback port succeeds; SetUp polls this to learn that cupsd
// is listening.
bool Aceita(int porta)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(porta));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Starts argumentos[0] as a program path, with the whole vector as its argv, and returns without
// waiting. The char pointers borrow from the strings, which outlive the call, and the null entry
// ends argv. Returns -1 when posix_spawn reports failure.
pid_t Iniciar(const std::vector<std::string>& argumentos)
{
    std::vector<char*> argv;
    for (const auto& a : argumentos) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

// Runs a program to completion and returns its exit code. The result is -1 when the program could
// not start or did not exit normally, for example when a signal ended it, so callers test for 0.
int Executar(const std::vector<std::string>& argumentos)
{
    const pid_t pid = Iniciar(argumentos);
    int status = -1;
    if (pid > 0) {
        ::waitpid(pid, &status, 0);
    }
    return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A printer on a loopback port: every connection's bytes become one received job.
class TImpressoraDeRede
{
public:
    TImpressoraDeRede()
    {
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tam = sizeof a;
        ::bind(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(FFd, 4);
        ::getsockname(FFd, reinterpret_cast<sockaddr*>(&a), &tam);
        Porta = ntohs(a.sin_port);
        FLinha = std::thread([this] {
            while (!FParar) {
                pollfd p{FFd, POLLIN, 0};
                // The 100 ms poll timeout keeps the loop rechecking FParar, so the destructor's
                // join returns within about that time even when no job arrives.
                if (::poll(&p, 1, 100) <= 0) {
                    continue;
                }
                const int c = ::accept(FFd, nullptr, nullptr);
                std::string job;
                char buf[4096];
                // Reads until end of stream or error, joining a job that arrives in many chunks
                // into one string.
                for (ssize_t k; c >= 0 && (k = ::read(c, buf, sizeof buf)) > 0;) {
                    job.append(buf, static_cast<std::size_t>(k));
                }
                ::close(c);
                std::lock_guard<std::mutex> trava(FMutex);
                FJobs.push_back(job);
            }
        });
    }
    ~TImpressoraDeRede()
    {
        // The thread must stop and be joined before the listening socket closes, since it still
        // polls FFd.
        FParar = true;
        FLinha.join();
        ::close(FFd);
    }
    TImpressoraDeRede(const TImpressoraDeRede&) = delete;
    TImpressoraDeRede& operator=(const TImpressoraDeRede&) = delete;

    // The n-th job received, waiting up to 20 s for it; empty when it did not arrive.
    std::string Job(std::size_t n)
    {
        // 200 tries of 100 ms give the 20 s limit. The lock is released before sleeping so the
        // reader thread can append in the meantime. Jobs are kept in arrival order, so n counts
        // connections.
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard<std::mutex> trava(FMutex);
                if (FJobs.size() > n) {
                    return FJobs[n];
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }
    int Porta = 0;

private:
    int FFd = -1;
    std::atomic<bool> FParar{false};
    std::thread FLinha;
    std::mutex FMutex;
    std::vector<std::string> FJobs;
};

// Fixture around a private scheduler. Members are built before SetUp, so FImpressora already has
// its port when the queue is created. TearDown runs before the members are destroyed, so cupsd
// stops while the listening printer still exists.
class FilaCups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Missing tools make the tests skip instead of fail.
        const char* cupsd = "/usr/sbin/cupsd";
        if (!fs::exists(cupsd) || !fs::exists("/usr/sbin/lpadmin")) {
            GTEST_SKIP() << "cupsd ou lpadmin não instalados (pacotes cups e cups-client)";
        }
        const fs::path raiz = FPasta.Caminho();
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "logs", "ppd"}) {
            fs::create_directories(raiz / sub);
        }
        // The scheduler runs its filters and backends as an unprivileged user, which must reach the spool.
        for (const auto& e : fs::recursive_directory_iterator(raiz)) {
            fs::permissions(e.path(), fs::perms::all);
        }
        // The directory iterator visits only entries below raiz, so the root itself needs its own
        // call.
        fs::permissions(raiz, fs::perms::all);
        FPortaCups = PortaLivre();
        std::string usuario = "lp";
        // As root the scheduler user is lp. Otherwise it is the current user's name, falling back
        // to nobody when there is no passwd entry.
        if (::geteuid() != 0) {
            const passwd* pw = ::getpwuid(::geteuid());
            usuario = pw != nullptr ? pw->pw_name : "nobody";
        }
        // The scheduler listens only on the chosen loopback port, and the locations and the
        // default policy allow requests from any address, so the lpadmin calls below are not
        // refused.
        std::ofstream(raiz / "cupsd.conf") << "Listen 127.0.0.1:" << FPortaCups << "\n"
                                           << "LogLevel warn\nWebInterface No\nBrowsing No\n"
                                           << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                           << "</Policy>\n";
        // Every root, spool, cache and log path points inside the temporary folder, so the run
        // uses none of the system's CUPS state, and Log can read error_log afterwards.
        std::ofstream(raiz / "cups-files.conf")
            << "ServerRoot " << raiz.string() << "\nRequestRoot " << (raiz / "spool").string() << "\nCacheDir "
            << (raiz / "cache").string() << "\nStateDir " << (raiz / "state").string() << "\nTempDir "
            << (raiz / "spool/tmp").string() << "\nErrorLog " << (raiz / "logs/error_log").string() << "\nAccessLog "
            << (raiz / "logs/access_log").string() << "\nPageLog " << (raiz / "logs/page_log").string() << "\nUser "
            << usuario << "\nGroup " << usuario << "\nSandboxing Relaxed\n";
        // -f keeps cupsd in the foreground, so the spawned pid is the scheduler itself, which
        // TearDown signals and reaps.
        FCupsd =
            Iniciar({cupsd, "-f", "-c", (raiz / "cupsd.conf").string(), "-s", (raiz / "cups-files.conf").string()});
        // Waits up to 100 × 100 ms = 10 s for the port to accept connections, and gives up at once
        // if spawning failed.
        for (int i = 0; i < 100 && FCupsd > 0 && !Aceita(FPortaCups); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (FCupsd <= 0 || !Aceita(FPortaCups)) {
            GTEST_SKIP() << "cupsd privado não iniciou aqui: " << Log();
        }
        FServidor = "127.0.0.1:" + std::to_string(FPortaCups);
        // Creates the enabled queue Termica, whose device is this test's listener, and then makes
        // it the default. Any nonzero lpadmin exit skips the test and prints the scheduler's log.
        if (Executar({"/usr/sbin/lpadmin", "-h", FServidor, "-p", "Termica", "-v",
                      "socket://127.0.0.1:" + std::to_string(FImpressora.Porta), "-E"}) != 0 ||
            Executar({"/usr/sbin/lpadmin", "-h", FServidor, "-d", "Termica"}) != 0) {
            GTEST_SKIP() << "lpadmin não criou a fila: " << Log();
        }
        // Set only after the queue exists; TearDown undoes it before stopping cupsd.
        plataforma::DefinirServidorDeFilas(FServidor);
    }
    void TearDown() override
    {
        plataforma::DefinirServidorDeFilas("");
        if (FCupsd > 0) {
            ::kill(FCupsd, SIGTERM);
            ::waitpid(FCupsd, nullptr, 0);
        }
    }
    // The whole error_log as text for failure messages; a missing file yields an empty string.
    std::string Log() const
    {
        std::ifstream in(FPasta.Caminho() / "logs/error_log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    teste::TPastaTemporaria FPasta;
    TImpressoraDeRede FImpressora;
    int FPortaCups = 0;
    pid_t FCupsd = -1;
    std::string FServidor;
};

// Exactly one raw queue must be listed. The three port spellings must each resolve to the
// raw-printer type and produce identical bytes. Each print opens one connection, so the job for
// the i-th spelling is job i.
TEST_F(FilaCups, JobsRawChegamIntactosAImpressora)
{
    std::vector<std::string> portas;
    TDevice lista;
    lista.AcharPortasRAW(portas);
    EXPECT_EQ(portas, std::vector<std::string>{"RAW:Termica"});

    // The bytes TPosPrinter must send for the template below with the Epson model; the accented
    // letter reaches the printer as the single byte written here.
    const std::string esperado = std::string("\x1B\x40\x1B\x32\x1B\x74\x02\x1B\x61\x01", 10) + "Pix " + "\xC6" +
                                 "\x0A" + std::string("\x1D\x56\x01", 3);
    const char* portasDeJob[] = {"RAW:Termica", "*", "Termica"};
    for (std::size_t i = 0; i < std::size(portasDeJob); ++i) {
        TPosPrinter p;
        p.SetModelo(TPosPrinterModelo::ppEscPosEpson);
        p.SetPorta(portasDeJob[i]);
        ASSERT_EQ(p.Device.DeviceType(), TDeviceType::dtRawPrinter) << portasDeJob[i];
        p.Ativar();
        p.SetBufferTexto("</zera></ce>Pix ã\n</corte_parcial>");
        p.Imprimir();
        p.Desativar();
        EXPECT_EQ(FImpressora.Job(i), esperado) << portasDeJob[i] << "\n" << Log();
    }
}

// Activating an unknown queue must throw EDeviceException, whose message names the queue without
// its RAW: prefix.
TEST_F(FilaCups, FilaInexistente)
{
    TDevice d;
    d.SetPorta("RAW:Nada");
    try {
        d.Ativar();
        ADD_FAILURE() << "ativou uma fila inexistente";
    }
    catch (const EDeviceException& e) {
        EXPECT_STREQ(e.what(), "Impressora não encontrada [Nada]");
    }
}

} // namespace
} // namespace tecoro
