// What the printed documents share: template filling, the QR picture, the maker's addresses, and the roll
// printer settings of "config.ini" with the one roll print that every document goes through.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tecoro {

// The last line of the shop's receipts and lists: its site and telephone (as "(11) 98765-4321"), whichever
// are filled, joined by " - "; empty when neither is.
std::string ContatoDaLoja(const std::string& site, const std::string& telefone);

// Replaces each placeholder, in the given order, at its first occurrence in the template without regard to
// case. Only the template's own text is searched: a value put in earlier is never taken for a placeholder.
std::string PreencherModelo(const std::string& modelo, const std::vector<std::pair<std::string, std::string>>& valores);

} // namespace tecoro
