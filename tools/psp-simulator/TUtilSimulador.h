// Small helpers of the simulator: clock texts, random identifiers, the BR Code of a charge, compression, query
// strings and JSON members.
#pragma once

#include <chrono>
#include <httplib.h>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>

namespace tecoro::simulador {

using TRelogio = std::chrono::system_clock;
using TJson = nlohmann::ordered_json;

// UTC time as the PIX API writes it: 2026-12-13T10:00:00.123Z.
std::string HorarioISO(TRelogio::time_point t);
// UTC time compact, yyyymmddhhnn, as inside an end-to-end id.
std::string HorarioCompacto(TRelogio::time_point t);
// An RFC 3339 date-time ("2026-12-13T10:00:00.123-03:00", "...Z"), milliseconds kept; std::nullopt when malformed.
std::optional<TRelogio::time_point> LerHorario(const std::string& texto);

// Random letters and digits (upper case and digits only when `soMaiusculas`).
std::string TextoAleatorio(std::mt19937_64& gerador, size_t tamanho, bool soMaiusculas = false);

// The "Pix Copia e Cola" payload of a dynamic charge: EMV tags with the location, the amount and a CRC16.
std::string BRCodeDinamico(const std::string& location, const std::string& valor);
// The longest location the payload's field 26 holds ("br.gov.bcb.pix" and the location within 99 characters).
inline constexpr std::size_t kMaximoLocation = 77;

// "gzip" (RFC 1952), "deflate" (zlib stream, RFC 1950) or "zip" (an archive with one deflated entry) of `dados`;
// throws std::runtime_error on other names.
std::string Comprimir(const std::string& dados, const std::string& tipo);

// Standard Base64 with padding; std::nullopt when malformed. An empty text decodes to an empty text.
std::optional<std::string> DecodificarBase64(const std::string& texto);

// The Content-Encoding that announces a compression: the name itself, "compress" for "zip".
std::string CodificacaoDoConteudo(const std::string& tipo);
bool CompressaoConhecida(const std::string& tipo);

// True when `txid` has 26 to 35 ASCII letters and digits (the create-by-PUT rule).
bool TxIdValido(const std::string& txid);
// True for a PIX amount text: digits, a point and two decimals ("25.50").
bool ValorValido(const std::string& valor);

// ASCII letters lower-cased.
std::string Minusculas(std::string s);
bool ComecaCom(const std::string& s, const std::string& prefixo);
// name=value pairs of a query or a form body ("+" and "%XX" decoded); the first occurrence of a name wins.
std::map<std::string, std::string> LerFormulario(const std::string& texto);
// The value of a name; empty when absent.
std::string Campo(const std::map<std::string, std::string>& campos, const std::string& nome);

// The text as a JSON object; std::nullopt when malformed or not an object.
std::optional<TJson> ObjetoJson(const std::string& texto);
// A string member's text; `padrao` when absent or not a string.
std::string TextoJson(const TJson& j, const char* membro, const std::string& padrao = {});
// A JSON answer; invalid UTF-8 in it is replaced, never thrown on.
void ResponderJson(httplib::Response& res, int status, const TJson& j);

} // namespace tecoro::simulador
