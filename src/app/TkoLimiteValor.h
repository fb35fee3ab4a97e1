// The amount above which a new charge is confirmed by the operator before it is created (a slip of the
// finger at the counter costs the customer, not the shop).
#pragma once

#include "domain/TkoMoeda.h"

#include <string>

namespace tecoro {

// "wLimiteValor" of "config.ini", read now; text that is not an amount reads as the default 5.000,00. Zero
// means no limit.
TkoMoeda LimiteValorCobranca();

// True when valor is within the limit, or when the operator answers "Sim" to "Confirma a cobrança de R$ ...?"
// (the default answer is "Não"). Window thread only.
bool ConfirmarValorCobranca(TkoMoeda valor);

// The largest amount the peer takes for one charge: the demonstration service's R$ 1.000.000.000,00, or the
// PIX API's ten digits of reais (R$ 9.999.999.999,99).
TkoMoeda ValorMaximoCobranca(bool demo);
// Empty when valor can be asked of the peer; otherwise the refusal to show, before any request is made.
std::string RecusaDoValorMaximo(TkoMoeda valor, bool demo);

} // namespace tecoro
