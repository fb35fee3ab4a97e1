/*
 * Binds each libpq function the store uses into one process-wide table the first time LibPQ is
 * called. The derived struct fills the base's function pointers in its constructor and records
 * whether every lookup succeeded. LibPQ hands out the base view of that table, or throws when the
 * lookups did not all succeed.
 */
#include "storage/TkoLibPQ.h"

#include "platform/TkoBiblioteca.h"
#include "storage/EkoArmazenamento.h"

namespace tecoro {

namespace {

struct TkoLibPQCarregada : TkoLibPQ
{
    bool Completa = false;

    TkoLibPQCarregada()
    {
        using plataforma::LigarFuncao;
        const auto b = plataforma::TkoBibliotecaSistema::PostgreSQL;
        // The && chain stops at the first LigarFuncao that returns false, leaving later pointers
        // null; Completa is true only when all nineteen functions are bound.
        Completa = LigarFuncao(PQconnectdbParams, b, "PQconnectdbParams") && LigarFuncao(PQstatus, b, "PQstatus") &&
                   LigarFuncao(PQerrorMessage, b, "PQerrorMessage") && LigarFuncao(PQfinish, b, "PQfinish") &&
                   LigarFuncao(PQtransactionStatus, b, "PQtransactionStatus") &&
                   LigarFuncao(PQsetNoticeProcessor, b, "PQsetNoticeProcessor") && LigarFuncao(PQexec, b, "PQexec") &&
                   LigarFuncao(PQexecParams, b, "PQexecParams") && LigarFuncao(PQresultStatus, b, "PQresultStatus") &&
                   LigarFuncao(PQresultErrorMessage, b, "PQresultErrorMessage") && LigarFuncao(PQclear, b, "PQclear") &&
                   LigarFuncao(PQcmdTuples, b, "PQcmdTuples") && LigarFuncao(PQntuples, b, "PQntuples") &&
                   LigarFuncao(PQnfields, b, "PQnfields") && LigarFuncao(PQfname, b, "PQfname") &&
                   LigarFuncao(PQftype, b, "PQftype") && LigarFuncao(PQgetisnull, b, "PQgetisnull") &&
                   LigarFuncao(PQgetvalue, b, "PQgetvalue") && LigarFuncao(PQgetlength, b, "PQgetlength");
    }
};

} // namespace

const TkoLibPQ& LibPQ()
{
    // A function-local static is built once, on the first call, and that initialization is
    // thread-safe; a failed load is never retried, so every later call throws too.
    static const TkoLibPQCarregada biblioteca;
    if (!biblioteca.Completa) {
        throw EkoArmazenamento("Biblioteca do PostgreSQL (libpq.so.5) não encontrada: instale o pacote libpq5.");
    }
    return biblioteca;
}

} // namespace tecoro
