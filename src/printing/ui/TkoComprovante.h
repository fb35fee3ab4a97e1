// The payment receipt of one charge: a slip to pay while it is pending, a receipt once it is paid. Printed
// on the paper roll or as an A4 page in the report preview, as "config.ini" says. Window thread only.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"
#include "printing/ui/TkoRelatorio.h"

#include <QImage>

#include <string>
#include <vector>

namespace tecoro {

// What the receipt shows, as loaded from the store.
struct TkoDadosComprovante
{
    std::string Nome; // the company's
    TDataHora DataHora;
    TDataHora DataExpiracao;
    TkoMoeda Valor;
    std::string Comentario;
    std::string TxID;
    std::string E2E;
    std::string QrCode;
    int Ambiente = 0;        // the charge's environment: outside production every receipt says it is no real payment
    bool Pago = false;       // received: the receipt of a payment, never a slip to pay
    TDataHora DataPagamento; // when it was paid; zero when unknown
    std::string Contato;     // the shop's site and telephone, as the receipts end (empty: no line)
    std::string Devolucoes;  // of a paid charge: what went back (refunds, the bank's MED returns) or another
                             // amount paid, as the grid's banner says it; empty when nothing
};

// The roll receipt: the filled tagged text, lines separated by "\n".
std::string TextoComprovanteBobina(const TkoDadosComprovante& dados);
// The A4 receipt as a report of the engine (it keeps copies of the texts and pictures it needs).
TkoRelatorio RelatorioComprovanteA4(const TkoDadosComprovante& dados, const QImage& logo);
// Pieces shared by the receipts: a roll template from its lines, an empty A4 report with the receipts' page and
// font, the logo at the top left, a text centred across the page, and the printing date or time at the top right.
std::string JuntarLinhasModelo(const std::vector<std::string>& linhas);
TkoRelatorio RelatorioComprovanteVazio(const QString& titulo);
TkoElementoRel LogotipoComprovante(const QImage& logo);
TkoElementoRel RotuloComprovante(const std::string& texto, double topo, double tamanho, bool negrito = false);
TkoElementoRel RelogioComprovante(TkoTipoElemento tipo, double topo);
// The roll lines and the A4 band of a test charge's mark (nothing in production).
std::vector<std::string> LinhasHomologacaoBobina(int ambiente);
void AcrescentarHomologacaoA4(TkoRelatorio& rel, int ambiente);
// The company's name at the top, between the logo and the clock of a page whose printable area is area.
TkoElementoRel NomeComprovante(const std::string& nome, const QSizeF& area);

enum class TkoImpressao { koiA4, koiBobina };

// "koiBobina" in any case selects the roll; any other text (or none) the A4 page.
TkoImpressao LerTipoImpressao(const std::string& valor);

class TkoComprovante
{
public:
    // Reads "wImpressao" from "config.ini".
    TkoComprovante();

    QImage Logo;
    const std::string& ID() const { return FID; }
    TkoImpressao Impressao() const { return FImpressao; }
    const TkoDadosComprovante& Dados() const { return FDados; }

    // Loads the transaction whose pk is id (bound as a parameter, never pasted into SQL) and the company.
    // Throws ETecoro when there is no such transaction; store errors pass through.
    void SetID(const std::string& id);
    // The roll receipt or the A4 preview. Failures before the roll printing starts (model, port, activation)
    // propagate; a failure while the bytes are sent is shown to the operator in red with the port's message.
    void Imprimir();

private:
    std::string FID;
    TkoImpressao FImpressao = TkoImpressao::koiA4;
    TkoDadosComprovante FDados;
};

// The main window's "&Imprimir" for the row with this pk and status: refuses with "Impressão não permitida."
// unless the status is 1 or 2; otherwise prints the receipt with the window's logo.
void ImprimirComprovante(const std::string& pk, int status, const QImage& logo);

} // namespace tecoro
