// The tables of the database and the numbered steps that bring an older database up to date. Statements are
// written once, in the types of the local file; TkoDialeto turns them into the server's.
#pragma once

#include <string>
#include <vector>

namespace tecoro {

class TkoConexao;

struct TTabelaSQL
{
    const char* Nome;
    const char* Criar;
    // The columns every database of Tecoro has had since the table first existed; checked before the steps run.
    std::vector<const char*> Colunas;
};

// The tables every database has (created when missing, their columns checked), as they were first made.
const std::vector<TTabelaSQL>& Esquema();
const TTabelaSQL& TabelaTransacoes();
// Every column of "transacoes" once all steps have run (the archive keeps the same ones).
const std::vector<const char*>& ColunasTransacoes();

// The schema version this build writes.
int VersaoDoEsquema();
// Version recorded in the database; 1 for a database made before versions were recorded; 0 without the table
// "versao_esquema" and without "transacoes" (nothing of Tecoro yet).
int LerVersaoDoEsquema(TkoConexao& conexao);
// Creates the missing tables and runs every step above the recorded version, in one transaction (on a server,
// one counter at a time), then records the version. Does not write when the database is already up to date.
void AtualizarEsquema(TkoConexao& conexao);

} // namespace tecoro
