// Text rules shared by the PIX records, the BR Code and the PSP client: accent folding, PIX key
// types, identifier checks, amount and date-time texts. Pure functions; thread-safe.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"
#include "domain/TkoUtil.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tecoro {

enum class TPIXTipoChave { tchNenhuma, tchEmail, tchCPF, tchCNPJ, tchCelular, tchAleatoria };

std::string SomenteDigitos(std::string_view texto);

// Folds a UTF-8 text to printable ASCII through Windows-1252: accented letters lose their accents,
// characters the code page lacks become "?", other non-printable bytes become blanks.
std::string RemoverAcentos(std::string_view texto);

// Type of a PIX key (trimmed first): CPF or CNPJ (digits, or an alphanumeric CNPJ) with valid check
// digits, "+55" mobile number, e-mail address, random key (UUID form); tchNenhuma otherwise.
TPIXTipoChave IdentificarTipoChave(std::string_view chave);

// Empty when the trimmed txid holds minimo..maximo ASCII letters and digits, else the message.
std::string ConferirTxId(std::string_view txId, int maximo, int minimo);
// Empty when the text is empty or 32 ASCII letters and digits, else the message.
std::string ConferirEndToEndId(std::string_view e2eId);

// Validators behind the setters: empty when valid, else a message for the operator.
std::string ConferirCPF(std::string_view cpf);
// Digits, or twelve digits and upper-case letters followed by two check digits.
std::string ConferirCNPJ(std::string_view cnpj);
std::string ConferirEmail(std::string_view email);
std::string ConferirUF(std::string_view uf);
// Keeps what a CNPJ can hold: digits and letters (upper-cased).
std::string SomenteCaracteresCNPJ(std::string_view texto);

// Amount text of the PIX API: two decimals, "." point, no grouping, "-" when negative.
inline std::string FormatarValorPIX(TkoMoeda valor)
{
    return valor.FormatarPonto();
}
// Strict reader: "-12", "12.5", "0.01". Throws EPixException for anything else.
TkoMoeda LerValorPIX(std::string_view texto);
// Lenient reader: "." and "," both separate, the last one is the decimal point; 0 when still no number.
TkoMoeda LerValorPIXTolerante(std::string_view texto);

// "yyyy-mm-ddThh:nn:ss.zzz" plus the zone: "Z" for offset 0, "-hh:mm" for a positive offset
// (minutes from local time to UTC), "+hh:mm" for a negative one; offset -1 (unknown) writes no zone.
std::string FormatarDataHoraPIX(TDataHora valor, int offsetMinutos);
// Reads that form as written (no zone conversion). offset: 0 for "Z", -1 when the text has no zone.
// An empty text gives the zero date. Throws EPixException when the date part is not a valid date.
TDataHora LerDataHoraPIX(std::string_view texto, int& offsetMinutos);
// The system zone's offset as the PIX date-times write it: minutes behind UTC (180 for Brasília).
int OffsetLocalMinutos();

// CRC-16/CCITT-FALSE over the bytes (poly 0x1021, init 0xFFFF, no reflection, no final XOR).
std::uint16_t CalcularCRC16(std::string_view dados);

} // namespace tecoro
