// The charge service: turns one payment method into a configured PIX client and creates, consults or cancels
// one immediate charge. Made for one operation (or one cancellation) and freed after it; never shared between
// threads. Every operation configures the PSP afresh from the payment method.
#pragma once

#include "app/TkoServicoCobranca.h"
#include "domain/TkoMoeda.h"

#include <memory>
#include <string>

namespace tecoro {

class TPixCD;
class TPSP;
class TkoMeioPgto;

class TkoPixDinCriarCobranca : public TkoServicoCobranca
{
public:
    // Reads the log setting ("logPix.txt" at level 4 when wLog is "SIM") and the PSP settings of "config.ini".
    TkoPixDinCriarCobranca();
    ~TkoPixDinCriarCobranca() override;
    TkoPixDinCriarCobranca(const TkoPixDinCriarCobranca&) = delete;
    TkoPixDinCriarCobranca& operator=(const TkoPixDinCriarCobranca&) = delete;

    TkoMeioPgto* MeioDePagamento = nullptr; // not owned; required by every operation
    std::string Recebedor_Nome, Recebedor_Cidade;
    TkoMoeda Valor;
    const std::string& Comentario() const { return FComentario; }
    // Stores the text folded to plain ASCII: only the PSP receives it so.
    void SetComentario(const std::string& v);

    std::string TxID;       // result of CriarCobranca, input of the other two
    std::string CopiaECola; // payload of a created charge
    std::string qrCode;     // text of the QR image of a created charge (same as CopiaECola)

    // Creates the charge for Valor and Comentario; true fills TxID, CopiaECola and qrCode. A refusal shows the
    // PSP's problem record (JSON) through the notice seam and answers false. Other failures throw.
    bool CriarCobranca();
    // The charge's status; E2E and InfoPagador from its first payment. Throws ETecoro on any failure
    // ("Erro ao consultar cobrança" with the problem's title and detail for a refusal).
    TPIXStatusCobranca ConsultarCobranca() override;
    // True when the active charge TxID is now removed at the PSP. Never throws.
    bool CancelarCobranca() override;

    TPixCD& PixCD() { return *FPixCD; }

private:
    void ConfigurarPSP();

    std::unique_ptr<TPixCD> FPixCD;
    std::unique_ptr<TPSP> FPSP;
    std::string FChaveCobranca;
    std::string FComentario;
};

// The monitor's service maker: a TkoPixDinCriarCobranca for the method and txid.
TkoFabricaServico FabricaPixDin();

} // namespace tecoro
