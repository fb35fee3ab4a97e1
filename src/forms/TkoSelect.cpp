/*
 * Runs a select through TkoQuery and copies every row into vectors of text, one string per column;
 * the two ConsultarValor forms then pick values from the first row by column name, falling back to
 * defaults for whatever is missing or empty.
 */
#include "forms/TkoSelect.h"

#include "domain/TkoUtil.h"
#include "storage/TkoConexao.h"
#include "storage/TkoQuery.h"

namespace tecoro {

int TResultadoSelect::Coluna(const std::string& nome) const
{
    // Linear scan; when two columns differ only in case, the first one wins.
    for (std::size_t i = 0; i < Colunas.size(); ++i) {
        if (IgualSemCaixa(Colunas[i], nome)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TResultadoSelect ExecutarSelect(TkoConexao& conexao, const std::string& sql, const TParametrosSql& parametros)
{
    conexao.Abrir();
    TkoQuery q(conexao, sql);
    for (const auto& [nome, valor] : parametros) {
        q.Parametro(nome, valor);
    }
    q.Abrir();
    TResultadoSelect r;
    r.Colunas = q.Colunas();
    const int n = static_cast<int>(r.Colunas.size());
    for (q.Primeiro(); !q.Eof(); q.Proximo()) {
        std::vector<std::string> linha;
        linha.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Every row gets exactly one string per column, so indexing a row with Coluna's result
            // stays in range.
            linha.push_back(q.Campo(i).AsString());
        }
        r.Linhas.push_back(std::move(linha));
    }
    return r;
}

std::string ConsultarValor(const std::string& sql, const std::string& coluna, const std::string& padrao,
                           TkoConexao& conexao, const TParametrosSql& parametros)
{
    const TResultadoSelect r = ExecutarSelect(conexao, sql, parametros);
    const int i = r.Coluna(coluna);
    // No row, an unknown column and an empty value all give padrao, so a NULL cannot be told from
    // the default.
    if (r.Linhas.empty() || i < 0 || r.Linhas[0][static_cast<std::size_t>(i)].empty()) {
        return padrao;
    }
    return r.Linhas[0][static_cast<std::size_t>(i)];
}

std::vector<std::string> ConsultarValor(const std::string& sql, const std::string& colunas,
                                        std::vector<std::string> padrao, TkoConexao& conexao,
                                        const TParametrosSql& parametros)
{
    const TResultadoSelect r = ExecutarSelect(conexao, sql, parametros);
    const std::vector<std::string> nomes = SepararTexto(colunas, ";");
    // padrao is widened with empty strings so every named column has a slot; default elements
    // beyond the names are returned unchanged.
    if (padrao.size() < nomes.size()) {
        padrao.resize(nomes.size());
    }
    for (std::size_t i = 0; i < nomes.size() && !r.Linhas.empty(); ++i) {
        // Names are trimmed, so "codigo; nome" looks up "codigo" and "nome".
        const int c = r.Coluna(Aparar(nomes[i]));
        if (c >= 0 && !r.Linhas[0][static_cast<std::size_t>(c)].empty()) {
            padrao[i] = r.Linhas[0][static_cast<std::size_t>(c)];
        }
    }
    return padrao;
}

} // namespace tecoro
