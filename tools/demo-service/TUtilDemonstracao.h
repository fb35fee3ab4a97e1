// Pieces the demonstration service's routes share: one SQLite statement, the plain and JSON answers, and the
// amount and time texts as the PIX API writes them.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace tecoro::demo {

// One statement, finalised on every path. Failures throw std::runtime_error with SQLite's message.
class TSql
{
public:
    TSql(sqlite3* db, const char* sql) : FDb(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &F, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("SQL: ") + sqlite3_errmsg(db));
        }
    }
    ~TSql() { sqlite3_finalize(F); }
    TSql(const TSql&) = delete;
    TSql& operator=(const TSql&) = delete;
    TSql& Texto(int i, const std::string& v)
    {
        sqlite3_bind_text(F, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TSql& Inteiro(int i, long long v)
    {
        sqlite3_bind_int64(F, i, v);
        return *this;
    }
    bool Linha()
    {
        const int r = sqlite3_step(F);
        if (r != SQLITE_ROW && r != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(FDb));
        }
        return r == SQLITE_ROW;
    }
    std::string Coluna(int i) const
    {
        const auto* p = sqlite3_column_text(F, i);
        return p ? reinterpret_cast<const char*>(p) : "";
    }
    long long Numero(int i) const { return sqlite3_column_int64(F, i); }
    bool Nula(int i) const { return sqlite3_column_type(F, i) == SQLITE_NULL; }

private:
    sqlite3* FDb;
    sqlite3_stmt* F = nullptr;
};

// A plain-text answer (UTF-8).
void Texto(httplib::Response& res, int status, const std::string& mensagem);
// A JSON answer (UTF-8; invalid bytes replaced, never thrown on).
void Responder(httplib::Response& res, int status, const nlohmann::ordered_json& j);
// Cents as the PIX API writes an amount: "12.34".
std::string Reais(long long centavos);
// "2026-12-13 10:00:00" (the service's local time) as the PIX API writes a time: "2026-12-13T10:00:00".
std::string Horario(std::string local);

} // namespace tecoro::demo
