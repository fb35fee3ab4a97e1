/*
 * Builds comma-separated column lists for selects and copies a condition's named parameters onto a
 * query, one Parametro call each.
 */
#include "storage/TkoSQLiteAuxiliar.h"

#include "storage/TkoEsquema.h"

namespace tecoro {

std::string ListaDeColunas()
{
    return ListaDeColunas(ColunasTransacoes());
}

std::string ListaDeColunas(std::span<const char* const> colunas)
{
    std::string lista;
    for (const char* c : colunas) {
        // Separators only between names: {"a", "b"} gives "a, b".
        lista += (lista.empty() ? "" : ", ") + std::string(c);
    }
    return lista;
}

void AplicarParametros(TkoQuery& q, const TkoParametrosSQL& parametros)
{
    for (const auto& [nome, valor] : parametros) {
        q.Parametro(nome, valor);
    }
}

} // namespace tecoro
