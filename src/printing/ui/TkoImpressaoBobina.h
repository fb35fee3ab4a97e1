// The one way documents print on the paper roll: a printer component set up from the printer settings,
// activated, fed one tagged text, and deactivated whatever happened. Window thread only; blocks until the
// port has taken the bytes.
#pragma once

#include "printing/TPosPrinterTipos.h"

#include <array>
#include <string>
#include <string_view>

namespace tecoro {

// The printer models' names, in the order of TPosPrinterModelo (and of the settings screen's list).
inline constexpr std::array<std::string_view, 14> kNomesModelos = {
    "ppTexto",     "ppEscPosEpson", "ppEscBematech", "ppEscDaruma",   "ppEscVox",    "ppEscDiebold", "ppEscEpsonP2",
    "ppCustomPos", "ppEscPosStar",  "ppEscZJiang",   "ppEscGPrinter", "ppEscDatecs", "ppEscSunmi",   "ppExterno"};

// The model named nome, matched without regard to case; the plain-text model for any other text.
TPosPrinterModelo ModeloPorNome(std::string_view nome);

struct TkoConfigBobina
{
    std::string Modelo; // a printer model's name, any case; empty or unknown: plain text
    std::string Porta;
    int ColunasFonteNormal = 48;
    int LinhasEntreCupons = 0;
};

// The "Impressora" section of "config.ini"; "wLinhasEntreCupons" only when asked (the list keeps 0).
TkoConfigBobina LerConfigBobina(bool comLinhasEntreCupons);

// Failures while choosing the model, setting the port or activating propagate (the printer's and the port's
// exceptions). A failure while the text is printed is shown through the notices in red, with the port's
// message, and not rethrown: the operator must know the slip did not come out. Returns false then.
bool ImprimirNaBobina(const TkoConfigBobina& config, const std::string& texto);

} // namespace tecoro
