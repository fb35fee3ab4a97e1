/*
 * Two text helpers for printed documents. ContatoDaLoja formats the shop's site and telephone for
 * a receipt's last line. PreencherModelo fills a template's placeholders while keeping the
 * inserted values out of later searches.
 */
#include "printing/ui/TkoDocumento.h"

#include "domain/TkoUtil.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace tecoro {

std::string ContatoDaLoja(const std::string& site, const std::string& telefone)
{
    // Every non-digit is dropped first, so "(11) 98765-4321" and "11987654321" give the same
    // digits.
    std::string digitos;
    std::copy_if(telefone.begin(), telefone.end(), std::back_inserter(digitos),
                 [](unsigned char c) { return std::isdigit(c) != 0; });
    std::string fone = digitos;
    // Only 10 or 11 digits get a mask. 11987654321 has meio 7 and gives "(11) 98765-4321";
    // 1132345678 has meio 6 and gives "(11) 3234-5678". Any other length prints the bare digits.
    if (digitos.size() == 10 || digitos.size() == 11) {
        const std::size_t meio = digitos.size() - 4;
        const std::string_view d(digitos);
        fone = Juntar({"(", d.substr(0, 2), ") ", d.substr(2, meio - 2), "-", d.substr(meio)});
    }
    std::string s = site;
    // A site of only spaces or tabs ends up empty: this erase removes everything, then
    // find_last_not_of gives npos, and npos + 1 is 0.
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    if (s.empty() || fone.empty()) {
        return s + fone;
    }
    return s + " - " + fone;
}

std::string PreencherModelo(const std::string& modelo, const std::vector<std::pair<std::string, std::string>>& valores)
{
    // The text as pieces; only template pieces are searched, so values are never scanned again.
    struct TPedaco
    {
        std::string Texto;
        bool DoModelo;
    };
    std::vector<TPedaco> pedacos{{modelo, true}};
    for (const auto& [marca, valor] : valores) {
        const std::string procura = Minusculas(marca);
        for (std::size_t i = 0; i < pedacos.size(); ++i) {
            if (!pedacos[i].DoModelo) {
                continue;
            }
            const std::size_t pos = Minusculas(pedacos[i].Texto).find(procura);
            if (pos == std::string::npos) {
                continue;
            }
            std::string antes = pedacos[i].Texto.substr(0, pos);
            std::string depois = pedacos[i].Texto.substr(pos + marca.size());
            pedacos[i].Texto = std::move(antes);
            pedacos.insert(pedacos.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                           {TPedaco{valor, false}, TPedaco{std::move(depois), true}});
            // Stopping here means each placeholder replaces only its first match: "{nome} e
            // {nome}" with Ana gives "Ana e {nome}".
            break;
        }
    }
    std::string resultado;
    for (const auto& p : pedacos) {
        resultado += p.Texto;
    }
    return resultado;
}

} // namespace tecoro
