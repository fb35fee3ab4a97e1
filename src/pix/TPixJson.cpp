/*
 * Reads PSP answers into TJson and pulls typed fields out of them for the record classes. LerJson
 * tries TLeitorRapido first and falls back to the library's parser, which alone reports errors;
 * DescreverJsonInvalido turns those into EPixException. The accessors share JsonMembro, which
 * returns a shared null for a missing member or a non-object, so missing fields read as empty
 * text, zero or a zero amount. JsonTexto, JsonInteiro and JsonValor throw EPixException, naming
 * the field and the value, when a present value has the wrong kind.
 */
#include "pix/TPixJson.h"

#include "pix/TPixExcecoes.h"
#include "pix/TPixUtil.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tecoro {

namespace {

// A single shared null, returned by reference, so accessors can return const TJson& for missing
// members without a temporary.
const TJson& Nulo()
{
    static const TJson nulo;
    return nulo;
}

[[noreturn]] void ErroConversao(const std::string& nome, const std::string& valor)
{
    // Example: field "valor" holding "abc" gives: Valor "abc" inválido no campo "valor".
    throw EPixException(FormatarMensagem("Valor \"%s\" inválido no campo \"%s\"", {valor, nome}));
}

std::int64_t DeDouble(double d, const std::string& nome)
{
    // The bound sits just below the int64 maximum, so the cast is defined; NaN and infinities also
    // throw. The cast truncates toward zero, so 12.9 gives 12.
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) {
        ErroConversao(nome, std::to_string(d));
    }
    return static_cast<std::int64_t>(d);
}

// A quick reader for the plain JSON that PSPs send: no escapes in strings, integers without fraction or
// exponent, at most 64 levels. Anything else makes it give up, and the library's reader takes over with its
// own results and errors, so the two never disagree.
class TLeitorRapido
{
public:
    explicit TLeitorRapido(std::string_view t) : p(t.data()), fim(t.data() + t.size()) {}

    bool Ler(TJson& saida)
    {
        // A value followed by anything but whitespace fails, so "{} x" falls back to the library.
        if (!Valor(saida, 0)) {
            return false;
        }
        Brancos();
        return p == fim;
    }

private:
    const char* p;
    const char* fim;

    void Brancos()
    {
        while (p < fim && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) {
            ++p;
        }
    }

    bool Literal(std::string_view palavra)
    {
        // The whole word must be present, so "tru" or "nul" fails.
        if (static_cast<std::size_t>(fim - p) < palavra.size() || std::string_view(p, palavra.size()) != palavra) {
            return false;
        }
        p += palavra.size();
        return true;
    }

    // Well-formed UTF-8 sequence starting at p (RFC 3629); advances past it.
    bool SequenciaUTF8()
    {
        const auto b0 = static_cast<unsigned char>(*p);
        int extra;
        // The default range for the first continuation byte. It is narrowed below for lead bytes
        // whose sequences could be overlong, surrogates or above U+10FFFF.
        unsigned char min1 = 0x80, max1 = 0xBF;
        // C0 and C1 are excluded as lead bytes, since they could only start overlong forms.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1;
        }
        else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2;
            min1 = b0 == 0xE0 ? 0xA0 : 0x80;
            max1 = b0 == 0xED ? 0x9F : 0xBF;
        }
        else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3;
            min1 = b0 == 0xF0 ? 0x90 : 0x80;
            max1 = b0 == 0xF4 ? 0x8F : 0xBF;
        }
        else {
            return false;
        }
        // The lead byte needs extra continuation bytes after it: with extra 2, at least 3 bytes
        // must remain.
        if (fim - p <= extra) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(p[k]);
            if (k == 1 ? (b < min1 || b > max1) : (b < 0x80 || b > 0xBF)) {
                return false;
            }
        }
        p += extra + 1;
        return true;
    }

    bool Texto(std::string& saida)
    {
        ++p; // opening quote
        const char* ini = p;
        while (p < fim && *p != '"') {
            const auto c = static_cast<unsigned char>(*p);
            // Escapes and raw control characters make the reader give up; the library then decodes
            // or rejects them.
            if (c == '\\' || c < 0x20) {
                return false;
            }
            if (c >= 0x80) {
                if (!SequenciaUTF8()) {
                    return false;
                }
            }
            else {
                ++p;
            }
        }
        // No closing quote, so the reader falls back.
        if (p == fim) {
            return false;
        }
        // Without escapes, the bytes between the quotes are the string as is.
        saida.assign(ini, p);
        ++p;
        return true;
    }

    bool Numero(TJson& saida)
    {
        const char* ini = p;
        const bool negativo = *p == '-';
        if (negativo) {
            ++p;
        }
        const char* digitos = p;
        while (p < fim && *p >= '0' && *p <= '9') {
            ++p;
        }
        const auto n = p - digitos;
        // At most 18 digits always fit an int64, so from_chars cannot overflow. Leading zeros as
        // in "01", fractions and exponents are left to the library.
        if (n == 0 || n > 18 || (n > 1 && *digitos == '0') || (p < fim && (*p == '.' || *p == 'e' || *p == 'E'))) {
            return false;
        }
        std::int64_t v = 0;
        std::from_chars(ini, p, v);
        // Negative values are stored signed and others unsigned, matching the types the library's
        // reader assigns, so JsonInteiro's switch takes the same branch for either reader.
        if (negativo) {
            saida = v;
        }
        else {
            saida = static_cast<std::uint64_t>(v);
        }
        return true;
    }

    bool Valor(TJson& saida, int nivel)
    {
        Brancos();
        // Nesting deeper than 64 levels makes the reader give up, bounding its recursion; the
        // library then parses the text.
        if (p == fim || nivel > 64) {
            return false;
        }
        switch (*p) {
        case '{': {
            ++p;
            saida = TJson::object();
            Brancos();
            if (p < fim && *p == '}') {
                ++p;
                return true;
            }
            std::string chave;
            while (true) {
                Brancos();
                if (p == fim || *p != '"' || !Texto(chave)) {
                    return false;
                }
                Brancos();
                if (p == fim || *p != ':') {
                    return false;
                }
                ++p;
                // A repeated key writes into the same member, so the later value replaces the
                // earlier one.
                if (!Valor(saida[chave], nivel + 1)) {
                    return false;
                }
                Brancos();
                if (p == fim) {
                    return false;
                }
                if (*p == '}') {
                    ++p;
                    return true;
                }
                if (*p != ',') {
                    return false;
                }
                ++p;
            }
        }
        case '[': {
            ++p;
            saida = TJson::array();
            Brancos();
            if (p < fim && *p == ']') {
                ++p;
                return true;
            }
            while (true) {
                // The element is added first and then filled in place.
                saida.push_back(TJson());
                if (!Valor(saida.back(), nivel + 1)) {
                    return false;
                }
                Brancos();
                if (p == fim) {
                    return false;
                }
                if (*p == ']') {
                    ++p;
                    return true;
                }
                if (*p != ',') {
                    return false;
                }
                ++p;
            }
        }
        case '"': {
            std::string t;
            if (!Texto(t)) {
                return false;
            }
            saida = std::move(t);
            return true;
        }
        case 't':
            // The value is set before the word is checked; a mismatch fails the whole read, so the
            // partial result is discarded.
            saida = true;
            return Literal("true");
        case 'f':
            saida = false;
            return Literal("false");
        case 'n':
            saida = nullptr;
            return Literal("null");
        default:
            // Only a sign or a digit can start a number; any other character fails.
            return (*p == '-' || (*p >= '0' && *p <= '9')) && Numero(saida);
        }
    }
};

} // namespace

TJson LerJson(std::string_view texto)
{
    // Blank or empty text reads as an empty object, not an error.
    const std::string t = Aparar(texto);
    if (t.empty()) {
        return TJson::object();
    }
    TJson r;
    if (TLeitorRapido(t).Ler(r)) {
        return r;
    }
    try {
        return TJson::parse(t);
    }
    catch (const TJson::parse_error& e) {
        // Only syntax errors are translated, with a message starting "Resposta inválida do banco".
        throw EPixException(DescreverJsonInvalido("Resposta inválida do banco", e));
    }
}

std::string DescreverJsonInvalido(const std::string& oque, const std::exception& erro)
{
    std::string detalhe = erro.what();
    // The reader's own tag ("[json.exception.parse_error.101] ") says nothing to a person.
    if (!detalhe.empty() && detalhe.front() == '[') {
        if (const auto fim = detalhe.find("] "); fim != std::string::npos) {
            detalhe.erase(0, fim + 2);
        }
    }
    return oque + ": o conteúdo recebido não é um JSON válido (" + detalhe + ")";
}

std::string EscreverJson(const TJson& json)
{
    // Compact output, non-ASCII not escaped, and invalid UTF-8 replaced instead of throwing.
    return json.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

const TJson& JsonMembro(const TJson& obj, const std::string& nome)
{
    // Arrays, strings and null have no members, so they read as missing.
    if (!obj.is_object()) {
        return Nulo();
    }
    const auto it = obj.find(nome);
    // The result refers into obj or to the shared null, so it stays valid as long as obj does.
    return it == obj.end() ? Nulo() : *it;
}

const TJson& JsonObjeto(const TJson& obj, const std::string& nome)
{
    // A missing or non-object member yields this shared empty object, whose members callers can
    // read without checks.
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
        // Objects and arrays cannot be read as text, so they throw, naming the field.
        ErroConversao(nome, m.is_object() ? "{...}" : "[...]");
    default:
        // Numbers and booleans come back as their JSON text: 12.5 gives "12.5", true gives "true".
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
        // Unsigned values above the int64 maximum throw rather than wrap.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            ErroConversao(nome, std::to_string(u));
        }
        return static_cast<std::int64_t>(u);
    }
    case TJson::value_t::number_float:
        return DeDouble(m.get<double>(), nome);
    case TJson::value_t::boolean:
        // Booleans read as 1 and 0.
        return m.get<bool>() ? 1 : 0;
    case TJson::value_t::null:
    case TJson::value_t::discarded:
        return 0;
    case TJson::value_t::string: {
        // Strings are trimmed, and a blank string reads as 0.
        const std::string t = Aparar(m.get_ref<const std::string&>());
        if (t.empty()) {
            return 0;
        }
        std::int64_t v = 0;
        const char* fim = t.data() + t.size();
        auto [p, ec] = std::from_chars(t.data(), fim, v);
        // The whole text must be an integer: " 42 " gives 42.
        if (ec == std::errc() && p == fim) {
            return v;
        }
        double d = 0;
        // Otherwise a plain decimal is tried and truncated: "42.7" gives 42, while "1e3" stops at
        // the "e" and throws.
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
    // Values outside the int32 range throw instead of being narrowed.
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
        // Numbers are dumped to text and go through the same LerValorPIX as strings, so 10.5 and
        // "10.50" share one reader.
        return LerValorPIX(m.dump());
    case TJson::value_t::null:
    case TJson::value_t::discarded:
        return {};
    default:
        // A boolean shows its text in the error; objects and arrays both show "{...}".
        ErroConversao(nome, m.is_boolean() ? m.dump() : "{...}");
    }
}

TkoMoeda JsonValorTolerante(const TJson& obj, const std::string& nome)
{
    const TJson& m = JsonMembro(obj, nome);
    // Strings and numbers go through LerValorPIXTolerante instead of LerValorPIX.
    if (m.is_string()) {
        return LerValorPIXTolerante(m.get_ref<const std::string&>());
    }
    if (m.is_number()) {
        return LerValorPIXTolerante(m.dump());
    }
    // Anything but a string or a number, including a missing member, reads as a zero amount
    // instead of throwing.
    return {};
}

} // namespace tecoro
