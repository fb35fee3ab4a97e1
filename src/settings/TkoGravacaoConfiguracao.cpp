/*
 * Opens a TkoSQLite store and hands it both edited tables to write.
 */
#include "settings/TkoGravacaoConfiguracao.h"

#include "storage/TkoSQLite.h"

namespace tecoro {

void GravarConfiguracao(TkoTabela& cliEmpresa, TkoTabela& cliMeios)
{
    TkoSQLite banco;
    banco.GravarConfiguracao(cliEmpresa, cliMeios);
}

} // namespace tecoro
