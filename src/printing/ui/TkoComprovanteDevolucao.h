// The receipt of one refund: which payment it gave back, how much, why, and what the PSP made of it. Printed on
// the paper roll or as an A4 page in the report preview, as "config.ini" says, like the payment receipt.
// Window thread only.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"
#include "printing/ui/TkoRelatorio.h"

#include <QImage>

#include <string>

namespace tecoro {

class TkoSQLite;

struct TkoDadosComprovanteDevolucao
{
    std::string Nome; // the company's
    // The payment refunded.
    TDataHora DataHoraPagamento; // zero when unknown (paid before it was recorded)
    TkoMoeda ValorPagamento;
    std::string Comentario;
    std::string E2E;
    // The refund.
    std::string Id;
    std::string RtrId;
    TkoMoeda Valor;
    std::string Motivo;
    std::string Status; // as the PSP names it (EM_PROCESSAMENTO, DEVOLVIDO, NAO_REALIZADO)
    TDataHora DataHora; // settled, else asked at the PSP, else stored
    std::string MotivoRecusa;
    int Ambiente = 0;     // the refunded charge's environment
    std::string Natureza; // the bank's nature of the return ("MED_FRAUDE", ...); empty or ORIGINAL for a refund
    std::string Contato;  // the shop's, as the receipts end (empty: no line)
};

// "Devolvido", "Em processamento" or "Não realizada" for a refund status; the status itself when unknown.
std::string NomeDoStatusDevolucao(const std::string& status);
// The same, naming a return the bank made on its own nature: "Devolvido (MED)", or "Devolvido (X)" for a nature X
// unknown here.
std::string NomeDoStatusDevolucao(const std::string& status, const std::string& natureza);

// The roll receipt: the filled tagged text, lines separated by "\n".
std::string TextoComprovanteDevolucaoBobina(const TkoDadosComprovanteDevolucao& dados);
// The A4 receipt as a report of the engine (it keeps copies of the texts and pictures it needs).
TkoRelatorio RelatorioComprovanteDevolucaoA4(const TkoDadosComprovanteDevolucao& dados, const QImage& logo);

// The refund whose id is id (bound as a parameter), its payment and the company's name. Throws
// ETecoro("Devolução não encontrada.") when there is no such refund; store errors pass through.
TkoDadosComprovanteDevolucao CarregarDadosComprovanteDevolucao(TkoSQLite& banco, const std::string& id);

// Loads the refund and prints its receipt on the roll or in the A4 preview, as "wImpressao" says. Failures before
// the roll printing starts propagate; a failure while the bytes are sent is shown in red.
void ImprimirComprovanteDevolucao(const std::string& id, const QImage& logo);

} // namespace tecoro
