// Selects for the form toolkit, kept apart from the in-memory table so that the two kinds of field and value
// never meet in one file. Values come back as text; typed text always travels as a bound parameter.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tecoro {

class TkoConexao;

// Named parameters (without the colon) and their text values.
using TParametrosSql = std::vector<std::pair<std::string, std::string>>;

struct TResultadoSelect
{
    std::vector<std::string> Colunas;
    std::vector<std::vector<std::string>> Linhas; // NULL reads as ""
    // Index of a column without regard to case; -1 when there is none.
    int Coluna(const std::string& nome) const;
};

// Opens the connection when needed and runs the select; throws the store's exception on failure.
TResultadoSelect ExecutarSelect(TkoConexao& conexao, const std::string& sql, const TParametrosSql& parametros = {});

// The value of coluna in the first row, or padrao when there is no row or the value is empty.
std::string ConsultarValor(const std::string& sql, const std::string& coluna, const std::string& padrao,
                           TkoConexao& conexao, const TParametrosSql& parametros = {});
// Several columns separated by ";": padrao with element i replaced by column i's value where it is not empty.
std::vector<std::string> ConsultarValor(const std::string& sql, const std::string& colunas,
                                        std::vector<std::string> padrao, TkoConexao& conexao,
                                        const TParametrosSql& parametros = {});

} // namespace tecoro
