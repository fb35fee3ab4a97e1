/*
 * Computes the upper-case hexadecimal MD5 of a text after reducing it to ASCII, using a UTF-8
 * walker to know how many bytes each replaced character spans, and deletes a file only after
 * checking it is not a directory and opens for reading.
 */
#include "storage/TkoArquivos.h"

#include "platform/TkoCripto.h"
#include "storage/EkoArmazenamento.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tecoro {

using plataforma::Cripto;

namespace {

// Length of the UTF-8 sequence starting at i, or 1 when it is not a well-formed one.
std::size_t TamanhoUtf8(const std::string& t, std::size_t i)
{
    // Lead bytes C2–DF claim 2 bytes, E0 and up 3, F0–F4 4, anything below C2 1; a sequence cut
    // short by the end or with a byte outside 80–BF gives 1. Example: "é" (C3 A9) gives 2,
    // replaced by one "?".
    const auto c = static_cast<unsigned char>(t[i]);
    std::size_t n = 1;
    if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
    }
    else if (c >= 0xE0) {
        n = 3;
    }
    else if (c >= 0xC2) {
        n = 2;
    }
    if (n == 1 || i + n > t.size()) {
        return 1;
    }
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return n;
}

} // namespace

std::string HashMD5(const std::string& texto)
{
    std::string ascii;
    ascii.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const auto c = static_cast<unsigned char>(texto[i]);
        if (c < 0x80) {
            ascii += static_cast<char>(c);
            ++i;
        }
        else {
            ascii += '?';
            i += TamanhoUtf8(texto, i);
        }
    }
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (Cripto().EVP_Digest(ascii.data(), ascii.size(), resumo, &tamanho, Cripto().EVP_md5(), nullptr) != 1) {
        throw EkoArmazenamento("Falha ao calcular o MD5");
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string saida;
    // Each byte becomes two digits, high half first: 0x3A gives "3A"; MD5's 16 bytes give 32
    // digits.
    for (unsigned int i = 0; i < tamanho; ++i) {
        saida += kHex[resumo[i] >> 4];
        saida += kHex[resumo[i] & 0x0F];
    }
    return saida;
}

void ApagarArquivo(const std::string& caminho, bool relatar)
{
    std::error_code ec;
    // This overload of is_directory reports errors through ec instead of throwing; a path it
    // cannot examine counts as not a directory, and the open test decides.
    bool ok = !std::filesystem::is_directory(caminho, ec);
    if (ok) {
        std::ifstream in(caminho, std::ios::binary);
        ok = static_cast<bool>(in);
    }
    // std::remove runs only when both earlier checks passed.
    ok = ok && std::remove(caminho.c_str()) == 0;
    if (!ok && relatar) {
        throw EkoArmazenamento("Não foi possível deletar o arquivo.");
    }
}

} // namespace tecoro
