#include "printing/TTextoLiteral.h"

#include <algorithm>
#include <cctype>

namespace tecoro {

std::string TextoLiteral(const std::string& valor)
{
    if (valor.find('<') == std::string::npos) {
        return valor;
    }
    static const std::string kFecha = "</ignorar_tags>";
    std::string minusculas = valor;
    std::transform(minusculas.begin(), minusculas.end(), minusculas.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The value must not end the block early: its own closing tag loses its "<".
    std::string corpo = valor;
    for (auto pos = minusculas.find(kFecha); pos != std::string::npos; pos = minusculas.find(kFecha, pos + 1)) {
        corpo[pos] = '[';
    }
    return "<ignorar_tags>" + corpo + kFecha;
}

} // namespace tecoro
