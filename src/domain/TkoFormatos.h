// Number, date and boolean texts of the in-memory tables, in the Brazilian form ("," decimal point,
// "." thousands). Pure functions.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tecoro {

// Whole reais, rounded half away from zero.
std::int64_t ArredondarReais(TkoMoeda m);
// "%.15g" with a "," point: 1234,5.
std::string TextoDeReal(double v);
// No grouping and no trailing zeros: "12,5", "1234", "-0,0001".
std::string TextoDeMoeda(TkoMoeda m);
// By a display pattern: "#0.00" (1234,50), "#,0.00" (1.234,50), "#,##0.0#", "R$ #,0.00"; "0" is a required
// digit, "#" an optional one, "," in the integer part groups thousands. Rounded half away from zero; only the
// first ";" section is used.
std::string FormatarComPadrao(TkoMoeda m, std::string_view padrao);
// Trimmed decimal integer with an optional sign; nullopt otherwise.
std::optional<std::int64_t> LerTextoInteiro(std::string_view t);
// "1234.5", "1.234,5", "-0,25"; nullopt otherwise.
std::optional<double> LerTextoReal(std::string_view t);
// "hh:nn" or "hh:nn:ss" as a time of the zero date; nullopt otherwise.
std::optional<TDataHora> LerTextoHora(std::string_view t);
// "True"/"False", "Sim"/"Não", "S"/"N", "1"/"0" and the like, any case; nullopt otherwise.
std::optional<bool> LerTextoLogico(std::string_view t);

} // namespace tecoro
