// The charge service: turns one payment method into a configured PIX client and creates, consults, lists or
// cancels immediate charges. Never shared between threads. An object may be kept for many operations of its method
// (a warm client): its PSP object, with its token and its open connection, is kept while the method and the PSP
// settings stay the same, and made anew as soon as either changed.
#pragma once

#include "app/TkoServicoCobranca.h"
#include "domain/TkoMoeda.h"
#include "pix/TPSP.h"
#include "pix/TPixCD.h"

#include <memory>
#include <string>

namespace tecoro {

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

    // TxID (in the base): ours for a create (made when empty), else the PSP's.
    std::string CopiaECola; // payload of a created or found charge
    std::string qrCode;     // text of the QR image of a created or found charge (same as CopiaECola)
    // Motivo (in the base): why the last create, look-up or listing failed: the problem record (JSON) or the cause.
    int TempoLimiteCriacao = 10000; // milliseconds a create waits for the PSP's answer
    // The last create or look-up found the charge made at the PSP, but its answer could not form a BR Code: the
    // charge was cancelled there (Motivo says whether that worked) and dsRecusada answered.
    bool SemBRCode = false;

    // A new txid of Tecoro's own: 32 upper-case hexadecimal digits (the PIX API takes 26 to 35 letters and digits).
    static std::string NovoTxID();
    // Whether the method's PSP creates a charge on a txid of ours; Banco do Brasil's create carries none and
    // the PSP chooses it.
    static bool AceitaTxIDProprio(const TkoMeioPgto& meio);

    // Creates the charge for Valor and Comentario: on TxID with the idempotent PUT "/cob/{txid}" (a txid is made
    // when TxID is empty), or in the PSP's own form when it takes no txid of ours. dsCriada fills TxID, CopiaECola
    // and qrCode. dsRecusada: the PSP refused (Motivo holds its problem record as JSON), or made a charge from
    // which no BR Code can be formed (SemBRCode). dsIncerta: the request went out but no clear answer came back
    // (Motivo says why); only a look-up can tell. A token refused (401) in answer to the create is followed by a
    // look-up on a new token, and the create is sent again only when the PSP does not have the charge; where the
    // PSP chooses the txid, a 401 is dsIncerta. Failures before the request goes out (configuration,
    // certificate, token) throw: then no charge was made.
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
    // Every page of the PSP's listing of the period. Never throws.
    TkoListagem ListarCobrancas(TDataHora inicio, TDataHora fim, std::vector<TkoCobrancaListada>& cobrancas) override;
    // Every page of GET "/pix" for the period. Never throws.
    TkoListagem ListarPix(TDataHora inicio, TDataHora fim, std::vector<TkoPixBanco>& pix) override;

    // Empties the inputs and outputs of the last operation and reads the settings again ("config.ini"), so a kept
    // object starts its next operation as a new one would; the PSP object stays while nothing it depends on changed.
    void Reiniciar() override;

    // How the last request failed to get an answer; ftNenhuma when it got one or none was made.
    TFalhaTransporte UltimaFalha() const { return FPSP ? FPSP->Http().Falha : TFalhaTransporte::ftNenhuma; }

    TPixCD& PixCD() { return *FPixCD; }
    // The PSP configured afresh from the payment method, for the operations beyond charges (refunds). Throws
    // for a missing method or an unknown PSP code.
    TPSP& PrepararPSP();

private:
    // Runs the request; when a kept token is refused (401, so nothing was done), runs it once more, which fetches
    // a new token first: a PSP may revoke a token before its time.
    template <typename F> bool ComNovoToken(F requisicao)
    {
        if (requisicao()) {
            return true;
        }
        return FPSP->Http().Status == 401 && !FPSP->TokenNovo() && requisicao();
    }
    void LerConfiguracao();
    void ConfigurarPSP();
    // The PSP set up and its token checked before a listing; false (Motivo and EsperaPedida set) when that fails.
    bool PrepararListagem();
    // CopiaECola and qrCode from a charge as the PSP answered it.
    void TomarPayload(const TPIXCobGerada& cobranca);
    // dsCriada with the payload of the charge the PSP holds; when no BR Code can be formed from it, the charge is
    // cancelled at the PSP and dsRecusada answered (SemBRCode).
    TkoDesfecho TomarCriada(const TPIXCobGerada& cobranca);
    // Why the last request got no clear answer, or empty when the PSP answered clearly.
    std::string CausaIncerta() const;

    std::unique_ptr<TPixCD> FPixCD;
    std::unique_ptr<TPSP> FPSP;
    std::unique_ptr<TkoMeioPgto> FMeioAplicado; // the method and settings FPSP was made from
    TPixConfiguracao FConfiguracaoAplicada;
    std::string FChaveCobranca;
    std::string FComentario;
};

// The client environment of a method's environment code (domain/TkoAmbiente.h) for its PSP code: production
// for production and unknown codes; Santander's homologation is its pre-production, its sandbox the test one.
TPixCDAmbiente AmbienteDoPix(int ambiente, const std::string& convenio);

// The monitor's service maker: a TkoPixDinCriarCobranca for the method and txid.
TkoFabricaServico FabricaPixDin();

// The calling thread's warm service for the method (one per method code and thread, kept until the thread ends),
// reset with Reiniciar and pointed at meio, which must outlive the operation. The reference is good until the
// next call on this thread.
TkoPixDinCriarCobranca& ServicoDoMeio(TkoMeioPgto& meio);
// Drops the calling thread's warm services (their tokens and connections): the next operation starts cold.
void DescartarServicos();

} // namespace tecoro
