#include "pix/TPixJson.h"

#include "pix/TPixExcecoes.h"
#include "pix/TPixUtil.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tecoro {

namespace {

const TJson& Nulo()
{
    static const TJson nulo;
    return nulo;
}

[[noreturn]] void ErroConversao(const std::string& nome, const std::string& valor)
{
    throw EPixException(FormatarMensagem("Valor \"%s\" inválido no campo \"%s\"", {valor, nome}));
}

std::int64_t DeDouble(double d, const std::string& nome)
{
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) {
        ErroConversao(nome, std::to_string(d));
    }
    return static_cast<std::int64_t>(d);
}

} // namespace

TJson LerJson(std::string_view texto)
{
    const std::string t = Aparar(texto);
    if (t.empty()) {
        return TJson::object();
    }
    return TJson::parse(t);
}

std::string EscreverJson(const TJson& json)
{
    return json.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

const TJson& JsonMembro(const TJson& obj, const std::string& nome)
{
    if (!obj.is_object()) {
        return Nulo();
    }
    const auto it = obj.find(nome);
    return it == obj.end() ? Nulo() : *it;
}

const TJson& JsonObjeto(const TJson& obj, const std::string& nome)
{
    static const TJson vazio = TJson::object();
    const TJson& m = JsonMembro(obj, nome);
    return m.is_object() ? m : vazio;
}

std::string JsonTexto(const TJson& obj, const std::string& nome)
{
    const TJson& m = JsonMembro(obj, nome);
    switch (m.type()) {
    case TJson::value_t::string:
        return m.get_ref<const std::string&>();
    case TJson::value_t::null:
    case TJson::value_t::discarded:
        return {};
    case TJson::value_t::object:
    case TJson::value_t::array:
    case TJson::value_t::binary:
        ErroConversao(nome, m.is_object() ? "{...}" : "[...]");
    default:
        return m.dump();
    }
}

std::int64_t JsonInteiro(const TJson& obj, const std::string& nome)
{
    const TJson& m = JsonMembro(obj, nome);
    switch (m.type()) {
    case TJson::value_t::number_integer:
        return m.get<std::int64_t>();
    case TJson::value_t::number_unsigned: {
        const auto u = m.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            ErroConversao(nome, std::to_string(u));
        }
        return static_cast<std::int64_t>(u);
    }
    case TJson::value_t::number_float:
        return DeDouble(m.get<double>(), nome);
    case TJson::value_t::boolean:
        return m.get<bool>() ? 1 : 0;
    case TJson::value_t::null:
    case TJson::value_t::discarded:
        return 0;
    case TJson::value_t::string: {
        const std::string t = Aparar(m.get_ref<const std::string&>());
        if (t.empty()) {
            return 0;
        }
        std::int64_t v = 0;
        const char* fim = t.data() + t.size();
        auto [p, ec] = std::from_chars(t.data(), fim, v);
        if (ec == std::errc() && p == fim) {
            return v;
        }
        double d = 0;
        auto [pd, ecd] = std::from_chars(t.data(), fim, d, std::chars_format::fixed);
        if (ecd == std::errc() && pd == fim) {
            return DeDouble(d, nome);
        }
        ErroConversao(nome, t);
    }
    default:
        ErroConversao(nome, m.is_object() ? "{...}" : "[...]");
    }
}

std::int32_t JsonInteiro32(const TJson& obj, const std::string& nome)
{
    const std::int64_t v = JsonInteiro(obj, nome);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        ErroConversao(nome, std::to_string(v));
    }
    return static_cast<std::int32_t>(v);
}

TkoMoeda JsonValor(const TJson& obj, const std::string& nome)
{
    const TJson& m = JsonMembro(obj, nome);
    switch (m.type()) {
    case TJson::value_t::string:
        return LerValorPIX(m.get_ref<const std::string&>());
    case TJson::value_t::number_integer:
    case TJson::value_t::number_unsigned:
    case TJson::value_t::number_float:
        return LerValorPIX(m.dump());
    case TJson::value_t::null:
    case TJson::value_t::discarded:
        return {};
    default:
        ErroConversao(nome, m.is_boolean() ? m.dump() : "{...}");
    }
}

TkoMoeda JsonValorTolerante(const TJson& obj, const std::string& nome)
{
    const TJson& m = JsonMembro(obj, nome);
    if (m.is_string()) {
        return LerValorPIXTolerante(m.get_ref<const std::string&>());
    }
    if (m.is_number()) {
        return LerValorPIXTolerante(m.dump());
    }
    return {};
}

} // namespace tecoro
