// What the customer's screen is told of the counter: the shop's name and the charge the cashier's window shows.
// Plain values, copied whenever they change; window thread only.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"

#include <string>

namespace tecoro {

struct TkoVistaCliente
{
    std::string Loja;     // the company's name, trimmed
    std::string PK;       // empty: no charge on screen (a new one being typed, an empty view)
    int Status = 0;       // the charge's status code; 0 without a charge
    bool Vencida = false; // pending, but its countdown has run out
    TkoMoeda Valor;
    std::string Comentario;
    std::string QRCode; // the text the QR code carries
    TDataHora Expiracao;
    bool Homologacao = false; // made in the bank's test environment: the customer is told it is no real payment

    bool operator==(const TkoVistaCliente&) const = default;
};

} // namespace tecoro
