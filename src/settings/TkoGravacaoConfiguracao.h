// Writes what the settings screen edited: the company and the whole payment-method table, in one database
// transaction, so a failure anywhere leaves the stored company and payment methods exactly as they were.
#pragma once

#include <string>

namespace tecoro {

class TkoTabela;

// Overwrites the first stored company (or adds it) with cliEmpresa's current row; upserts every row of cliMeios
// (secrets scrambled, "configuracao" built from the credential fields when blank) and marks deleted, with the
// current time, every stored method that is not in the table and not yet deleted. Throws EkoArmazenamento with
// the engine's message; nothing is then written. Leaves cliMeios on its first row.
void GravarConfiguracao(TkoTabela& cliEmpresa, TkoTabela& cliMeios);

// The "configuracao" text of a credential line list with the secret values scrambled for storage; lines with
// an empty value are dropped. Plain values (keys, paths) stay as typed.
std::string CifrarConfiguracao(const std::string& convenio, const std::string& plano);

} // namespace tecoro
