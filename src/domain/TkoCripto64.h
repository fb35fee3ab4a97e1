// Reversible scrambler for credentials kept in the database, and the credential format built on it.
// Stateless and thread-safe.
//
// Credential format. Criptografar only takes the 62 letters and digits, so secrets holding "+", "/", "-",
// "_", "." or accented letters could not be stored as such. CifrarCredencial keeps the plain form
// (Criptografar of the value, or of its Base64) whenever that works, so values that always worked are stored
// exactly as before and older databases read back unchanged. Any other value is stored as the two-character
// marker kMarcadorCredencial followed by Criptografar of the value escaped into letters and digits ("z"
// followed by two upper-case hexadecimal digits stands for one byte; "z" itself is escaped).
//
// Why the marker never collides: in every pair Criptografar writes, the check character is a function of the
// main character (for the first pair, x = A[idx(A[idx(m, T0)], T1)]). The marker is a first pair that breaks
// this rule, so no output of Criptografar, for any input at all, starts with it; a stored text is read the new
// way only when it does. Both forms stay within the 62 letters and digits.
#pragma once

#include "domain/TkoExcecao.h"

#include <string>
#include <string_view>

namespace tecoro {

class ECripto64 : public ETecoro
{
public:
    using ETecoro::ETecoro;
};

class TkoCripto64
{
public:
    // "1234567890QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm".
    static const std::string_view kAlfabeto;

    // Twice as long as cOrigem, letters and digits only. Throws ECripto64("TkoCripto64: Não é base64") on any
    // character outside the alphabet.
    static std::string Criptografar(std::string_view cOrigem);
    // The inverse (check characters are not verified); same failure on a character outside the alphabet.
    static std::string Decriptografar(std::string_view cOrigem);
};

// First pair of a credential stored in the escaped form (see above).
extern const std::string_view kMarcadorCredencial;

// Any value (any bytes) as stored text: comBase64 is the path stored as Criptografar(CodificarBase64(valor)),
// without it Criptografar(valor). Never throws for a value.
std::string CifrarCredencial(std::string_view valor, bool comBase64);
// Reads back what CifrarCredencial wrote, and every value stored the plain way. Throws ECripto64 on text
// that neither form can hold.
std::string DecifrarCredencial(std::string_view texto, bool comBase64);

} // namespace tecoro
