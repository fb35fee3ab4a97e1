#include "printing/TTextoLiteral.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tecoro {

namespace {

// Length of the well-formed UTF-8 character at t (overlong forms, surrogates and code points past
// U+10FFFF excluded), or 0 when it is not one.
std::size_t CaractereUTF8(std::string_view t)
{
    const auto b = static_cast<unsigned char>(t[0]);
    auto c = [&](std::size_t i, unsigned char min = 0x80, unsigned char max = 0xBF) {
        return i < t.size() && static_cast<unsigned char>(t[i]) >= min && static_cast<unsigned char>(t[i]) <= max;
    };
    if (b < 0x80) {
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) {
        return c(1) ? 2 : 0;
    }
    if (b >= 0xE0 && b <= 0xEF) {
        const unsigned char min = b == 0xE0 ? 0xA0 : 0x80;
        const unsigned char max = b == 0xED ? 0x9F : 0xBF;
        return c(1, min, max) && c(2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const unsigned char min = b == 0xF0 ? 0x90 : 0x80;
        const unsigned char max = b == 0xF4 ? 0x8F : 0xBF;
        return c(1, min, max) && c(2) && c(3) ? 4 : 0;
    }
    return 0;
}

std::string Saneado(std::string_view valor)
{
    std::string saida;
    saida.reserve(valor.size());
    for (std::size_t i = 0; i < valor.size();) {
        const std::size_t n = CaractereUTF8(valor.substr(i));
        if (n == 0) {
            // One "?" for the broken sequence: its lead byte and the continuation bytes that follow it.
            const auto b = static_cast<unsigned char>(valor[i]);
            const std::size_t esperado = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            std::size_t k = 1;
            while (k < esperado && i + k < valor.size() &&
                   (static_cast<unsigned char>(valor[i + k]) & 0xC0u) == 0x80u) {
                ++k;
            }
            saida.push_back('?');
            i += k;
        }
        else if (n == 1) {
            const auto b = static_cast<unsigned char>(valor[i]);
            saida.push_back(b < 0x20 || b == 0x7F ? ' ' : valor[i]);
            ++i;
        }
        else {
            saida.append(valor.substr(i, n));
            i += n;
        }
    }
    return saida;
}

} // namespace

std::string TextoLiteral(const std::string& valor)
{
    std::string corpo = Saneado(valor);
    if (corpo.find('<') == std::string::npos) {
        return corpo;
    }
    static const std::string kFecha = "</ignorar_tags>";
    std::string minusculas = corpo;
    std::transform(minusculas.begin(), minusculas.end(), minusculas.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The value must not end the block early: its own closing tag loses its "<".
    for (auto pos = minusculas.find(kFecha); pos != std::string::npos; pos = minusculas.find(kFecha, pos + 1)) {
        corpo[pos] = '[';
    }
    return "<ignorar_tags>" + corpo + kFecha;
}

} // namespace tecoro
