/*
 * Keeps an INI file as a list of lines, so one setting can change without disturbing the others.
 * The constructor loads the file once and records its byte order mark, line ending and final
 * newline. Every lookup goes through Localizar, which walks the lines, tracks the current section
 * and compares names without case. GravarString edits the list in memory, rebuilds the whole text
 * in the recorded style, and replaces the file through a temporary copy.
 */
#include "storage/TkoIni.h"

#include "platform/TkoPlataforma.h"
#include "storage/EkoArmazenamento.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tecoro {

namespace {

constexpr std::string_view kBOM = "\xEF\xBB\xBF";

std::string_view Aparar(std::string_view t)
{
    // NUL also counts as blank, so zero bytes around a key or value are ignored.
    const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    while (!t.empty() && branco(t.front())) {
        t.remove_prefix(1);
    }
    while (!t.empty() && branco(t.back())) {
        t.remove_suffix(1);
    }
    return t;
}

bool IguaisSemCaixa(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The section name of a "[name]" line, or false.
bool NomeDeSecao(std::string_view linha, std::string_view& nome)
{
    linha = Aparar(linha);
    // Text after the first "]" is ignored, so "[Impressora] ; note" gives the name "Impressora".
    if (linha.size() < 2 || linha.front() != '[') {
        return false;
    }
    const auto fecha = linha.find(']');
    if (fecha == std::string_view::npos) {
        return false;
    }
    nome = Aparar(linha.substr(1, fecha - 1));
    return true;
}

bool Comentario(std::string_view linha)
{
    linha = Aparar(linha);
    return linha.empty() || linha.front() == ';' || linha.front() == '#';
}

} // namespace

TkoIni::TkoIni(std::string arquivo) : FArquivo(std::move(arquivo))
{
    // Binary mode keeps the "\r" so the line ending can be detected. A file that cannot be opened
    // leaves the list empty, every read gives its default, and GravarString later creates the
    // file.
    std::ifstream in(FArquivo, std::ios::binary);
    if (!in) {
        return;
    }
    ProtegerArquivo(FArquivo); // a file left readable by others (an older version, a copy) is tightened
    std::ostringstream conteudo;
    conteudo << in.rdbuf();
    std::string texto = conteudo.str();
    // Windows editors often start a saved file with a UTF-8 byte order mark; it is not part of the first line.
    if (texto.rfind(kBOM, 0) == 0) {
        FBOM = true;
        texto.erase(0, kBOM.size());
    }
    if (texto.empty()) {
        return;
    }
    const auto lf = texto.find('\n');
    // "\r\n" is chosen when the first line ends in "\r\n" or there is no newline at all; only a
    // first line ending in a bare "\n" picks "\n".
    FFimDeLinha =
        (lf != std::string::npos && lf > 0 && texto[lf - 1] == '\r') || lf == std::string::npos ? "\r\n" : "\n";
    FTerminaComFimDeLinha = texto.back() == '\n';
    std::size_t inicio = 0;
    // A final newline adds no empty last line: "a\r\nb\r\n" gives the lines "a" and "b", and
    // FTerminaComFimDeLinha puts the newline back on writing.
    while (inicio < texto.size()) {
        auto fim = texto.find('\n', inicio);
        if (fim == std::string::npos) {
            fim = texto.size();
        }
        std::string linha = texto.substr(inicio, fim - inicio);
        if (!linha.empty() && linha.back() == '\r') {
            linha.pop_back();
        }
        FLinhas.push_back(std::move(linha));
        inicio = fim + 1;
    }
}

int TkoIni::Localizar(const std::string& secao, const std::string& variavel, int* fimDaSecao) const
{
    // Returns the line of the first matching key in any section with that name, or -1; without
    // fimDaSecao the search stops at that match. When fimDaSecao is given, it becomes the index
    // after the last non-blank line of those sections, or the index just after the first header if
    // they hold nothing.
    bool dentro = false;
    int achada = -1;
    if (fimDaSecao != nullptr) {
        *fimDaSecao = -1;
    }
    for (std::size_t i = 0; i < FLinhas.size(); ++i) {
        std::string_view nome;
        if (NomeDeSecao(FLinhas[i], nome)) {
            dentro = IguaisSemCaixa(nome, secao);
            if (dentro && fimDaSecao != nullptr && *fimDaSecao < 0) {
                *fimDaSecao = static_cast<int>(i) + 1;
            }
            continue;
        }
        if (!dentro) {
            continue;
        }
        if (!Aparar(FLinhas[i]).empty() && fimDaSecao != nullptr) {
            *fimDaSecao = std::max(*fimDaSecao, static_cast<int>(i) + 1);
        }
        // Comment lines, and any key after the first match, are skipped, but the loop keeps going
        // so fimDaSecao is finished.
        if (Comentario(FLinhas[i]) || achada >= 0) {
            continue;
        }
        const std::string_view linha = FLinhas[i];
        const auto igual = linha.find('=');
        if (igual != std::string_view::npos && IguaisSemCaixa(Aparar(linha.substr(0, igual)), variavel)) {
            achada = static_cast<int>(i);
            if (fimDaSecao == nullptr) {
                return achada;
            }
        }
    }
    return achada;
}

bool TkoIni::ExisteSecao(const std::string& secao) const
{
    int fim = -1;
    // The key name is one NUL character, which Aparar strips from every key it reads, so no key
    // matches and only the section's end is used.
    Localizar(secao, std::string(1, '\0'), &fim);
    return fim >= 0;
}

bool TkoIni::ExisteVariavel(const std::string& secao, const std::string& variavel) const
{
    return Localizar(secao, variavel, nullptr) >= 0;
}

std::string TkoIni::LerString(const std::string& secao, const std::string& variavel, const std::string& padrao) const
{
    const int i = Localizar(secao, variavel, nullptr);
    if (i < 0) {
        return padrao;
    }
    const std::string_view linha = FLinhas[static_cast<std::size_t>(i)];
    // The value is everything after the first "=", trimmed, so "wPorta = COM1 " reads as "COM1".
    return std::string(Aparar(linha.substr(linha.find('=') + 1)));
}

int TkoIni::LerInteiro(const std::string& secao, const std::string& variavel, int padrao) const
{
    const std::string texto = LerString(secao, variavel, {});
    std::string_view t = texto;
    // from_chars rejects a leading "+", so it is dropped first. An empty value, trailing text such
    // as "12a", or a number outside int range gives the default.
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
    }
    int valor = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), valor);
    if (t.empty() || r.ec != std::errc{} || r.ptr != t.data() + t.size()) {
        return padrao;
    }
    return valor;
}

double TkoIni::LerFlutuante(const std::string& secao, const std::string& variavel, double padrao) const
{
    std::string texto = LerString(secao, variavel, {});
    // "5.000,00" becomes "5.000.00"; the stream stops at the second point, so the result is the
    // default.
    std::replace(texto.begin(), texto.end(), ',', '.');
    if (texto.empty() || texto.find_first_not_of("+-.0123456789eE") != std::string::npos) {
        return padrao;
    }
    // strtod would follow the process locale; the text is always read with a "." point.
    std::istringstream in(texto);
    in.imbue(std::locale::classic());
    double valor = 0;
    in >> valor;
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) {
        return padrao;
    }
    return valor;
}

void TkoIni::GravarString(const std::string& secao, const std::string& variavel, const std::string& valor)
{
    int fim = -1;
    const int i = Localizar(secao, variavel, &fim);
    if (i >= 0) {
        std::string& linha = FLinhas[static_cast<std::size_t>(i)];
        // Keep the key as written and any blanks before the "=".
        linha = linha.substr(0, linha.find('=') + 1) + valor;
    }
    else if (fim >= 0) {
        // The new key goes after the section's last non-blank line, ahead of any blank lines
        // before the next section.
        FLinhas.insert(FLinhas.begin() + fim, variavel + "=" + valor);
    }
    else {
        // Trailing blank lines are removed first, so one blank line separates the appended section
        // from the text above.
        while (!FLinhas.empty() && Aparar(FLinhas.back()).empty()) {
            FLinhas.pop_back();
        }
        if (!FLinhas.empty()) {
            FLinhas.emplace_back();
        }
        FLinhas.push_back("[" + secao + "]");
        FLinhas.push_back(variavel + "=" + valor);
        FTerminaComFimDeLinha = true;
    }

    std::string texto = FBOM ? std::string(kBOM) : std::string();
    for (std::size_t n = 0; n < FLinhas.size(); ++n) {
        texto += FLinhas[n];
        // Every line except the last gets the recorded ending; the last gets one only if the file
        // had it or a section was just appended.
        if (n + 1 < FLinhas.size() || FTerminaComFimDeLinha) {
            texto += FFimDeLinha;
        }
    }
    // A write that fails, or a rename that fails, leaves the old file as it was and removes the
    // temporary copy before throwing.
    const std::string temporario = FArquivo + ".tmp";
    {
        ProtegerArquivo(temporario, true); // the rename gives the file these rights
        std::ofstream out(temporario, std::ios::binary | std::ios::trunc);
        out << texto;
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temporario, ec);
            throw EkoArmazenamento("Não foi possível gravar o arquivo \"" + FArquivo + "\"");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporario, FArquivo, ec);
    if (ec) {
        std::filesystem::remove(temporario, ec);
        throw EkoArmazenamento("Não foi possível gravar o arquivo \"" + FArquivo + "\"");
    }
}

} // namespace tecoro
