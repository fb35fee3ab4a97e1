// Fuzz target for the printer tag language fed with outside text (a comment, a name, a PSP's ids).
// First byte: model, code page and subject; second: the template around the value; the rest is the value.
// Subject "template": the whole rest is printed as a template and must only not crash.
// Subject "literal": the value, made literal and placed in a template, must print as text only. Precisely:
// let R be the bytes the port receives for the template with the literal value, and N the bytes for the
// same template with the value replaced by as many "x" as the value prints characters. R and N have the
// same length, and where they differ N holds "x" and R a byte that is no printer command (not a C0
// control, not DEL): so the value can neither change the template's commands nor add one of its own.
#include "TPortaGravada.h"

#include "printing/TPaginaDeCodigo.h"
#include "printing/TTextoLiteral.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

using namespace tecoro;

constexpr std::array kModelos{TPosPrinterModelo::ppEscPosEpson, TPosPrinterModelo::ppEscBematech,
                              TPosPrinterModelo::ppEscDaruma,   TPosPrinterModelo::ppEscEpsonP2,
                              TPosPrinterModelo::ppEscPosStar,  TPosPrinterModelo::ppEscSunmi,
                              TPosPrinterModelo::ppEscDiebold,  TPosPrinterModelo::ppTexto};

constexpr std::array kPaginas{TPosPaginaCodigo::pc850, TPosPaginaCodigo::pc437,  TPosPaginaCodigo::pc852,
                              TPosPaginaCodigo::pc860, TPosPaginaCodigo::pc1252, TPosPaginaCodigo::pcUTF8,
                              TPosPaginaCodigo::pcNone};

// What the system's documents put around outside text, and blocks a template may put around it.
constexpr std::array<std::pair<const char*, const char*>, 12> kModelosDeTexto{{
    {"", ""},
    {"<n>", "</n>"},
    {"</ae>  TxID.: ", ""},
    {"<ce>", "</ce>"},
    {"<ad>", "</ad>"},
    {"<ae>", "</ae>"},
    {"</zera></ce><a><e>", "</e></a>\n</corte_total>"},
    {"<ce><n>", "</n></ce>\n</linha_dupla>"},
    {"<ignorar_tags>a</ignorar_tags><ad>", "</ad><abre_gaveta>2</abre_gaveta>"},
    {"Nome: ", "\r\n</pular_linhas></corte_parcial>"},
    {"<e><ce>", " </ce></e><c>fim</c>"},
    {"<in><s>", "</s></in>"},
}};

std::string Imprimir(TPosPrinterModelo modelo, TPosPaginaCodigo pagina, const std::string& texto)
{
    teste::TImpressoraGravada p(modelo);
    p.Impressora.PaginaDeCodigo = pagina;
    try {
        return p.Imprimir(texto);
    }
    catch (const std::exception&) {
        return "\xFF<falhou>"; // a printer error is allowed, but must be the same for both prints
    }
}

// Characters the value prints: its literal form without the wrapper, converted as the printer converts it.
std::size_t CaracteresImpressos(const std::string& literal, TPosPaginaCodigo pagina)
{
    static const std::string kAbre = "<ignorar_tags>";
    static const std::string kFecha = "</ignorar_tags>";
    std::string corpo = literal;
    if (corpo.rfind(kAbre, 0) == 0) {
        corpo = corpo.substr(kAbre.size(), corpo.size() - kAbre.size() - kFecha.size());
    }
    return ConverterPaginaDeCodigo(corpo, pagina).size();
}

void Falhar(const char* motivo, const std::string& r, const std::string& n)
{
    std::fprintf(stderr, "%s\nR: %s\nN: %s\n", motivo, teste::Legivel(r).c_str(), teste::Legivel(n).c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    if (tamanho < 2 || tamanho > 4096) {
        return 0;
    }
    const auto modelo = kModelos[dados[0] % kModelos.size()];
    const auto pagina = kPaginas[(dados[0] / kModelos.size()) % kPaginas.size()];
    const bool soModelo = (dados[0] & 0x80u) != 0;
    const std::string valor(reinterpret_cast<const char*>(dados + 2), tamanho - 2);
    if (soModelo) {
        Imprimir(modelo, pagina, std::string(1, static_cast<char>(dados[1])) + valor);
        return 0;
    }
    const auto& [antes, depois] = kModelosDeTexto[dados[1] % kModelosDeTexto.size()];
    const std::string literal = TextoLiteral(valor);
    const std::string neutro = std::string(CaracteresImpressos(literal, pagina), 'x');
    const std::string r = Imprimir(modelo, pagina, antes + literal + depois);
    const std::string n = Imprimir(modelo, pagina, antes + ("<ignorar_tags>" + neutro + "</ignorar_tags>") + depois);
    if (r.size() != n.size()) {
        Falhar("o valor mudou o tamanho da saída", r, n);
    }
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i] == n[i]) {
            continue;
        }
        const auto b = static_cast<unsigned char>(r[i]);
        if (n[i] != 'x' || b < 0x20 || b == 0x7F) {
            Falhar("o valor produziu um comando", r, n);
        }
    }
    return 0;
}
