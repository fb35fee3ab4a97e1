// What the printed documents share: template filling, the QR picture, the maker's addresses, and the roll
// printer settings of "config.ini" with the one roll print that every document goes through.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tecoro {

// The maker's web addresses: the receipt's and the roll list's last line, the test slip's line, and the test
// slip's QR content.
inline constexpr const char* kEnderecoComprovante = "www.tecoro.com.br";
inline constexpr const char* kEnderecoEmpresa = "www.tecorosistemas.com.br";
inline constexpr const char* kEnderecoProduto = "https://www.tecoro.com.br/pix";

// Replaces each placeholder, in the given order, at its first occurrence in the template without regard to
// case. Only the template's own text is searched: a value put in earlier is never taken for a placeholder.
std::string PreencherModelo(const std::string& modelo, const std::vector<std::pair<std::string, std::string>>& valores);

} // namespace tecoro
