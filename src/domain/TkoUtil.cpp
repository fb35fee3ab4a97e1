/*
 * Implements the shared text helpers. The UTF-8 aware ones (cutting, counting, filtering) step
 * through text with TamanhoUtf8, which reads a character's length from its lead byte. Splitting,
 * Base64, CNPJ checking, GUIDs, trimming and ASCII case handling work on bytes. No state is shared
 * apart from the Base64 decode table, which is built once on first use.
 */
#include "domain/TkoUtil.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <exception>
#include <random>

namespace tecoro {

namespace {

// Standard Base64 alphabet; a character's position is its 6-bit value, both for encoding and for
// building the decode table.
constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Length in bytes of the UTF-8 character that starts with byte b; a stray continuation byte counts as one,
// so malformed text never loops or reads past the end.
std::size_t TamanhoUtf8(unsigned char b)
{
    if (b >= 0xF0 && b <= 0xF7) {
        return 4;
    }
    if (b >= 0xE0) {
        return b <= 0xEF ? 3 : 1;
    }
    if (b >= 0xC0) {
        return 2;
    }
    return 1;
}

// The next character of texto from byte i, as a view; advances i.
std::string_view ProximoCaractere(std::string_view texto, std::size_t& i)
{
    // Clamped to what is left, so a multi-byte lead byte near the end yields a shorter view
    // instead of reading past the text.
    const std::size_t n = std::min(TamanhoUtf8(static_cast<unsigned char>(texto[i])), texto.size() - i);
    const std::string_view c = texto.substr(i, n);
    i += n;
    return c;
}

bool Branco(char c)
{
    // Compared as unsigned so UTF-8 bytes (0x80 and above) never count as blank.
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

void SepararTexto(std::string_view texto, std::string_view separador, std::vector<std::string>& lista)
{
    lista.clear();
    // The blank test trims, but the pieces themselves keep their blanks: " a ; b " split at ";"
    // gives " a " and " b ".
    if (Aparar(texto).empty()) {
        return;
    }
    if (separador.empty()) {
        lista.emplace_back(texto);
        return;
    }
    std::size_t inicio = 0;
    for (;;) {
        const std::size_t p = texto.find(separador, inicio);
        if (p == std::string_view::npos) {
            // The text is taken as if it ended with the separator, so the tail is the last piece.
            lista.emplace_back(texto.substr(inicio));
            return;
        }
        lista.emplace_back(texto.substr(inicio, p - inicio));
        inicio = p + separador.size();
    }
}

std::vector<std::string> SepararTexto(std::string_view texto, std::string_view separador)
{
    std::vector<std::string> lista;
    SepararTexto(texto, separador, lista);
    return lista;
}

std::string ParteDoTexto(std::string_view texto, std::string_view separador, int n)
{
    // Checked before n, so text without the separator comes back whole even for n 0 or below.
    // Example with "a;b;c" and ";": n 2 gives b, n 3 gives c (no separator follows it, so it runs
    // to the end), n 4 gives empty.
    if (separador.empty() || texto.find(separador) == std::string_view::npos) {
        return std::string(texto);
    }
    if (n < 1) {
        return {};
    }
    std::size_t inicio = 0;
    for (int parte = 1;; ++parte) {
        const std::size_t p = texto.find(separador, inicio);
        if (parte == n) {
            return std::string(texto.substr(inicio, p == std::string_view::npos ? std::string_view::npos : p - inicio));
        }
        if (p == std::string_view::npos) {
            return {};
        }
        inicio = p + separador.size();
    }
}

std::string Replicar(std::string_view texto, int n)
{
    std::string r;
    if (n <= 0) {
        return r;
    }
    r.reserve(texto.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        r.append(texto);
    }
    return r;
}

std::string AjustarTexto(std::string_view texto, int n)
{
    if (n <= 0) {
        return {};
    }
    // Cut first, then pad by the characters still missing: "Olá" fitted to 5 is 4 bytes but 3
    // characters, so two blanks are added.
    std::string r = CortarTexto(texto, static_cast<std::size_t>(n));
    const std::size_t tem = ContarCaracteres(r);
    r.append(static_cast<std::size_t>(n) - tem, ' ');
    return r;
}

std::string SomenteCaracteres(std::string_view texto, std::string_view permitidos)
{
    std::string r;
    r.reserve(texto.size());
    std::size_t i = 0;
    while (i < texto.size()) {
        const std::string_view c = ProximoCaractere(texto, i);
        // A character is allowed only when it appears whole in the list, not merely one of its bytes.
        std::size_t j = 0;
        // ProximoCaractere advances j, so the loop ends after the last allowed character.
        while (j < permitidos.size()) {
            if (ProximoCaractere(permitidos, j) == c) {
                r.append(c);
                break;
            }
        }
    }
    return r;
}

std::string CodificarBase64(std::string_view texto)
{
    std::string r;
    // Four output characters per three input bytes, rounded up, since no padding is added.
    r.reserve((texto.size() * 4 + 2) / 3);
    std::uint32_t acumulador = 0;
    int bits = 0;
    // Bits are fed 8 at a time and taken 6 at a time; masking keeps only the unsent bits, so the
    // accumulator never holds more than 13. Example "Ma": 77 gives T with 2 bits left, 97 gives W
    // with 4 left, and the tail shifted up gives E, so the result is "TWE".
    for (const char ch : texto) {
        acumulador = (acumulador << 8) | static_cast<unsigned char>(ch);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            r += kBase64[(acumulador >> bits) & 0x3F];
            acumulador &= (1U << bits) - 1;
        }
    }
    if (bits > 0) {
        r += kBase64[(acumulador << (6 - bits)) & 0x3F];
    }
    return r;
}

std::string DecodificarBase64(std::string_view texto)
{
    // Built once on first call; -1 marks every byte outside the alphabet.
    static const std::array<int, 256> kValor = [] {
        std::array<int, 256> v{};
        v.fill(-1);
        for (std::size_t i = 0; i < kBase64.size(); ++i) {
            v[static_cast<unsigned char>(kBase64[i])] = static_cast<int>(i);
        }
        return v;
    }();
    std::string r;
    r.reserve(texto.size() * 3 / 4);
    std::uint32_t acumulador = 0;
    int bits = 0;
    for (const char ch : texto) {
        const int v = kValor[static_cast<unsigned char>(ch)];
        if (v < 0) {
            break;
        }
        acumulador = (acumulador << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        // After an output byte at most 5 bits remain, so a single byte per character is enough;
        // the last 2 or 4 bits of a group of 3 or 2 characters are dropped.
        if (bits >= 8) {
            bits -= 8;
            r += static_cast<char>((acumulador >> bits) & 0xFF);
            acumulador &= (1U << bits) - 1;
        }
    }
    return r;
}

bool ValidarCNPJ(std::string_view texto)
{
    // Exactly fourteen characters: padding short text with zeros would let "191" pass as a company's CNPJ.
    const std::string cnpj = Aparar(texto);
    if (cnpj.size() != 14) {
        return false;
    }
    std::array<int, 14> v{};
    bool soZeros = true;
    for (std::size_t i = 0; i < 14; ++i) {
        const char c = cnpj[i];
        const bool digito = c >= '0' && c <= '9';
        const bool letra = c >= 'A' && c <= 'Z';
        if (!digito && !(letra && i < 12)) {
            return false;
        }
        // Letters map by their code minus 48: 'A' becomes 17 and 'Z' becomes 42.
        v[i] = c - '0';
        soZeros = soZeros && c == '0';
    }
    // Fourteen zeros pass the arithmetic but name no company: a blank field must not count as a CNPJ.
    if (soZeros) {
        return false;
    }
    constexpr std::array<int, 13> kPesos = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    // With quantos 12 the weights are 5,4,3,2,9,8,7,6,5,4,3,2 for the first check digit; 13 puts 6
    // in front for the second, which also weighs the first check digit. A remainder of 0 or 1
    // gives 0, otherwise 11 minus it: remainder 7 gives 4.
    auto digitoVerificador = [&](std::size_t quantos) {
        int soma = 0;
        for (std::size_t i = 0; i < quantos; ++i) {
            soma += v[i] * kPesos[13 - quantos + i];
        }
        const int resto = soma % 11;
        return resto < 2 ? 0 : 11 - resto;
    };
    return digitoVerificador(12) == v[12] && digitoVerificador(13) == v[13];
}

std::string NovoGuid()
{
    try {
        std::random_device rd;
        std::array<std::uint8_t, 16> b{};
        // Four 32-bit draws fill the 16 bytes, low byte first.
        for (std::size_t i = 0; i < b.size(); i += 4) {
            const std::uint32_t x = rd();
            for (std::size_t k = 0; k < 4; ++k) {
                b[i + k] = static_cast<std::uint8_t>(x >> (8 * k));
            }
        }
        b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40); // version 4: random
        b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
        constexpr std::string_view kHex = "0123456789abcdef";
        std::string r;
        r.reserve(36);
        for (std::size_t i = 0; i < b.size(); ++i) {
            // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 digit groups.
            if (i == 4 || i == 6 || i == 8 || i == 10) {
                r += '-';
            }
            r += kHex[b[i] >> 4];
            r += kHex[b[i] & 0x0F];
        }
        return r;
    }
    catch (const std::exception&) {
        return {};
    }
}

std::string Aparar(std::string_view texto)
{
    while (!texto.empty() && Branco(texto.front())) {
        texto.remove_prefix(1);
    }
    while (!texto.empty() && Branco(texto.back())) {
        texto.remove_suffix(1);
    }
    return std::string(texto);
}

std::size_t ContarCaracteres(std::string_view texto)
{
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < texto.size()) {
        // A truncated final character still counts as one.
        i += TamanhoUtf8(static_cast<unsigned char>(texto[i]));
        ++n;
    }
    return n;
}

std::string CortarTexto(std::string_view texto, std::size_t n)
{
    // Plain ASCII (the common case) within the limit needs no walk.
    if (texto.size() <= n) {
        return std::string(texto);
    }
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < texto.size(); ++k) {
        i += TamanhoUtf8(static_cast<unsigned char>(texto[i]));
    }
    // min covers a final multi-byte character truncated in the text.
    return std::string(texto.substr(0, std::min(i, texto.size())));
}

bool IgualSemCaixa(std::string_view a, std::string_view b)
{
    // Byte lengths must match; only A-Z are folded, so accented letters compare as raw bytes.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

std::string Maiusculas(std::string_view texto)
{
    std::string r(texto);
    for (auto& c : r) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return r;
}

std::string Minusculas(std::string_view texto)
{
    std::string r(texto);
    for (auto& c : r) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return r;
}

std::string Juntar(std::initializer_list<std::string_view> partes)
{
    // Two passes over the pieces so the result is allocated once.
    std::size_t tamanho = 0;
    for (const std::string_view p : partes) {
        tamanho += p.size();
    }
    std::string r;
    r.reserve(tamanho);
    for (const std::string_view p : partes) {
        r.append(p);
    }
    return r;
}

} // namespace tecoro
