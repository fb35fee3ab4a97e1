#include "printing/TPaginaDeCodigo.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace tecoro {

namespace {

// Bytes that one unreadable character takes at t: a whole sequence when its continuation bytes are all
// there (a character the page lacks), else the lead byte and only the continuation bytes that follow it.
// Never more than one byte that is not a continuation byte, so an ASCII "<" after a stray lead survives.
std::size_t TamanhoIlegivel(std::string_view t)
{
    const auto b = static_cast<unsigned char>(t.front());
    std::size_t esperado = 1;
    if (b >= 0xC2 && b <= 0xDF) {
        esperado = 2;
    }
    else if (b >= 0xE0 && b <= 0xEF) {
        esperado = 3;
    }
    else if (b >= 0xF0 && b <= 0xF4) {
        esperado = 4;
    }
    std::size_t n = 1;
    while (n < esperado && n < t.size() && (static_cast<unsigned char>(t[n]) & 0xC0u) == 0x80u) {
        ++n;
    }
    return n;
}

// iconv_open's failure value, as its interface defines it.
const iconv_t kFalhou = reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)

// One converter per code page for the thread's life: opening one costs more than a receipt's conversion.
class TConversor
{
public:
    explicit TConversor(const char* pagina) : FCd(iconv_open(pagina, "UTF-8")) {}
    ~TConversor()
    {
        if (FCd != kFalhou) {
            iconv_close(FCd);
        }
    }
    TConversor(const TConversor&) = delete;
    TConversor& operator=(const TConversor&) = delete;

    std::string Converter(std::string_view texto)
    {
        std::string saida(texto.size(), '\0');
        if (FCd == kFalhou) {
            return std::string(texto);
        }
        iconv(FCd, nullptr, nullptr, nullptr, nullptr);
        char* entrada = const_cast<char*>(texto.data());
        std::size_t resta = texto.size();
        char* destino = saida.data();
        std::size_t livre = saida.size();
        while (resta > 0) {
            if (iconv(FCd, &entrada, &resta, &destino, &livre) != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                break; // cannot happen: an 8-bit page never needs more bytes than UTF-8
            }
            // A character this page lacks, or bytes that are not UTF-8 (also a truncated last one).
            const std::size_t n = TamanhoIlegivel(std::string_view(entrada, resta));
            entrada += n;
            resta -= n;
            *destino++ = '?';
            --livre;
        }
        saida.resize(saida.size() - livre);
        return saida;
    }

private:
    iconv_t FCd;
};

std::string SemAcentos(std::string_view texto)
{
    // Latin-1 letters U+00C0..U+00FF folded to their base letter; "?" marks the ones with none.
    static const char kBase[] = "AAAAAAACEEEEIIII"
                                "DNOOOOOxOUUUUYTs"
                                "aaaaaaaceeeeiiii"
                                "dnooooo/ouuuuyty";
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const auto b = static_cast<unsigned char>(texto[i]);
        if (b < 0x80) {
            const bool mantem = b == 0x08 || b == 0x0A || b == 0x0D || (b >= 0x20 && b <= 0x7E);
            saida.push_back(mantem ? static_cast<char>(b) : ' ');
            ++i;
            continue;
        }
        const std::size_t n = TamanhoIlegivel(texto.substr(i));
        char c = ' ';
        if (n == 2 && b <= 0xDF) {
            const unsigned cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(texto[i + 1]) & 0x3Fu);
            if (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7) {
                c = kBase[cp - 0xC0];
            }
        }
        saida.push_back(c);
        i += n;
    }
    return saida;
}

// Typographic punctuation the printers' DOS pages lack, folded to the plain marks they have, so a comment
// typed with a word processor's dashes and quotes prints readably rather than as "?".
std::string DobrarTipografia(std::string_view texto)
{
    struct TDobra
    {
        std::string_view De, Para;
    };
    static constexpr TDobra kDobras[] = {
        {"\u2014", "-"},  {"\u2013", "-"}, {"\u2012", "-"}, {"\u2212", "-"}, {"\u201C", "\""},  {"\u201D", "\""},
        {"\u201E", "\""}, {"\u2018", "'"}, {"\u2019", "'"}, {"\u201A", "'"}, {"\u2026", "..."}, {"\u2022", "-"},
    };
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        bool dobrou = false;
        // Every one of these starts with the byte 0xE2.
        if (static_cast<unsigned char>(texto[i]) == 0xE2) {
            for (const auto& d : kDobras) {
                if (texto.substr(i, d.De.size()) == d.De) {
                    saida += d.Para;
                    i += d.De.size();
                    dobrou = true;
                    break;
                }
            }
        }
        if (!dobrou) {
            saida += texto[i++];
        }
    }
    return saida;
}

bool SoASCII(std::string_view texto)
{
    for (const char c : texto) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string ConverterPaginaDeCodigo(std::string_view texto, TPosPaginaCodigo pagina)
{
    if (pagina == TPosPaginaCodigo::pcNone) {
        return SemAcentos(DobrarTipografia(texto));
    }
    if (pagina == TPosPaginaCodigo::pcUTF8 || SoASCII(texto)) {
        return std::string(texto); // every page here keeps ASCII as it is
    }
    // Windows-1252 has the typographic marks; the DOS pages do not.
    const std::string dobrado = pagina == TPosPaginaCodigo::pc1252 ? std::string(texto) : DobrarTipografia(texto);
    if (SoASCII(dobrado)) {
        return dobrado;
    }
    thread_local std::array<std::unique_ptr<TConversor>, 7> conversores;
    auto& c = conversores[static_cast<std::size_t>(pagina)];
    if (!c) {
        const char* nome = "IBM850";
        switch (pagina) {
        case TPosPaginaCodigo::pc437:
            nome = "IBM437";
            break;
        case TPosPaginaCodigo::pc852:
            nome = "IBM852";
            break;
        case TPosPaginaCodigo::pc860:
            nome = "IBM860";
            break;
        case TPosPaginaCodigo::pc1252:
            nome = "CP1252";
            break;
        default:
            break;
        }
        c = std::make_unique<TConversor>(nome);
    }
    return c->Converter(dobrado);
}

} // namespace tecoro
