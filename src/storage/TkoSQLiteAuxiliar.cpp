#include "storage/TkoSQLiteAuxiliar.h"

#include "storage/TkoEsquema.h"

namespace tecoro {

std::string ListaDeColunas()
{
    std::string colunas;
    for (const char* c : ColunasTransacoes()) {
        colunas += (colunas.empty() ? "" : ", ") + std::string(c);
    }
    return colunas;
}

void AplicarParametros(TkoQuery& q, const TkoParametrosSQL& parametros)
{
    for (const auto& [nome, valor] : parametros) {
        q.Parametro(nome, valor);
    }
}

} // namespace tecoro
