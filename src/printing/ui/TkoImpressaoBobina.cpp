/*
 * Sets up the paper-roll printer. Model names map by their position to TPosPrinterModelo, and the
 * settings come from the configuration. ImprimirNaBobina runs one activate, print and deactivate
 * cycle per call and turns a print failure into a red notice.
 */
#include "printing/ui/TkoImpressaoBobina.h"

#include "domain/TkoAvisos.h"
#include "domain/TkoUtil.h"
#include "printing/TPosPrinter.h"
#include "storage/TkoConfig.h"

#include <exception>

namespace tecoro {

// ModeloPorNome casts an index in kNomesModelos to the enum, so adding a model without adding its
// name stops the build here.
static_assert(kNomesModelos.size() == static_cast<std::size_t>(TPosPrinterModelo::ppExterno) + 1,
              "one name per printer model");

TPosPrinterModelo ModeloPorNome(std::string_view nome)
{
    for (std::size_t i = 0; i < kNomesModelos.size(); ++i) {
        if (IgualSemCaixa(nome, kNomesModelos[i])) {
            return static_cast<TPosPrinterModelo>(i);
        }
    }
    return TPosPrinterModelo::ppTexto;
}

TkoConfigBobina LerConfigBobina(bool comLinhasEntreCupons)
{
    TkoConfigBobina c;
    c.Modelo = LerConfig(config::wModelo);
    c.Porta = LerConfig(config::wPorta);
    c.ColunasFonteNormal = LerConfigInteiro(config::wColunasFonteNormal);
    // When not asked for, the setting is not read at all and 0 is used.
    c.LinhasEntreCupons = comLinhasEntreCupons ? LerConfigInteiro(config::wLinhasEntreCupons) : 0;
    return c;
}

bool ImprimirNaBobina(const TkoConfigBobina& config, const std::string& texto)
{
    TPosPrinter impressora;
    impressora.ConfigQRCode.SetTipo(2);
    impressora.ConfigQRCode.SetLarguraModulo(8);
    impressora.SetModelo(ModeloPorNome(config.Modelo));
    impressora.SetPorta(config.Porta);
    impressora.ColunasFonteNormal = config.ColunasFonteNormal;
    impressora.LinhasEntreCupons = config.LinhasEntreCupons;
    impressora.CortaPapel = true;
    // Ativar runs before the guard exists, so if it throws, Desativar is never called.
    impressora.Ativar();
    // The port is closed whatever happens next.
    struct TDesativar
    {
        TPosPrinter& Impressora;
        ~TDesativar()
        {
            try {
                Impressora.Desativar();
            }
            catch (const std::exception&) {
                // Closing a port that already failed may fail again; the first failure is what counts.
            }
        }
    } desativar{impressora};
    impressora.SetBufferTexto(texto);
    try {
        impressora.Imprimir();
    }
    catch (const std::exception& e) {
        // The notice appears before the guard's destructor closes the port, and the caller gets
        // false instead of an exception.
        Avisar(e.what(), "&OK", "cor=VERMELHO");
        return false;
    }
    return true;
}

} // namespace tecoro
