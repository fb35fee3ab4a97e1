// What the charge monitor asks of a charge service about one charge, so the monitor does not depend on how
// the PSP is reached.
#pragma once

#include "pix/TPIXCob.h"

#include <functional>
#include <memory>
#include <string>

namespace tecoro {

class TkoMeioPgto;

// What became of a create, or of a look-up of a charge by its txid.
enum class TkoDesfecho {
    dsCriada,   // the PSP has the charge
    dsRecusada, // the PSP refused it, or (look-up) does not have it
    dsIncerta,  // no clear answer (none at all, a time-out, a 5xx): the charge may or may not exist
};

class TkoServicoCobranca
{
public:
    virtual ~TkoServicoCobranca() = default;
    // The charge's status at the PSP; fills E2E and InfoPagador from its first payment (empty without one).
    // Throws ETecoro with the PSP's or the connection's message on failure.
    virtual TPIXStatusCobranca ConsultarCobranca() = 0;
    // True when the charge is now removed at the PSP. Never throws.
    virtual bool CancelarCobranca() = 0;

    std::string E2E;
    std::string InfoPagador;
    // The receiver of the BR Code built when a PSP's answer carries only the location; may stay empty when
    // only consulting.
    std::string Recebedor_Nome, Recebedor_Cidade;
};

// Makes the service for one charge (txid) of one payment method; the method belongs to the caller and lives
// while the service does. May throw (for example for an unknown PSP code).
using TkoFabricaServico =
    std::function<std::unique_ptr<TkoServicoCobranca>(TkoMeioPgto* meio, const std::string& txid)>;

} // namespace tecoro
