// Writes what the settings screen edited: the company and the whole payment-method table, in one database
// transaction, so a failure anywhere leaves the stored company and payment methods exactly as they were.
#pragma once

namespace tecoro {

class TkoTabela;

// Overwrites the first stored company (or adds it) with cliEmpresa's current row; upserts every row of cliMeios
// (secrets scrambled, "configuracao" built from the credential fields when blank) and marks deleted, with the
// current time, every stored method that is not in the table and not yet deleted. Throws EkoArmazenamento with
// the engine's message; nothing is then written. Leaves cliMeios on its first row.
void GravarConfiguracao(TkoTabela& cliEmpresa, TkoTabela& cliMeios);

} // namespace tecoro
