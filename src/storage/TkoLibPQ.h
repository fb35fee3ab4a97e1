// libpq's functions the store calls, bound at their first use (platform/TkoBiblioteca.h): a counter on its local
// file never loads the PostgreSQL client library, nor the libraries it pulls in. The members bear the library's
// own names.
#pragma once

#include <libpq-fe.h>

namespace tecoro {

struct TkoLibPQ
{
    decltype(&::PQconnectdbParams) PQconnectdbParams = nullptr;
    decltype(&::PQstatus) PQstatus = nullptr;
    decltype(&::PQerrorMessage) PQerrorMessage = nullptr;
    decltype(&::PQfinish) PQfinish = nullptr;
    decltype(&::PQtransactionStatus) PQtransactionStatus = nullptr;
    decltype(&::PQsetNoticeProcessor) PQsetNoticeProcessor = nullptr;
    decltype(&::PQexec) PQexec = nullptr;
    decltype(&::PQexecParams) PQexecParams = nullptr;
    decltype(&::PQresultStatus) PQresultStatus = nullptr;
    decltype(&::PQresultErrorMessage) PQresultErrorMessage = nullptr;
    decltype(&::PQclear) PQclear = nullptr;
    decltype(&::PQcmdTuples) PQcmdTuples = nullptr;
    decltype(&::PQntuples) PQntuples = nullptr;
    decltype(&::PQnfields) PQnfields = nullptr;
    decltype(&::PQfname) PQfname = nullptr;
    decltype(&::PQftype) PQftype = nullptr;
    decltype(&::PQgetisnull) PQgetisnull = nullptr;
    decltype(&::PQgetvalue) PQgetvalue = nullptr;
    decltype(&::PQgetlength) PQgetlength = nullptr;
};

// The bound library; throws EkoArmazenamento when the system has none usable (package libpq5). Thread-safe.
const TkoLibPQ& LibPQ();

} // namespace tecoro
