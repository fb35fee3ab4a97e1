// The charges a storage benchmark measures against: kCobrancas of them, one every kDias * 86400 / kCobrancas
// seconds back from now, inserted in one transaction into the store TECORO_HOME points to.
#pragma once

namespace tecoro::medida {

constexpr int kCobrancas = 20000;
constexpr int kDias = 200;

struct TPreenchimento
{
    // Every status equally likely on every day, so a quarter of all charges (5,000) are pending and in the view.
    // Otherwise realistic: the ten newest are pending, the rest final, mostly received.
    bool Espalhado = false;
    // Random GUID keys, as the program makes them; otherwise "pk0", "pk1", ..., the same on every engine.
    bool ChavesGuid = true;
    // The counter's column filled with this counter's name; otherwise left null, as before charges recorded it.
    bool ComCaixa = false;
};

// Fills the store; the sequence of statuses is the same on every run (fixed seed).
void PreencherCobrancas(const TPreenchimento& p);

} // namespace tecoro::medida
