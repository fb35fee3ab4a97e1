/*
 * Loads one charge's receipt data and prints it on the roll or in the A4 preview. The roll or A4
 * choice is read from the configuration once, at construction. SetID must run before Imprimir;
 * otherwise Imprimir prints the default, empty data.
 */
#include "printing/ui/TkoComprovante.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoTransacao.h"
#include "printing/ui/TkoCargaDocumentos.h"
#include "printing/ui/TkoImpressaoBobina.h"
#include "storage/TkoConfig.h"
#include "storage/TkoSQLite.h"

namespace tecoro {

TkoComprovante::TkoComprovante() : FImpressao(LerTipoImpressao(LerConfig(config::wImpressao))) {}

void TkoComprovante::SetID(const std::string& id)
{
    TkoSQLite banco;
    FDados = CarregarDadosComprovante(banco, id);
    // Set only after the load succeeds, so a missing transaction leaves the previous ID and data
    // in place.
    FID = id;
}

void TkoComprovante::Imprimir()
{
    if (FImpressao == TkoImpressao::koiBobina) {
        ImprimirNaBobina(LerConfigBobina(true), TextoComprovanteBobina(FDados));
        return;
    }
    RelatorioComprovanteA4(FDados, Logo).Visualizar();
}

void ImprimirComprovante(const std::string& pk, int status, const QImage& logo)
{
    // Only pending, received and contingency rows are printed; any other status is refused before
    // the store is opened.
    if (status != kStatusPendente && status != kStatusRecebido && status != kStatusContingencia) {
        Avisar("Impressão não permitida.", "&OK", "cor=VERMELHO");
        return;
    }
    TkoComprovante comprovante;
    comprovante.Logo = logo;
    comprovante.SetID(pk);
    comprovante.Imprimir();
}

} // namespace tecoro
