// A private PostgreSQL server for tests and benchmarks: initdb and pg_ctl of Debian's postgresql package on a
// temporary folder, listening on a free loopback port only (no Unix socket), with a password login. Run as an
// unprivileged user when the caller is root (the server refuses to run as root).
#pragma once

#include <string>

namespace tecoro::teste {

class TServidorPG
{
public:
    // Starts a new server; duravel keeps the server's writes to disk as in production (for measurements),
    // otherwise they stay in memory for speed. Throws std::runtime_error with the server's log on failure.
    explicit TServidorPG(bool duravel = false);
    // Stops the server and removes its folder.
    ~TServidorPG();
    TServidorPG(const TServidorPG&) = delete;
    TServidorPG& operator=(const TServidorPG&) = delete;

    int Porta() const { return FPorta; }
    // The server's main process (from its pid file); 0 when it is not running.
    int Pid() const;
    // Stops this server and removes its folder however the process ends: returning from main or exit (the
    // destructor), an uncaught exception, abort, a crash, or SIGINT, SIGTERM, SIGHUP, SIGQUIT (only SIGKILL
    // escapes). For a process that owns one server for its whole life, as a benchmark does. Call once.
    void PararEmQualquerSaida();
    static const char* Usuario() { return "tecoro"; }
    static const char* Senha() { return "senha-de-teste"; }
    // Creates an empty database with a name of its own and returns the name.
    std::string NovoBanco() const;
    // Points config.ini of the current program folder (TECORO_HOME) at database banco of this server.
    void ApontarConfig(const std::string& banco) const;

    // The server of the test run: the one `tecoro-servidor-pg iniciar` started, named by the file in the
    // environment variable TECORO_PG_TESTE, or else one started for this process and stopped at its end.
    static TServidorPG& DoTeste();

    // For the command that starts one server for a whole test run: writes where it is into arquivo, and reads it.
    void Publicar(const std::string& arquivo);
    static void PararPublicado(const std::string& arquivo);

private:
    struct TJaRodando
    {
    };
    TServidorPG(TJaRodando, std::string pasta, int porta);

    std::string FPasta; // holds "dados", the server's log and the password file
    int FPorta = 0;
    bool FDono = true;
};

} // namespace tecoro::teste
