// Copies a Tecoro database from one engine to the other (the local SQLite file to a PostgreSQL server, or back)
// and checks the copy: every table has as many rows on both sides, and the charges' amounts add up to the same.
#pragma once

#include "domain/TkoMoeda.h"

#include <string>
#include <vector>

namespace tecoro {

class TkoConexao;

// What one table holds, counted on one side.
struct TkoContagemTabela
{
    std::string Tabela;
    long long Linhas = 0;
    TkoMoeda Soma; // sum of "valor"; zero for tables without it
    bool operator==(const TkoContagemTabela&) const = default;
};

// Copies every table of Tecoro from origem into destino, whose schema is created (or brought up to date) first
// and whose tables must be empty. historicoOrigem / historicoDestino name the archive on each side when it is a
// file of its own (SQLite); empty on a server, where it is a table. The copy is made in one transaction, counted
// again from destino before it is committed, and committed only when every count and sum matches the origin's:
// otherwise nothing stays in destino and EkoArmazenamento says which table differs. Answers destino's counts.
std::vector<TkoContagemTabela> MoverBanco(TkoConexao& origem, const std::string& historicoOrigem, TkoConexao& destino,
                                          const std::string& historicoDestino);

} // namespace tecoro
