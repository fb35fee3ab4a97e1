#include "storage/TkoLogTxt.h"

#include "storage/EkoArmazenamento.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

namespace tecoro {

namespace {

std::string_view SemFimDeLinha(std::string_view linha)
{
    if (!linha.empty() && linha.back() == '\r') {
        linha.remove_suffix(1);
    }
    return linha;
}

} // namespace

void TkoLogTxt::AddLog(const std::string& frase, int nLeft) const
{
    const auto falha = [this] { return EkoArmazenamento("Não foi possível gravar o log \"" + Arquivo + "\""); };

    std::string conteudo;
    std::error_code ec;
    if (std::filesystem::exists(Arquivo, ec)) {
        std::ifstream in(Arquivo, std::ios::binary);
        if (!in || std::filesystem::is_directory(Arquivo, ec)) {
            throw EkoArmazenamento("Não foi possível ler o log \"" + Arquivo + "\"");
        }
        conteudo.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            throw EkoArmazenamento("Não foi possível ler o log \"" + Arquivo + "\"");
        }
    }

    // The file's lines as views into its text, then the entry's lines.
    std::vector<std::string_view> linhas;
    std::size_t inicio = 0;
    while (inicio < conteudo.size()) {
        auto fim = conteudo.find('\n', inicio);
        if (fim == std::string::npos) {
            fim = conteudo.size();
        }
        linhas.push_back(SemFimDeLinha(std::string_view(conteudo).substr(inicio, fim - inicio)));
        inicio = fim + 1;
    }

    std::string entrada = nLeft > 0 ? frase.substr(0, static_cast<std::size_t>(nLeft)) : frase;
    std::string trocada;
    trocada.reserve(entrada.size());
    for (char c : entrada) {
        if (c == '\r') {
            trocada += "[ENTER]";
        }
        else {
            trocada += c;
        }
    }
    std::size_t p = 0;
    for (;;) {
        const auto lf = trocada.find('\n', p);
        linhas.emplace_back(std::string_view(trocada).substr(p, lf == std::string::npos ? std::string::npos : lf - p));
        if (lf == std::string::npos) {
            break;
        }
        p = lf + 1;
    }

    std::size_t primeira = 0;
    if (MaximoDeLinhas >= 0 && linhas.size() > static_cast<std::size_t>(MaximoDeLinhas)) {
        const std::size_t manter = DiminuirPara > 0 ? static_cast<std::size_t>(DiminuirPara) : 0;
        primeira = linhas.size() > manter ? linhas.size() - manter : 0;
    }

    std::string saida;
    saida.reserve(conteudo.size() + trocada.size() + 16);
    for (std::size_t i = primeira; i < linhas.size(); ++i) {
        saida += linhas[i];
        saida += "\r\n";
    }

    const std::string temporario = Arquivo + ".tmp";
    {
        std::ofstream out(temporario, std::ios::binary | std::ios::trunc);
        out.write(saida.data(), static_cast<std::streamsize>(saida.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporario, ec);
            throw falha();
        }
    }
    std::filesystem::rename(temporario, Arquivo, ec);
    if (ec) {
        std::filesystem::remove(temporario, ec);
        throw falha();
    }
}

} // namespace tecoro
