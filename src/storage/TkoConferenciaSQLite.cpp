#include "storage/TkoConferenciaSQLite.h"

#include "domain/TkoUtil.h"
#include "platform/TkoPlataforma.h"
#include "storage/EkoArmazenamento.h"
#include "storage/TkoConexao.h"
#include "storage/TkoQuery.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <vector>

namespace tecoro {

namespace {

std::uint32_t Grande32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// A read transaction for the scope: while it holds the file, no writer is half-way through a commit, so the
// header and the length agree unless the file itself is damaged. Ends without writing anything.
class TLeitura
{
public:
    explicit TLeitura(TkoConexao& conexao) : FConexao(conexao)
    {
        FConexao.Executar("begin");
        // The first read takes the shared lock (and rolls back a transaction an earlier crash left open).
        TkoQuery q(FConexao, "select count(*) from sqlite_master");
        q.Abrir();
    }
    ~TLeitura()
    {
        try {
            FConexao.Executar("rollback");
        }
        catch (...) {
            // Nothing was written: a failed end leaves nothing behind.
        }
    }
    TLeitura(const TLeitura&) = delete;
    TLeitura& operator=(const TLeitura&) = delete;

private:
    TkoConexao& FConexao;
};

// Throws when the open schema holds tables other than an archive's, or an archive table without its columns.
void ConferirDonoDoHistorico(TkoConexao& conexao, const std::string& esquema)
{
    TkoQuery tabelas(conexao, "select name from " + esquema + ".sqlite_master where type = 'table'");
    tabelas.Abrir();
    bool temTransacoes = false;
    for (; !tabelas.Eof(); tabelas.Proximo()) {
        const std::string nome = tabelas.Campo(0).AsString();
        if (!IgualSemCaixa(nome, "transacoes")) {
            throw EkoArmazenamento("o arquivo é de outro programa: tem a tabela \"" + nome +
                                       "\", que um histórico do Tecoro não tem",
                                   SQLITE_NOTADB);
        }
        temTransacoes = true;
    }
    if (!temTransacoes) {
        return; // a new archive: its table is created next
    }
    TkoQuery colunas(conexao, "select name from pragma_table_info('transacoes', :esquema)");
    colunas.Parametro("esquema", esquema).Abrir();
    std::vector<std::string> existentes;
    for (; !colunas.Eof(); colunas.Proximo()) {
        existentes.push_back(colunas.Campo(0).AsString());
    }
    // Archives made by older versions lack the columns added since; these every charge table has had.
    for (const char* coluna : {"pk", "codmeio", "datahora", "valor", "status"}) {
        bool achou = false;
        for (const auto& e : existentes) {
            achou = achou || IgualSemCaixa(e, coluna);
        }
        if (!achou) {
            throw EkoArmazenamento(std::string("o arquivo é de outro programa: a tabela \"transacoes\" não tem a "
                                               "coluna \"") +
                                       coluna + "\"",
                                   SQLITE_NOTADB);
        }
    }
}

} // namespace

void ConferirTamanhoDoArquivo(const std::string& arquivo)
{
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) {
        return;
    }
    unsigned char cabecalho[100] = {};
    in.read(reinterpret_cast<char*>(cabecalho), sizeof cabecalho);
    const auto lidos = static_cast<std::size_t>(in.gcount());
    if (lidos < 16 || std::memcmp(cabecalho, "SQLite format 3", 16) != 0) {
        return;
    }
    std::error_code ec;
    // Pages still in a write-ahead log reach the file only at the next checkpoint.
    if (std::filesystem::file_size(arquivo + "-wal", ec) > 0 && !ec) {
        return;
    }
    const std::uintmax_t tamanho = std::filesystem::file_size(arquivo, ec);
    if (ec) {
        return;
    }
    if (lidos < sizeof cabecalho) {
        throw EkoArmazenamento("o arquivo está cortado: tem só " + std::to_string(tamanho) + " bytes", SQLITE_CORRUPT);
    }
    std::uint32_t pagina = (std::uint32_t{cabecalho[16]} << 8) | cabecalho[17];
    if (pagina == 1) {
        pagina = 65536;
    }
    if (pagina < 512 || (pagina & (pagina - 1)) != 0) {
        return; // not a header the engine would accept: it says so itself
    }
    // The recorded page count holds only while the change counter equals its "valid for" copy; a file last
    // written by a very old engine records none, and then only whole pages are expected.
    const std::uint32_t paginas = Grande32(cabecalho + 28);
    const bool registrada = paginas > 0 && Grande32(cabecalho + 24) == Grande32(cabecalho + 92);
    if (registrada && tamanho < std::uintmax_t{paginas} * pagina) {
        throw EkoArmazenamento("o arquivo está cortado: tem " + std::to_string(tamanho) + " bytes, e o cabeçalho " +
                                   "registra " + std::to_string(paginas) + " páginas de " + std::to_string(pagina) +
                                   " bytes (" + std::to_string(std::uintmax_t{paginas} * pagina) + " bytes)",
                               SQLITE_CORRUPT);
    }
    if (!registrada && tamanho % pagina != 0) {
        throw EkoArmazenamento("o arquivo está cortado: tem " + std::to_string(tamanho) +
                                   " bytes, que não são páginas inteiras de " + std::to_string(pagina) + " bytes",
                               SQLITE_CORRUPT);
    }
}

void ConferirIntegridadeCompleta(TkoConexao& conexao, const std::string& esquema)
{
    TkoQuery q(conexao, "pragma " + esquema + ".integrity_check(1)");
    q.Abrir();
    const std::string resultado = q.Eof() ? std::string() : q.Campo(0).AsString();
    if (resultado != "ok") {
        throw EkoArmazenamento("a verificação de integridade falhou: " + resultado, SQLITE_CORRUPT);
    }
}

void AnexarArquivoHistorico(TkoConexao& conexao, const std::string& arquivo)
{
    // Attached, the file would be created by the engine with the process's default rights, which let every
    // user of the computer read the shop's old charges.
    ProtegerArquivo(arquivo, true);
    for (const char* sufixo : {"-journal", "-wal", "-shm"}) {
        ProtegerArquivo(arquivo + sufixo);
    }
    TkoQuery anexa(conexao, "attach database :arquivo as historico");
    anexa.Parametro("arquivo", arquivo).Executar();
    try {
        ConferirDonoDoHistorico(conexao, "historico");
    }
    catch (...) {
        try {
            conexao.Executar("detach database historico");
        }
        catch (...) {
            // The connection is closed at the end of the operation anyway.
        }
        throw;
    }
}

void ConferirArquivoHistorico(const std::string& arquivo)
{
    static std::mutex trava;
    static std::set<std::string> conferidos;
    std::error_code ec;
    if (!std::filesystem::exists(arquivo, ec)) {
        return; // made by Tecoro itself when the first rows move
    }
    {
        const std::lock_guard<std::mutex> guarda(trava);
        if (conferidos.count(arquivo) > 0) {
            return;
        }
    }
    try {
        TkoConexao conexao(koTipoConexao::kotcSqlLite);
        conexao.Database = arquivo;
        conexao.Abrir();
        {
            const TLeitura leitura(conexao);
            ConferirTamanhoDoArquivo(arquivo);
            ConferirIntegridadeCompleta(conexao);
        }
        ConferirDonoDoHistorico(conexao, "main");
    }
    catch (const EkoArmazenamento& e) {
        const int codigo = e.CodigoSQLite() & 0xff;
        const std::string motivo =
            codigo == SQLITE_NOTADB || codigo == SQLITE_CORRUPT
                ? std::string("o arquivo não é um histórico do Tecoro ou está danificado (") + e.what() + ")"
                : std::string(e.what());
        throw EkoArmazenamento("Não foi possível usar o histórico de transações \"" + arquivo + "\": " + motivo +
                                   ". Nada foi gravado nele; restaure uma cópia ou mova-o para outra pasta.",
                               e.CodigoSQLite());
    }
    const std::lock_guard<std::mutex> guarda(trava);
    conferidos.insert(arquivo);
}

} // namespace tecoro
