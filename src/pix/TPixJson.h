// JSON access the PIX records and PSP classes share: members keep insertion order, output is compact,
// absent members and nulls read as empty or zero, numbers and numeric strings convert both ways.
#pragma once

#include "domain/TkoMoeda.h"

#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tecoro {

using TJson = nlohmann::ordered_json;

// Parses a PSP's answer; an empty (or blank) text gives an empty object. Malformed JSON throws EPixException
// "Resposta inválida do banco: o conteúdo recebido não é um JSON válido (<the reader's detail>)".
TJson LerJson(std::string_view texto);
// oque + ": o conteúdo recebido não é um JSON válido (" + the reader's detail + ")".
std::string DescreverJsonInvalido(const std::string& oque, const std::exception& erro);
// Compact text, UTF-8 kept as is; invalid UTF-8 bytes become U+FFFD instead of failing.
std::string EscreverJson(const TJson& json);

// The member, or a null value when absent or when obj is not an object. Never throws.
const TJson& JsonMembro(const TJson& obj, const std::string& nome);
// The member when it is an object, else an empty object.
const TJson& JsonObjeto(const TJson& obj, const std::string& nome);

// Text of a member: strings as they are, numbers and booleans as their JSON text, absent or null as "".
// Throws EPixException for an object or array.
std::string JsonTexto(const TJson& obj, const std::string& nome);
// Integer of a member: numbers (fractions cut), numeric strings ("." point), booleans as 0/1, absent as 0.
// Throws EPixException for text that is not a number and for values outside the range.
std::int64_t JsonInteiro(const TJson& obj, const std::string& nome);
std::int32_t JsonInteiro32(const TJson& obj, const std::string& nome);
// Amount of a member: a JSON number or a numeric string with "." point; throws EPixException otherwise.
TkoMoeda JsonValor(const TJson& obj, const std::string& nome);
// Amount read leniently (see LerValorPIXTolerante); never throws.
TkoMoeda JsonValorTolerante(const TJson& obj, const std::string& nome);

} // namespace tecoro
