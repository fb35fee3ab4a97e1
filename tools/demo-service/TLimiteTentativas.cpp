#include "TLimiteTentativas.h"

#include <algorithm>

namespace tecoro::demo {

std::string TLimiteTentativas::Chave(const std::string& endereco, const std::string& usuario)
{
    // A line break never appears in an address, so no two pairs share a key.
    return endereco + '\n' + usuario.substr(0, kMaxUsuario);
}

long long TLimiteTentativas::Espera(const std::string& chave, Relogio::time_point agora)
{
    std::lock_guard l(FMutex);
    const auto it = FRegistros.find(chave);
    if (it == FRegistros.end() || agora >= it->second.BloqueadoAte) {
        return 0;
    }
    const auto falta = std::chrono::ceil<std::chrono::seconds>(it->second.BloqueadoAte - agora);
    return std::max<long long>(1, falta.count());
}

void TLimiteTentativas::Falhou(const std::string& chave, Relogio::time_point agora)
{
    std::lock_guard l(FMutex);
    auto it = FRegistros.find(chave);
    if (it == FRegistros.end()) {
        if (FRegistros.size() >= kMaxEnderecos) {
            Podar(agora);
        }
        it = FRegistros.emplace(chave, TRegistro{0, agora, {}}).first;
    }
    TRegistro& r = it->second;
    if (agora - r.Inicio > kJanela && agora >= r.BloqueadoAte) {
        r = TRegistro{0, agora, {}};
    }
    ++r.Falhas;
    if (r.Falhas >= kFalhasLivres) {
        // 1 s after the fifth failure, then 2, 4, 8 s ... up to the maximum.
        const int dobras = std::min(r.Falhas - kFalhasLivres, 20);
        const auto espera = std::min<Relogio::duration>(std::chrono::seconds(1LL << dobras), kEsperaMaxima);
        r.BloqueadoAte = agora + espera;
        // A blocked address keeps its window open while it keeps failing.
        r.Inicio = agora;
    }
}

void TLimiteTentativas::Acertou(const std::string& chave)
{
    std::lock_guard l(FMutex);
    FRegistros.erase(chave);
}

void TLimiteTentativas::Podar(Relogio::time_point agora)
{
    std::erase_if(FRegistros, [&](const auto& par) {
        return agora - par.second.Inicio > kJanela && agora >= par.second.BloqueadoAte;
    });
    if (FRegistros.size() >= kMaxEnderecos) {
        // Still full of live entries: forget the one whose window started first.
        const auto velho = std::min_element(FRegistros.begin(), FRegistros.end(), [](const auto& a, const auto& b) {
            return a.second.Inicio < b.second.Inicio;
        });
        FRegistros.erase(velho);
    }
}

} // namespace tecoro::demo
