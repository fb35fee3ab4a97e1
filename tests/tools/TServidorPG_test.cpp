/*
 * Checks that a PostgreSQL server started by TServidorPG stops, whichever way the process that
 * started it ends. For each exit path a forked child starts the server and calls
 * PararEmQualquerSaida. The child sends the server's pid through a pipe and then leaves by that
 * path. The parent then polls /proc for up to 10 s to see the server gone.
 */
#include "support/TServidorPG.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tecoro {
namespace {

// Alive and not a zombie left for a reaper that never comes.
bool Vivo(int pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string campo, nome, estado;
    // The third field of /proc/<pid>/stat is the state letter. A missing file means the process is
    // gone, and "Z" means it has exited but was not reaped; both count as not alive.
    return f >> campo >> nome >> estado && estado != "Z";
}

TEST(TServidorPGSaida, OServidorParaPorQualquerSaidaDoProcesso)
{
    const struct
    {
        const char* Nome;
        void (*Sair)();
    } casos[] = {
        {"retorno normal", [] { std::exit(0); }},
        // Out of the test's reach, as in a benchmark: nothing catches it.
        {"exceção não tratada",
         [] { std::thread([] { throw std::runtime_error("falha no meio da medida"); }).join(); }},
        {"abort", [] { std::abort(); }},
        {"SIGTERM", [] { ::raise(SIGTERM); }},
        {"SIGINT (Ctrl+C)", [] { ::raise(SIGINT); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        int tubo[2];
        ASSERT_EQ(::pipe(tubo), 0);
        const pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            ::close(tubo[0]);
            // The server and its pointer are static locals, so they outlive this block and are
            // still in place when the exit path runs.
            static teste::TServidorPG* servidor = nullptr;
            try {
                static teste::TServidorPG s(true);
                servidor = &s;
            }
            catch (...) {
                ::_exit(3);
            }
            servidor->PararEmQualquerSaida();
            const std::string saida = std::to_string(servidor->Pid()) + "\n";
            if (::write(tubo[1], saida.data(), saida.size()) < 0) {
                ::_exit(4);
            }
            ::close(tubo[1]);
            c.Sair();
            ::_exit(0);
        }
        ::close(tubo[1]);
        std::string lido;
        char buf[64];
        for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) > 0;) {
            lido.append(buf, static_cast<std::size_t>(n));
        }
        ::close(tubo[0]);
        int estado = 0;
        ::waitpid(filho, &estado, 0);
        // An empty pipe means the child left through _exit(3) or _exit(4) before writing a pid.
        ASSERT_FALSE(lido.empty()) << "o servidor não iniciou";
        const int pid = std::stoi(lido);
        ASSERT_GT(pid, 0);
        bool parou = false;
        // The loop polls 100 times at 100 ms, 10 s in all; it stops early as soon as Vivo reports
        // the server gone.
        for (int i = 0; i < 100 && !(parou = !Vivo(pid)); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(parou) << "o servidor " << pid << " continua rodando";
        if (!parou) {
            ::kill(pid, SIGQUIT);
        }
    }
}

} // namespace
} // namespace tecoro
