// How far the calling thread's last HTTP transfer got, with or without an answer, for a set-up check that names
// the layer that failed and how long each took. Filled by THttpCliente::Executar; per thread.
#pragma once

#include <string>

namespace tecoro {

struct THttpEtapas
{
    std::string Url; // as requested
    bool Conectou = false, Negociou = false;
    // Milliseconds from the transfer's start to the end of each stage (name resolution, TCP connection, TLS
    // handshake, whole transfer); 0 for a stage not reached or not needed (a reused connection resolves nothing).
    long long Resolucao = 0, Conexao = 0, Negociacao = 0, Total = 0;
};

// The last transfer made on the calling thread.
const THttpEtapas& UltimasEtapas();
// Requests the calling thread has sent so far (every Executar that reached the network library), so a caller
// can tell what one operation cost.
unsigned long long RequisicoesDaThread();

} // namespace tecoro
