/*
 * Builds the text pieces of PIX API URLs. It percent-encodes single path or query elements and
 * trims URLs to a known trailing-slash form. TQueryParams keeps an ordered name/value list that
 * AsURL joins into an encoded query string or form body.
 */
#include "pix/TPixURL.h"

#include "domain/TkoUtil.h"

#include <string_view>

namespace tecoro {

std::string CodificarElementoURL(const std::string& texto)
{
    static constexpr std::string_view kLivres = "!$'()*,-._~";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string r;
    // In the worst case every byte becomes three characters, so one reservation covers the whole
    // output.
    r.reserve(texto.size() * 3);
    for (char c : texto) {
        // Works on the unsigned byte so UTF-8 bytes at 0x80 and above split into two hex digits:
        // "é" gives "%C3%A9", a blank gives "%20".
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            kLivres.find(c) != std::string_view::npos) {
            r += c;
        }
        else {
            r += '%';
            r += kHex[b >> 4];
            r += kHex[b & 15];
        }
    }
    return r;
}

std::string SemBarraFinal(const std::string& url)
{
    std::string s = Aparar(url);
    // Strips every trailing slash, not just one: "a//" gives "a", and "/" alone gives "".
    while (!s.empty() && s.back() == '/') {
        s.pop_back();
    }
    return s;
}

std::string ComBarraFinal(const std::string& url)
{
    std::string s = Aparar(url);
    // An empty or blank URL becomes "/".
    if (s.empty() || s.back() != '/') {
        s += '/';
    }
    return s;
}

void TQueryParams::Values(const std::string& nome, const std::string& valor)
{
    // Linear search; a replaced name keeps its first position in the output order.
    for (auto& [n, v] : FItens) {
        if (n == nome) {
            v = valor;
            return;
        }
    }
    FItens.emplace_back(nome, valor);
}

std::string TQueryParams::AsURL() const
{
    std::string r;
    for (const auto& [n, v] : FItens) {
        // Nameless pairs are dropped, so "&" goes only between pairs actually written; an empty
        // value still gives "nome=".
        if (n.empty()) {
            continue;
        }
        if (!r.empty()) {
            r += '&';
        }
        r += CodificarElementoURL(n) + "=" + CodificarElementoURL(v);
    }
    return r;
}

} // namespace tecoro
