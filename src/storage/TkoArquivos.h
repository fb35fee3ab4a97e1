// Helpers that touch files or need OpenSSL: the MD5 text and the checked file removal.
#pragma once

#include <string>

namespace tecoro {

// MD5 (RFC 1321) of the text's characters as 7-bit ASCII bytes, each other character (a whole UTF-8
// sequence) counting as "?"; 32 upper-case hexadecimal digits.
std::string HashMD5(const std::string& texto);

// Opens the file for reading, closes it and deletes it. When any step fails: with relatar, throws
// EkoArmazenamento("Não foi possível deletar o arquivo."); without it, the failure is ignored.
void ApagarArquivo(const std::string& caminho, bool relatar);

} // namespace tecoro
