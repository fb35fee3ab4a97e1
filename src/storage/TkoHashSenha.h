// Password hashes kept in the database: PBKDF2-HMAC-SHA256 with a random 16-byte salt, written as one
// self-describing text "pbkdf2-sha256$<iterations>$<salt, Base64>$<32-byte hash, Base64>" (Base64 without
// "=" padding, at most 100 characters).
#pragma once

#include <string>

namespace tecoro {

inline constexpr int kIteracoesSenha = 600000;

// The stored text of senha with a fresh salt from the system's random source. Throws EkoArmazenamento
// when the random source or the hash fails.
std::string HashSenha(const std::string& senha, int iteracoes = kIteracoesSenha);
// True when guardada is a text of HashSenha's form.
bool EhHashSenha(const std::string& guardada);
// True when guardada is HashSenha's text of senha; false for any other text, a malformed one included. The
// hashes are compared in constant time.
bool ConferirHashSenha(const std::string& senha, const std::string& guardada);
// Equality of two texts whose time depends only on their lengths.
bool IguaisTempoConstante(const std::string& a, const std::string& b);

} // namespace tecoro
