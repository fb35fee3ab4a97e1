// The payment method held by the settings screen's methods table, before it is saved.
#pragma once

namespace tecoro {

class TkoMeioPgto;
class TkoTabela;

// The method of the table's current row (credential fields as the screen holds them), as the store would load it
// once saved.
void MeioDaLinha(const TkoTabela& cliMeios, TkoMeioPgto& meio);

} // namespace tecoro
