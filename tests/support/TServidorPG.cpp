#include "support/TServidorPG.h"

#include "domain/TkoCripto64.h"
#include "domain/TkoUtil.h"
#include "storage/TkoConexao.h"
#include "storage/TkoConfig.h"
#include "support/TPortaLoopback.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tecoro::teste {

namespace {

const std::string kBinarios = "/usr/lib/postgresql/15/bin/";

// The server's programs run as this prefix: nobody's account when we are root.
std::string Como()
{
    return geteuid() == 0 ? "runuser -u nobody -- " : "";
}

std::string LerArquivo(const std::string& caminho)
{
    std::ifstream f(caminho);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void Rodar(const std::string& comando, const std::string& log)
{
    if (std::system((comando + " >>" + log + " 2>&1").c_str()) != 0) {
        throw std::runtime_error("falhou: " + comando + "\n" + LerArquivo(log));
    }
}

// What a signal handler needs to stop the server: set before the handlers are installed, read-only after.
pid_t gPidParar = 0;
char gPastaParar[256] = {};

// Only async-signal-safe calls: the process may be anywhere when the signal arrives.
void PararNoSinal(int sinal)
{
    if (gPidParar > 0) {
        ::kill(gPidParar, SIGQUIT); // the server's immediate shutdown: it ends its own children
        const timespec passo{0, 50 * 1000 * 1000};
        for (int i = 0; i < 100 && ::kill(gPidParar, 0) == 0; ++i) {
            ::nanosleep(&passo, nullptr);
        }
        if (gPastaParar[0] != '\0') {
            if (const pid_t filho = ::fork(); filho == 0) {
                char* const argv[] = {const_cast<char*>("rm"), const_cast<char*>("-rf"), gPastaParar, nullptr};
                ::execv("/bin/rm", argv);
                ::_exit(127);
            }
            else if (filho > 0) {
                int estado = 0;
                ::waitpid(filho, &estado, 0);
            }
        }
        gPidParar = 0;
    }
    // The handler was installed for one delivery: the signal now does what it would have done.
    ::raise(sinal);
}

} // namespace

int TServidorPG::Pid() const
{
    std::ifstream f(FPasta + "/dados/postmaster.pid");
    int pid = 0;
    return f >> pid && pid > 0 && ::kill(pid, 0) == 0 ? pid : 0;
}

void TServidorPG::PararEmQualquerSaida()
{
    gPidParar = Pid();
    if (FPasta.size() < sizeof gPastaParar) {
        std::memcpy(gPastaParar, FPasta.c_str(), FPasta.size() + 1);
    }
    struct sigaction acao
    {
    };
    acao.sa_handler = PararNoSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESETHAND;
    // An uncaught exception ends in abort, and so does a failed assertion: both arrive here as SIGABRT.
    for (int sinal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        sigaction(sinal, &acao, nullptr);
    }
}

TServidorPG::TServidorPG(bool duravel)
{
    char modelo[] = "/tmp/tecoro-pg-XXXXXX";
    if (mkdtemp(modelo) == nullptr) {
        throw std::runtime_error("não foi possível criar a pasta do servidor de teste");
    }
    FPasta = modelo;
    const std::string log = FPasta + "/preparo.log";
    {
        std::ofstream(FPasta + "/senha") << Senha() << "\n";
    }
    if (geteuid() == 0) {
        const std::string dono = "chown -R nobody:nogroup " + FPasta;
        Rodar(dono, "/dev/null");
    }
    Rodar(Como() + kBinarios + "initdb -D " + FPasta + "/dados -U " + Usuario() + " --pwfile=" + FPasta +
              "/senha --auth=scram-sha-256 -E UTF8 --no-locale -N",
          log);
    std::string ajustes = " -c listen_addresses=127.0.0.1 -c unix_socket_directories='' -c max_connections=200";
    if (!duravel) {
        ajustes += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    }
    // A port found free may be taken by another process before the server binds it: try another.
    for (int tentativa = 0;; ++tentativa) {
        FPorta = PortaFechada(); // free on the loopback until the server takes it
        try {
            Rodar(Como() + kBinarios + "pg_ctl -D " + FPasta + "/dados -l " + FPasta + "/dados/servidor.log -w -t 60 " +
                      "-o \"-p " + std::to_string(FPorta) + ajustes + "\" start",
                  log);
            break;
        }
        catch (const std::runtime_error&) {
            if (tentativa == 2) {
                throw;
            }
        }
    }
}

TServidorPG::TServidorPG(TJaRodando, std::string pasta, int porta)
    : FPasta(std::move(pasta)), FPorta(porta), FDono(false)
{
}

TServidorPG::~TServidorPG()
{
    if (!FDono || FPasta.empty()) {
        return;
    }
    if (gPidParar != 0 && gPastaParar == FPasta) {
        gPidParar = 0; // stopped here: a signal during the stop must not stop it twice
    }
    std::system((Como() + kBinarios + "pg_ctl -D " + FPasta + "/dados -m immediate -w stop >/dev/null 2>&1").c_str());
    std::system(("rm -rf " + FPasta).c_str());
}

std::string TServidorPG::NovoBanco() const
{
    static std::atomic<int> contador{0};
    std::random_device rd;
    const std::string nome =
        Juntar({"t", std::to_string(getpid()), "_", std::to_string(++contador), "_", std::to_string(rd() % 100000)});
    TkoConexao c(koTipoConexao::kotcPostgreSQL);
    c.HostName = "127.0.0.1";
    c.Port = FPorta;
    c.Database = "postgres";
    c.User = Usuario();
    c.Password = Senha();
    c.Executar("create database " + nome);
    c.Fechar();
    return nome;
}

void TServidorPG::ApontarConfig(const std::string& banco) const
{
    GravarConfig(config::wBancoTipo, "PostgreSQL");
    GravarConfig(config::wBancoHost, "127.0.0.1");
    GravarConfig(config::wBancoPorta, std::to_string(FPorta));
    GravarConfig(config::wBancoNome, banco);
    GravarConfig(config::wBancoUsuario, Usuario());
    GravarConfig(config::wBancoSenha, CifrarCredencial(Senha(), false));
    GravarConfig(config::wBancoModoSSL, "disable");
}

void TServidorPG::Publicar(const std::string& arquivo)
{
    std::ofstream(arquivo) << FPasta << "\n" << FPorta << "\n";
    FDono = false; // the server outlives this process, until PararPublicado
}

void TServidorPG::PararPublicado(const std::string& arquivo)
{
    std::ifstream f(arquivo);
    std::string pasta;
    int porta = 0;
    if (f >> pasta >> porta && pasta.rfind("/tmp/tecoro-pg-", 0) == 0) {
        TServidorPG servidor(TJaRodando{}, pasta, porta);
        servidor.FDono = true;
    }
    std::remove(arquivo.c_str());
}

TServidorPG& TServidorPG::DoTeste()
{
    static std::unique_ptr<TServidorPG> servidor = [] {
        const char* arquivo = std::getenv("TECORO_PG_TESTE");
        if (arquivo != nullptr && *arquivo != '\0') {
            std::ifstream f(arquivo);
            std::string pasta;
            int porta = 0;
            if (f >> pasta >> porta) {
                return std::unique_ptr<TServidorPG>(new TServidorPG(TJaRodando{}, pasta, porta));
            }
        }
        return std::make_unique<TServidorPG>();
    }();
    return *servidor;
}

} // namespace tecoro::teste
