// A virtual X display started by the test itself (Debian package xvfb), on a display number the server picks
// free, stopped when the object goes. POSIX only; for the tests that need real screens instead of offscreen.
#pragma once

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tecoro::teste {

class TXvfb
{
public:
    // argumentos: the server's screens, as in {"-screen", "0", "1280x800x24"}. Display() is empty on failure.
    explicit TXvfb(const std::vector<std::string>& argumentos)
    {
        int canal[2];
        if (pipe(canal) != 0) {
            return;
        }
        FPid = fork();
        if (FPid == 0) {
            // The server goes with the test, even one that aborts.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(canal[0]);
            const int nulo = open("/dev/null", O_WRONLY);
            if (nulo >= 0) {
                dup2(nulo, STDOUT_FILENO);
                dup2(nulo, STDERR_FILENO);
            }
            std::vector<std::string> todos = {"Xvfb", "-displayfd", std::to_string(canal[1]), "-nolisten", "tcp"};
            todos.insert(todos.end(), argumentos.begin(), argumentos.end());
            std::vector<char*> argv;
            for (auto& a : todos) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(canal[1]);
        // The server writes its display number once it accepts connections.
        std::string numero;
        pollfd espera{canal[0], POLLIN, 0};
        char c = 0;
        while (FPid > 0 && poll(&espera, 1, 20000) > 0 && read(canal[0], &c, 1) == 1 && c != '\n') {
            numero += c;
        }
        close(canal[0]);
        if (!numero.empty()) {
            FDisplay = ":" + numero;
        }
    }

    ~TXvfb()
    {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }

    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;

    const std::string& Display() const { return FDisplay; }

private:
    pid_t FPid = -1;
    std::string FDisplay;
};

} // namespace tecoro::teste
