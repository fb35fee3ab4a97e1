// Slows down repeated failed logins from one address: after kFalhasLivres failures within kJanela, the address
// must wait before its next attempt, and every further failure doubles the wait (up to kEsperaMaxima). The
// server thread never sleeps: a waiting address is answered at once with the time left. Thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace tecoro::demo {

class TLimiteTentativas
{
public:
    using Relogio = std::chrono::system_clock;

    static constexpr int kFalhasLivres = 5;
    static constexpr auto kJanela = std::chrono::minutes(15);
    static constexpr auto kEsperaMaxima = std::chrono::minutes(15);
    static constexpr std::size_t kMaxEnderecos = 10000; // memory bound under a spread-out attack

    // Seconds (at least 1) the address must still wait before an attempt is even checked; 0: go ahead.
    long long Espera(const std::string& endereco, Relogio::time_point agora);
    // A wrong login from the address.
    void Falhou(const std::string& endereco, Relogio::time_point agora);
    // A right login: the address starts afresh.
    void Acertou(const std::string& endereco);

private:
    struct TRegistro
    {
        int Falhas = 0;
        Relogio::time_point Inicio;       // first failure of the current window
        Relogio::time_point BloqueadoAte; // no attempt is checked before this
    };
    void Podar(Relogio::time_point agora);

    std::mutex FMutex;
    std::map<std::string, TRegistro> FRegistros;
};

} // namespace tecoro::demo
