// What the store's files share: the connection open for one operation, a condition's parameters bound to a query,
// and the charge columns as a select list.
#pragma once

#include "storage/TkoConexao.h"
#include "storage/TkoSQLite.h"

#include <span>
#include <string>

namespace tecoro {

// Opens the store's connection for one operation and closes it at the end, also on failure.
class TAbertura
{
public:
    explicit TAbertura(TkoConexao& conexao) : FConexao(conexao) { FConexao.Abrir(); }
    ~TAbertura()
    {
        if (!FConexao.Mantida()) {
            FConexao.Fechar();
        }
    }
    TAbertura(const TAbertura&) = delete;
    TAbertura& operator=(const TAbertura&) = delete;

private:
    TkoConexao& FConexao;
};

void AplicarParametros(TkoQuery& q, const TkoParametrosSQL& parametros);

// The charge columns as a select list.
std::string ListaDeColunas();
// Those columns as a select list.
std::string ListaDeColunas(std::span<const char* const> colunas);

} // namespace tecoro
