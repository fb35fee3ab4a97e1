#include "storage/TkoLogTxt.h"

#include "platform/TkoPlataforma.h"
#include "storage/EkoArmazenamento.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace tecoro {

namespace {

// The text as lines ended by CR LF: a bare LF becomes CR LF and a last line without an end gets one.
std::string Normalizado(std::string_view texto)
{
    std::string saida;
    saida.reserve(texto.size() + 64);
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        auto fim = texto.find('\n', inicio);
        if (fim == std::string_view::npos) {
            fim = texto.size();
        }
        std::string_view linha = texto.substr(inicio, fim - inicio);
        if (!linha.empty() && linha.back() == '\r') {
            linha.remove_suffix(1);
        }
        saida += linha;
        saida += "\r\n";
        inicio = fim + 1;
    }
    return saida;
}

// Already lines ended by CR LF (or empty): then the entry can simply be added at the end.
bool JaNormalizado(std::string_view texto)
{
    if (texto.empty()) {
        return true;
    }
    if (texto.size() < 2 || texto.substr(texto.size() - 2) != "\r\n") {
        return false;
    }
    for (auto p = texto.find('\n'); p != std::string_view::npos; p = texto.find('\n', p + 1)) {
        if (p == 0 || texto[p - 1] != '\r') {
            return false;
        }
    }
    return true;
}

} // namespace

void TkoLogTxt::AddLog(const std::string& frase, int nLeft) const
{
    const auto falhaDeLeitura = [this] { return EkoArmazenamento("Não foi possível ler o log \"" + Arquivo + "\""); };
    const auto falhaDeGravacao = [this] {
        return EkoArmazenamento("Não foi possível gravar o log \"" + Arquivo + "\"");
    };

    std::string conteudo;
    std::error_code ec;
    const auto tipo = std::filesystem::status(Arquivo, ec).type();
    if (tipo == std::filesystem::file_type::directory) {
        throw falhaDeLeitura();
    }
    if (tipo != std::filesystem::file_type::not_found) {
        ProtegerArquivo(Arquivo);
        std::ifstream in(Arquivo, std::ios::binary | std::ios::ate);
        if (!in) {
            throw falhaDeLeitura();
        }
        const std::streamoff tamanho = in.tellg();
        conteudo.resize(tamanho > 0 ? static_cast<std::size_t>(tamanho) : 0);
        in.seekg(0);
        in.read(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
        conteudo.resize(static_cast<std::size_t>(in.gcount()));
        if (in.bad()) {
            throw falhaDeLeitura();
        }
    }

    // The entry as lines of the file: a carriage return is shown as "[ENTER]", a line feed starts a line.
    const std::string_view cortada =
        nLeft > 0 ? std::string_view(frase).substr(0, static_cast<std::size_t>(nLeft)) : std::string_view(frase);
    std::string entrada;
    entrada.reserve(cortada.size() + 16);
    for (char c : cortada) {
        if (c == '\r') {
            entrada += "[ENTER]";
        }
        else if (c == '\n') {
            entrada += "\r\n";
        }
        else {
            entrada += c;
        }
    }
    entrada += "\r\n";

    const bool normalizado = JaNormalizado(conteudo);
    if (!normalizado) {
        conteudo = Normalizado(conteudo);
    }
    const auto linhas = static_cast<std::size_t>(std::count(conteudo.begin(), conteudo.end(), '\n') +
                                                 std::count(entrada.begin(), entrada.end(), '\n'));
    const bool cortar = MaximoDeLinhas >= 0 && linhas > static_cast<std::size_t>(MaximoDeLinhas);

    if (normalizado && !cortar) {
        // Nothing before the entry changes: adding it at the end is the same file, without rewriting it.
        ProtegerArquivo(Arquivo, true);
        std::ofstream out(Arquivo, std::ios::binary | std::ios::app);
        out.write(entrada.data(), static_cast<std::streamsize>(entrada.size()));
        out.close();
        if (!out) {
            throw falhaDeGravacao();
        }
        return;
    }

    conteudo += entrada;
    std::size_t inicio = 0;
    if (cortar) {
        // Start of the last DiminuirPara lines: walk back from the final line end over that many more.
        const std::size_t manter = DiminuirPara > 0 ? static_cast<std::size_t>(DiminuirPara) : 0;
        inicio = conteudo.size();
        std::size_t fim = conteudo.size() - 1;
        for (std::size_t n = 0; n < manter; ++n) {
            const auto p = fim == 0 ? std::string::npos : conteudo.rfind('\n', fim - 1);
            if (p == std::string::npos) {
                inicio = 0;
                break;
            }
            fim = p;
            inicio = p + 1;
        }
    }

    const std::string temporario = Arquivo + ".tmp";
    {
        ProtegerArquivo(temporario, true); // the rename gives the log these rights
        std::ofstream out(temporario, std::ios::binary | std::ios::trunc);
        out.write(conteudo.data() + inicio, static_cast<std::streamsize>(conteudo.size() - inicio));
        out.close();
        if (!out) {
            std::filesystem::remove(temporario, ec);
            throw falhaDeGravacao();
        }
    }
    std::filesystem::rename(temporario, Arquivo, ec);
    if (ec) {
        std::filesystem::remove(temporario, ec);
        throw falhaDeGravacao();
    }
}

} // namespace tecoro
