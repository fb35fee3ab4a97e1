// A refund of a received PIX and what the PSP made of it, and the summary of a received charge's refunds that the
// window, the receipts and the lists show.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"

#include <string>
#include <string_view>
#include <vector>

namespace tecoro {

// Status of a refund as the PSP names it. A refund is stored as in processing before its request goes out.
inline constexpr std::string_view kDevolucaoEmProcessamento = "EM_PROCESSAMENTO";
inline constexpr std::string_view kDevolucaoDevolvida = "DEVOLVIDO";
inline constexpr std::string_view kDevolucaoNaoRealizada = "NAO_REALIZADO";

// Plain record of one row of the refunds table.
class TkoDevolucao
{
public:
    std::string Id;          // the refund id, 1 to 35 letters and digits, chosen here before the request
    std::string PKTransacao; // the received transaction's key
    std::string E2E;         // the end-to-end id of the payment refunded
    TkoMoeda Valor;
    std::string Motivo; // the operator's reason, sent as "descricao"
    std::string Status{kDevolucaoEmProcessamento};
    std::string RtrId;
    TDataHora Criacao;     // local time the refund was stored
    TDataHora Solicitacao; // the PSP's "horario.solicitacao"; zero until it answered
    TDataHora Liquidacao;  // the PSP's "horario.liquidacao"; zero until settled
    // True once the PSP has answered for this id (PUT or GET): an unconfirmed refund may never have reached it.
    bool Confirmada = false;
    std::string MotivoRecusa; // the PSP's "motivo" or problem detail when not made
    // The bank's "natureza" as it wrote it ("ORIGINAL", "MED_FRAUDE", or a nature unknown here); empty when not told.
    std::string Natureza;
};

// True for the natures of the Central Bank's return mechanism (MED_OPERACIONAL, MED_FRAUDE, MED_PIX_AUTOMATICO, or
// any later "MED_" one).
bool NaturezaMED(std::string_view natureza);
// True for a return the merchant makes himself: "ORIGINAL", "RETIRADA" or none told.
bool NaturezaComum(std::string_view natureza);

// What the refunds of one received charge amount to, worst news first: any refund in processing, then fully
// refunded, partly refunded, and only refusals.
enum class TkoSituacaoDevolucao {
    sdNenhuma,
    sdEmProcessamento,
    sdParcial,
    sdDevolvido,
    sdNaoRealizada,
    sdDevolvidoBanco, // the bank sent money back on its own nature (MED or one unknown here), all or part
    sdValorDiferente, // no refund, but the payment's amount is not the charge's
};

struct TkoResumoDevolucoes
{
    TkoMoeda Devolvido;       // settled (DEVOLVIDO)
    TkoMoeda EmProcessamento; // asked for and not yet final
    TkoMoeda Restante;        // what may still be refunded: the amount less both of the above, never below 0
    TkoSituacaoDevolucao Situacao = TkoSituacaoDevolucao::sdNenhuma;
    // sdDevolvidoBanco: "MED", or the unknown nature's text.
    std::string Natureza;
    // What the charge asked for and what was paid, when the bank said and they differ; both zero otherwise.
    TkoMoeda Cobrado, Pago;
};

// Sums the refunds of a charge received for valorRecebido; refunds of other charges must not be passed.
TkoResumoDevolucoes ResumirDevolucoes(TkoMoeda valorRecebido, const std::vector<TkoDevolucao>& devolucoes);
// The same for a charge of valorCobrado whose payment came to valorPago (zero: not known, taken as the charge's):
// what remains is reckoned on what was paid, and a payment of another amount shows as sdValorDiferente when no
// refund tells more.
TkoResumoDevolucoes ResumirRecebimento(TkoMoeda valorCobrado, TkoMoeda valorPago,
                                       const std::vector<TkoDevolucao>& devolucoes);

// "Devolução em processamento", "Devolvido parcialmente", "Devolvido", "Devolução não realizada", "Devolvido (MED)",
// "Pago com valor diferente"; empty for none.
std::string_view NomeDaSituacao(TkoSituacaoDevolucao situacao);
// The situation's name as shown: an unknown nature the bank sent money back under is named ("Devolvido (X)").
std::string TextoDaSituacao(const TkoResumoDevolucoes& resumo);
// The banner's text: the name and the amount concerned ("Devolvido (MED): R$ 10,00", "Pago com valor diferente:
// cobrado R$ 12,34, pago R$ 0,01"); empty for none.
std::string TextoDoResumo(const TkoResumoDevolucoes& resumo);

} // namespace tecoro
