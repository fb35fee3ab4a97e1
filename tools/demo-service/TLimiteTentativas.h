// Slows down repeated failed logins of one user from one address: after kFalhasLivres failures within kJanela,
// that pair must wait before its next attempt, and every further failure doubles the wait (up to kEsperaMaxima).
// Other users behind the same address (a shop's counters behind one router) are not held up by it. The server
// thread never sleeps: a waiting pair is answered at once with the time left. Thread-safe.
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
    static constexpr std::size_t kMaxUsuario = 254;     // longest user name kept; longer ones are cut

    // The record's key of a user at an address; the user as typed, cut to kMaxUsuario bytes.
    static std::string Chave(const std::string& endereco, const std::string& usuario);

    // Seconds (at least 1) the pair must still wait before an attempt is even checked; 0: go ahead.
    long long Espera(const std::string& chave, Relogio::time_point agora);
    // A wrong login of the pair.
    void Falhou(const std::string& chave, Relogio::time_point agora);
    // A right login: the pair starts afresh.
    void Acertou(const std::string& chave);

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
