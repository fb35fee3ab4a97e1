// The PostgreSQL side of TkoConexao, through libpq's C API.
#include "storage/EkoArmazenamento.h"
#include "storage/TkoConexao.h"
#include "storage/TkoLibPQ.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tecoro {

namespace {

// Store objects are made per operation; a new server connection per operation would cost a process start on
// the server each time, so connections a thread closes wait here for the next operation of any thread.
class TReserva
{
public:
    ~TReserva()
    {
        for (auto& [chave, conexao] : FLivres) {
            LibPQ().PQfinish(conexao);
        }
    }
    PGconn* Tomar(const std::string& chave)
    {
        const std::lock_guard l(FMutex);
        // The search runs from the newest entry, so the most recently returned connection is
        // reused first. std::next(it).base() is the forward iterator to the same element.
        for (auto it = FLivres.rbegin(); it != FLivres.rend(); ++it) {
            if (it->first == chave) {
                PGconn* c = it->second;
                FLivres.erase(std::next(it).base());
                return c;
            }
        }
        return nullptr;
    }
    void Devolver(std::string chave, PGconn* conexao)
    {
        const std::lock_guard l(FMutex);
        FLivres.emplace_back(std::move(chave), conexao);
        // At most kMaximo (8) connections stay parked. Returning a ninth finishes the oldest,
        // which is the first in the vector.
        if (FLivres.size() > kMaximo) {
            LibPQ().PQfinish(FLivres.front().second);
            FLivres.erase(FLivres.begin());
        }
    }

private:
    static constexpr std::size_t kMaximo = 8;
    std::mutex FMutex;
    std::vector<std::pair<std::string, PGconn*>> FLivres;
};

TReserva& Reserva()
{
    static TReserva reserva;
    return reserva;
}

std::string Chave(const TkoConexao& c)
{
    // The key holds every connection setting separated by newlines, so a parked connection is
    // reused only with an identical host, port, database, user, password and SSL mode.
    return c.HostName + '\n' + std::to_string(c.Port) + '\n' + c.Database + '\n' + c.User + '\n' + c.Password + '\n' +
           c.ModoSSL;
}

} // namespace

void TkoConexao::AbrirPG()
{
    const std::string chave = Chave(*this);
    if (PGconn* livre = Reserva().Tomar(chave)) {
        // A parked connection may have broken or been left inside a transaction. Only a sound,
        // idle one is reused; any other is finished and a new one is made.
        if (LibPQ().PQstatus(livre) == CONNECTION_OK && LibPQ().PQtransactionStatus(livre) == PQTRANS_IDLE) {
            FPG = livre;
            return;
        }
        LibPQ().PQfinish(livre);
    }
    const std::string porta = std::to_string(Port);
    // PostgreSQL reads lock_timeout in milliseconds, so 5000 becomes "-c lock_timeout=5000", the
    // same wait as SQLite's busy handler.
    const std::string opcoes = "-c lock_timeout=" + std::to_string(kEsperaPorTravaMs);
    std::vector<const char*> nomes = {
        "host",           "port", "dbname", "user", "password", "connect_timeout", "options", "application_name",
        "client_encoding"};
    std::vector<const char*> valores = {HostName.c_str(), porta.c_str(),    Database.c_str(),
                                        User.c_str(),     Password.c_str(), "5",
                                        opcoes.c_str(),   "tecoro",         "UTF8"};
    if (!ModoSSL.empty()) {
        nomes.push_back("sslmode");
        valores.push_back(ModoSSL.c_str());
    }
    // libpq reads both arrays up to a null key, so the terminators go last, after the optional
    // sslmode.
    nomes.push_back(nullptr);
    valores.push_back(nullptr);
    // expand_dbname 0 keeps Database a plain database name rather than a connection string.
    PGconn* conexao = LibPQ().PQconnectdbParams(nomes.data(), valores.data(), 0);
    if (LibPQ().PQstatus(conexao) != CONNECTION_OK) {
        // A null connection means libpq could not allocate one. Trailing newlines and spaces are
        // trimmed so the message fits inside the thrown sentence.
        std::string mensagem = conexao != nullptr ? LibPQ().PQerrorMessage(conexao) : "sem memória";
        while (!mensagem.empty() && (mensagem.back() == '\n' || mensagem.back() == ' ')) {
            mensagem.pop_back();
        }
        LibPQ().PQfinish(conexao);
        throw EkoArmazenamento("Não foi possível conectar ao banco de dados \"" + Database + "\" em " + HostName + ":" +
                               porta + ": " + mensagem);
    }
    // The server's notices ("already exists, skipping") are no failures and are nobody's business on stderr.
    LibPQ().PQsetNoticeProcessor(
        conexao, [](void*, const char*) {}, nullptr);
    FPG = conexao;
}

void TkoConexao::FecharPG() noexcept
{
    if (FPG == nullptr) {
        return;
    }
    // FPG is cleared first, so Aberta is false on every path that follows.
    PGconn* conexao = std::exchange(FPG, nullptr);
    // Only a sound connection outside any transaction may serve another operation.
    if (LibPQ().PQstatus(conexao) == CONNECTION_OK && LibPQ().PQtransactionStatus(conexao) == PQTRANS_IDLE) {
        try {
            // If Devolver throws, the connection is finished below instead of being lost.
            Reserva().Devolver(Chave(*this), conexao);
            return;
        }
        catch (...) {
        }
    }
    LibPQ().PQfinish(conexao);
}

void TkoConexao::ExecutarPG(const std::string& sql)
{
    PGresult* r = LibPQ().PQexec(FPG, sql.c_str());
    const ExecStatusType estado = LibPQ().PQresultStatus(r);
    if (estado != PGRES_COMMAND_OK && estado != PGRES_TUPLES_OK) {
        // The message comes from the connection, and its trailing newlines are trimmed. The result
        // is cleared on both the failure and the success path.
        std::string mensagem = LibPQ().PQerrorMessage(FPG);
        LibPQ().PQclear(r);
        while (!mensagem.empty() && mensagem.back() == '\n') {
            mensagem.pop_back();
        }
        throw EkoArmazenamento(mensagem);
    }
    LibPQ().PQclear(r);
}

} // namespace tecoro
