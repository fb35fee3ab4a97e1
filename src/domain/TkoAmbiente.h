// The bank environment a payment method talks to, and the mark every charge made outside production carries.
#pragma once

#include <string_view>

namespace tecoro {

// Stored codes (column "ambiente" of methods and charges; a null or unknown code reads as production).
inline constexpr int kAmbienteProducao = 0;
// The bank's test environment (Santander: its pre-production host).
inline constexpr int kAmbienteHomologacao = 1;
// Santander's sandbox host; refused for the other PSPs, which have one test environment only.
inline constexpr int kAmbienteSandbox = 2;

// Shown on every screen, paper and list line of a charge made outside production.
inline constexpr std::string_view kMarcaHomologacao = "HOMOLOGAÇÃO — não é um pagamento real";

// "Produção", "Homologação" or "Homologação (sandbox)"; production for an unknown code.
std::string_view NomeDoAmbiente(int ambiente);
// True for every code but production (an unknown code counts as production: nothing real is hidden).
bool EmHomologacao(int ambiente);
// The mark for a charge made in that environment; empty in production.
std::string_view MarcaDoAmbiente(int ambiente);

} // namespace tecoro
