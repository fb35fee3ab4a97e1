/*
 * Moves every Tecoro table, plus the transaction archive, from one connection to another and
 * checks the result. A TLado names a table on one side; Colunas reads its column list, Contar
 * counts its rows and sums its "valor", and Copiar inserts the rows using only the columns both
 * sides share. MoverBanco brings the destination schema up to date, attaches archive files where
 * needed, and pairs origin and destination tables. It then copies and recounts each pair inside a
 * single destination transaction, committing only when every pair matches.
 */
#include "TkoMoverBanco.h"

#include "storage/EkoArmazenamento.h"
#include "storage/TkoConexao.h"
#include "storage/TkoConferenciaSQLite.h"
#include "storage/TkoEsquema.h"
#include "storage/TkoQuery.h"

#include <algorithm>
#include <filesystem>

namespace tecoro {

namespace {

// A table on one side: its name in statements, and the engine it is on.
struct TLado
{
    // Held by reference: the connection must outlive every TLado built on it.
    TkoConexao& Conexao;
    std::string Nome;    // as statements name it ("transacoes", "historico.transacoes", "historico_transacoes")
    std::string Tabela;  // as the catalogue names it
    std::string Esquema; // the attached file's name on SQLite ("historico"), empty otherwise
};

std::vector<std::string> Colunas(const TLado& lado)
{
    std::vector<std::string> r;
    if (!lado.Esquema.empty()) {
        TkoQuery q(lado.Conexao, "select name from pragma_table_info(:tabela, :esquema)");
        q.Parametro("tabela", lado.Tabela).Parametro("esquema", lado.Esquema).Abrir();
        for (; !q.Eof(); q.Proximo()) {
            r.push_back(q.Campo(0).AsString());
        }
        return r;
    }
    TkoQuery q(lado.Conexao, lado.Conexao.Dialeto().ColunasDaTabela());
    q.Parametro("tabela", lado.Tabela).Abrir();
    for (; !q.Eof(); q.Proximo()) {
        r.push_back(q.Campo(0).AsString());
    }
    return r;
}

// rotulo only labels the result. Without a "valor" column, a constant 1 is selected so rows are
// still counted and Soma stays zero.
TkoContagemTabela Contar(const TLado& lado, const std::string& rotulo)
{
    TkoContagemTabela c;
    c.Tabela = rotulo;
    const auto colunas = Colunas(lado);
    const bool temValor = std::find(colunas.begin(), colunas.end(), "valor") != colunas.end();
    // Summed here, in fixed point, so both engines' arithmetic gives the same figure.
    TkoQuery q(lado.Conexao, temValor ? "select valor from " + lado.Nome : "select 1 as valor from " + lado.Nome);
    q.Abrir();
    for (; !q.Eof(); q.Proximo()) {
        ++c.Linhas;
        if (temValor) {
            c.Soma += q.Campo(0).AsMoeda();
        }
    }
    return c;
}

// The column list follows the destination's order: destination a, b, c and origin a, c give "a, c"
// and ":a, :c".
void Copiar(const TLado& de, const TLado& para)
{
    // Only the columns both sides have: an older file lacks the newer ones, which stay empty.
    const auto origem = Colunas(de);
    std::string lista, valores;
    for (const auto& c : Colunas(para)) {
        if (std::find(origem.begin(), origem.end(), c) != origem.end()) {
            lista += (lista.empty() ? "" : ", ") + c;
            valores += (valores.empty() ? ":" : ", :") + c;
        }
    }
    TkoQuery le(de.Conexao, "select " + lista + " from " + de.Nome);
    le.Abrir();
    TkoQuery grava(para.Conexao, "insert into " + para.Nome + " (" + lista + ") values (" + valores + ")");
    for (; !le.Eof(); le.Proximo()) {
        // Cleared on every row so each insert binds only the current row's values.
        grava.LimparParametros();
        for (std::size_t i = 0; i < le.Colunas().size(); ++i) {
            // A null field stays null; any other value is passed as text, whatever its type at the
            // origin.
            TkoValorSQL v = std::monostate{};
            const TkoCampoSQL campo = le.Campo(static_cast<int>(i));
            if (!campo.Nulo()) {
                v = campo.AsString();
            }
            // The reading query selected exactly lista, so its column names match the insert's
            // parameter names.
            grava.Parametro(le.Colunas()[i], v);
        }
        grava.Executar();
    }
}

} // namespace

std::vector<TkoContagemTabela> MoverBanco(TkoConexao& origem, const std::string& historicoOrigem, TkoConexao& destino,
                                          const std::string& historicoDestino)
{
    origem.Abrir();
    destino.Abrir();
    // Done first so the destination tables exist before they are counted or written.
    AtualizarEsquema(destino);
    std::error_code ec;
    // True when the origin archive is a table (no file named) or the named file exists. A missing
    // file, or one that cannot be checked, means no archive pair is copied.
    const bool comHistorico = historicoOrigem.empty() || std::filesystem::exists(historicoOrigem, ec);
    if (!historicoOrigem.empty() && comHistorico) {
        AnexarArquivoHistorico(origem, historicoOrigem);
    }
    if (!historicoDestino.empty()) {
        AnexarArquivoHistorico(destino, historicoDestino); // owner-only, and never another program's file
        std::string criar = TabelaTransacoes().Criar;
        // Retargets the first "transacoes" (10 characters) to the attached schema; if the text
        // were absent, find would give npos and replace would throw std::out_of_range.
        criar.replace(criar.find("transacoes"), 10, "historico.transacoes");
        destino.Executar(criar);
        // An archive file that already had the table may lack newer columns; each missing one is
        // added by name alone, with no type or default.
        for (const char* c : ColunasTransacoes()) {
            bool tem = false;
            for (const auto& e : Colunas({destino, "historico.transacoes", "transacoes", "historico"})) {
                tem = tem || e == c;
            }
            if (!tem) {
                destino.Executar(std::string("alter table historico.transacoes add column ") + c);
            }
        }
    }

    // One pair per schema table, same name on both sides; the archive pair, when there is one, is
    // appended last.
    std::vector<std::pair<TLado, TLado>> pares;
    for (const auto& t : Esquema()) {
        pares.push_back({{origem, t.Nome, t.Nome, ""}, {destino, t.Nome, t.Nome, ""}});
    }
    if (comHistorico) {
        // A side with no archive file uses its dialect's archive table; one with a file uses the
        // attached "historico" schema.
        const auto lado = [](TkoConexao& c, const std::string& arquivo) {
            return arquivo.empty() ? TLado{c, c.Dialeto().TabelaHistorico(), c.Dialeto().TabelaHistorico(), ""}
                                   : TLado{c, "historico.transacoes", "transacoes", "historico"};
        };
        pares.push_back({lado(origem, historicoOrigem), lado(destino, historicoDestino)});
    }

    // Confirmar at the end is the only commit; any exception before it leaves the copy
    // unconfirmed.
    TkoGuardaTransacao guarda(destino);
    std::vector<TkoContagemTabela> contagens;
    for (const auto& [de, para] : pares) {
        // Checked before copying, so data already in the destination is never mixed with copied
        // rows.
        if (Contar(para, para.Nome).Linhas > 0) {
            throw EkoArmazenamento("O banco de destino já tem dados na tabela \"" + para.Nome +
                                   "\": nada foi copiado.");
        }
        // A table an older file never had is an empty one.
        const bool existe = !Colunas(de).empty();
        if (existe) {
            Copiar(de, para);
        }
        // A missing origin table counts as zero rows with a zero sum. Both counts carry the label
        // de.Nome, so the defaulted == compares only rows and sums.
        const TkoContagemTabela antes = existe ? Contar(de, de.Nome) : TkoContagemTabela{de.Nome, 0, {}};
        TkoContagemTabela depois = Contar(para, de.Nome);
        if (!(antes == depois)) {
            throw EkoArmazenamento("A cópia da tabela \"" + de.Nome +
                                   "\" não confere: " + std::to_string(antes.Linhas) + " linhas somando " +
                                   antes.Soma.Formatar() + " na origem, " + std::to_string(depois.Linhas) +
                                   " somando " + depois.Soma.Formatar() + " no destino. Nada foi copiado.");
        }
        // Relabelled only after the comparison, so the answer names the destination's table.
        depois.Tabela = para.Nome;
        contagens.push_back(depois);
    }
    // Reached only when every pair matched.
    guarda.Confirmar();
    return contagens;
}

} // namespace tecoro
