// The states of the customer's screen, worked out from what the cashier's window shows: the charge to pay,
// then for a few seconds how it ended, then the shop's idle face. No toolkit here; times come from the caller.
#pragma once

#include "app/ui/TkoVistaCliente.h"

#include <chrono>

namespace tecoro {

enum class TkoEstadoCliente { ecOcioso, ecPendente, ecPago, ecExpirado, ecCancelado, ecDevolucao };

// How long the end of a charge, or a refund, stays on the customer's screen.
inline constexpr std::chrono::seconds kTempoPago{8};
inline constexpr std::chrono::seconds kTempoEncerrada{6};
inline constexpr std::chrono::seconds kTempoDevolucao{8};

class TkoSequenciaCliente
{
public:
    // What the cashier's window shows now. A pending charge with its QR code is shown at once; the charge the
    // customer was looking at, now paid, expired or cancelled, says so for a while; anything else is the idle
    // face once a message's time is up. True when what the customer sees changed.
    bool Receber(const TkoVistaCliente& vista, TDataHora agora);
    // A refund the bank made, of valor.
    bool Devolucao(TkoMoeda valor, TDataHora agora);
    // Ends a message whose time is up, and a pending charge whose countdown ran out. True on a change.
    bool Passar(TDataHora agora);

    TkoEstadoCliente Estado() const { return FEstado; }
    // The charge shown (pending or how it ended) and the shop's name.
    const TkoVistaCliente& Vista() const { return FVista; }
    TkoMoeda ValorDevolvido() const { return FDevolvido; }

private:
    bool Mudar(TkoEstadoCliente estado, TDataHora ate);

    TkoEstadoCliente FEstado = TkoEstadoCliente::ecOcioso;
    TkoVistaCliente FVista;
    std::string FPendente; // the charge whose QR code the customer has in front of them
    TkoMoeda FDevolvido;
    TDataHora FAte; // when the message ends
};

} // namespace tecoro
