// Small helpers of the simulator: clock texts, random identifiers, the BR Code of a charge, compression.
#pragma once

#include <chrono>
#include <optional>
#include <random>
#include <string>

namespace tecoro::simulador {

using TRelogio = std::chrono::system_clock;

// UTC time as the PIX API writes it: 2026-12-13T10:00:00.123Z.
std::string HorarioISO(TRelogio::time_point t);
// UTC time compact, yyyymmddhhnn, as inside an end-to-end id.
std::string HorarioCompacto(TRelogio::time_point t);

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

} // namespace tecoro::simulador
