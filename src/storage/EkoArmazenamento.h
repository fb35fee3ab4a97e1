// Failures of the store, the settings, seed and log files: a Portuguese message for the operator.
#pragma once

#include "domain/TkoExcecao.h"

namespace tecoro {

class EkoArmazenamento : public ETecoro
{
public:
    explicit EkoArmazenamento(const std::string& mensagem, int codigoSQLite = 0)
        : ETecoro(mensagem), FCodigoSQLite(codigoSQLite)
    {
    }
    // The engine's extended result code when the database refused something; 0 otherwise.
    int CodigoSQLite() const { return FCodigoSQLite; }

private:
    int FCodigoSQLite;
};

} // namespace tecoro
