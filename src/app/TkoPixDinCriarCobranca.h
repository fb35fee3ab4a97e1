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
    TkoMoeda Valor;
    const std::string& Comentario() const { return FComentario; }
    // Stores the text folded to plain ASCII: only the PSP receives it so.
    void SetComentario(const std::string& v);

    std::string TxID;       // the charge's txid: ours for a create (made when empty), else the PSP's
    std::string CopiaECola; // payload of a created or found charge
    std::string qrCode;     // text of the QR image of a created or found charge (same as CopiaECola)
    std::string Motivo;     // why the last create or look-up was not dsCriada: the problem record (JSON) or the cause
    int TempoLimiteCriacao = 10000; // milliseconds a create waits for the PSP's answer

    // A new txid of Tecoro's own: 32 upper-case hexadecimal digits (the PIX API takes 26 to 35 letters and digits).
    static std::string NovoTxID();
    // Whether the method's PSP creates a charge on a txid of ours; Banco do Brasil's create carries none and
    // the PSP chooses it.
    static bool AceitaTxIDProprio(const TkoMeioPgto& meio);

    // Creates the charge for Valor and Comentario: on TxID with the idempotent PUT "/cob/{txid}" (a txid is made
    // when TxID is empty), or in the PSP's own form when it takes no txid of ours. dsCriada fills TxID, CopiaECola
    // and qrCode. dsRecusada: the PSP refused (Motivo holds its problem record as JSON). dsIncerta: the request
    // went out but no clear answer came back (Motivo says why); only a look-up can tell. Failures before the
    // request goes out (configuration, certificate, token) throw: then no charge was made.
    TkoDesfecho CriarCobranca();
    // Looks the charge TxID up (GET "/cob/{txid}"): dsCriada fills CopiaECola and qrCode; dsRecusada when the
    // PSP answers that it has no such charge (404); dsIncerta for any other outcome (Motivo says why). Throws only
    // for a missing method or an unknown PSP code.
    TkoDesfecho ProcurarCobranca();
    // The charge's status; E2E and InfoPagador from its first payment. Throws ETecoro on any failure
    // ("Erro ao consultar cobrança" with the problem's title and detail for a refusal).
    TPIXStatusCobranca ConsultarCobranca() override;
    // True when the active charge TxID is now removed at the PSP. Never throws.
    bool CancelarCobranca() override;

    TPixCD& PixCD() { return *FPixCD; }
    // The PSP configured afresh from the payment method, for the operations beyond charges (refunds). Throws
    // for a missing method or an unknown PSP code.
    TPSP& PrepararPSP();

private:
    void ConfigurarPSP();
    // CopiaECola and qrCode from a charge as the PSP answered it.
    void TomarPayload(const TPIXCobGerada& cobranca);
    // Why the last request got no clear answer, or empty when the PSP answered clearly.
    std::string CausaIncerta() const;

    std::unique_ptr<TPixCD> FPixCD;
    std::unique_ptr<TPSP> FPSP;
    std::string FChaveCobranca;
    std::string FComentario;
};

// The monitor's service maker: a TkoPixDinCriarCobranca for the method and txid.
TkoFabricaServico FabricaPixDin();

} // namespace tecoro
