/*
 * Holds the byte helpers the models share, the plain-text model's default commands and the ESC/POS
 * barcode builder. The defaults read the model's Cmd table and the owning TPosPrinter's settings,
 * so a subclass that only fills Cmd inherits them. ComandoCodBarrasEscPos is a free function that
 * reads the owner's barcode configuration.
 */
#include "printing/TPosPrinterClass.h"

#include "printing/TPosPrinter.h"

#include <algorithm>

namespace tecoro {

// Each tag sets the bit at its enumeration value, which is how TagsNaoSuportadas is tested.
TConjuntoTags ConjuntoDeTags(std::initializer_list<TTagId> tags)
{
    TConjuntoTags c;
    for (const TTagId t : tags) {
        c.set(static_cast<std::size_t>(t));
    }
    return c;
}

// Out-of-range values are clamped, not wrapped: 300 gives byte 255 and -1 gives 0.
std::string Byte(int v)
{
    return std::string(1, static_cast<char>(std::clamp(v, 0, 255)));
}

// Low byte first: 513 gives bytes 1 then 2.
std::string LE16(int v)
{
    v = std::clamp(v, 0, 65535);
    return Byte(v & 0xFF) + Byte(v >> 8);
}

// Only ASCII digits are converted ('5', i.e. 53, becomes 5); any other value is kept as is.
int ValorKeyCode(int kc)
{
    return kc >= '0' && kc <= '9' ? kc - '0' : kc;
}

// ---- plain-text model

TPosPrinterClass::TPosPrinterClass(TPosPrinter& dono) : FPosPrinter(dono) {}

// Zero selects the default spacing; a model with an empty spacing prefix sends nothing for other
// values.
std::string TPosPrinterClass::ComandoEspacoEntreLinhas(int espaco)
{
    if (espaco == 0) {
        return Cmd.EspacoEntreLinhasPadrao;
    }
    return Cmd.EspacoEntreLinhas.empty() ? std::string() : Cmd.EspacoEntreLinhas + Byte(espaco);
}

std::string TPosPrinterClass::ComandoInicializa()
{
    return ComandoEspacoEntreLinhas(FPosPrinter.EspacoEntreLinhas) + ComandoPaginaCodigo(FPosPrinter.PaginaDeCodigo);
}

std::string TPosPrinterClass::ComandoPuloLinhas(int linhas)
{
    std::string r;
    for (int i = 0; i < linhas; ++i) {
        r += ' ';
        r += Cmd.PuloDeLinha;
    }
    return r;
}

std::string TPosPrinterClass::ComandoFonte(TPosTipoFonte tipo, bool ligar)
{
    switch (tipo) {
    case TPosTipoFonte::ftCondensado:
        return ligar ? Cmd.LigaCondensado : Cmd.DesligaCondensado;
    case TPosTipoFonte::ftExpandido:
        return ligar ? Cmd.LigaExpandido : Cmd.DesligaExpandido;
    case TPosTipoFonte::ftNegrito:
        return ligar ? Cmd.LigaNegrito : Cmd.DesligaNegrito;
    case TPosTipoFonte::ftSublinhado:
        return ligar ? Cmd.LigaSublinhado : Cmd.DesligaSublinhado;
    case TPosTipoFonte::ftInvertido:
        return ligar ? Cmd.LigaInvertido : Cmd.DesligaInvertido;
    case TPosTipoFonte::ftItalico:
        return ligar ? Cmd.LigaItalico : Cmd.DesligaItalico;
    case TPosTipoFonte::ftFonteB:
        return ligar ? Cmd.FonteB : Cmd.FonteA;
    case TPosTipoFonte::ftAlturaDupla:
        return ligar ? Cmd.LigaAlturaDupla : Cmd.DesligaAlturaDupla;
    case TPosTipoFonte::ftNormal:
        break;
    }
    return {};
}

std::string ComandoCodBarrasEscPos(const TPosPrinter& p, TTagId tag, const std::string& codigo)
{
    char m = 0;
    std::string dados = codigo;
    switch (tag) {
    case TTagId::tgUPCA:
        m = 'A';
        break;
    case TTagId::tgUPCE:
        m = 'B';
        break;
    case TTagId::tgEAN13:
        m = 'C';
        break;
    case TTagId::tgEAN8:
        m = 'D';
        break;
    case TTagId::tgCode39:
        m = 'E';
        break;
    case TTagId::tgInter:
        m = 'F';
        break;
    case TTagId::tgCodaBar:
        m = 'G';
        break;
    case TTagId::tgCode93:
        m = 'H';
        break;
    case TTagId::tgCode128:
    case TTagId::tgCode128b:
    case TTagId::tgCode128a:
        m = 'I';
        // A code already starting with '{' keeps its own selector; otherwise {A is added for
        // tgCode128a and {B for the other two.
        if (dados.empty() || dados.front() != '{') {
            dados.insert(0, tag == TTagId::tgCode128a ? "{A" : "{B");
        }
        break;
    case TTagId::tgCode128c: {
        m = 'I';
        std::string digitos = codigo;
        if (digitos.size() % 2 != 0) {
            digitos.insert(digitos.begin(), '0');
        }
        dados = "{C";
        // Two digits pack into one byte after {C: "12345" is padded to "012345" and sends bytes 1,
        // 23, 45.
        for (std::size_t i = 0; i + 1 < digitos.size(); i += 2) {
            dados += static_cast<char>((digitos[i] - '0') * 10 + (digitos[i + 1] - '0'));
        }
        break;
    }
    default:
        return codigo; // symbologies the printer lacks print as text
    }
    // The length goes out as a single byte, hence the 255 cut.
    if (dados.size() > 255) {
        dados.resize(255);
    }
    const auto& cb = p.ConfigBarras;
    // A zero setting means the default (width 2, height 50); other values are clamped to 1..4 and
    // 1..255.
    const int largura = cb.LarguraLinha == 0 ? 2 : std::clamp(cb.LarguraLinha, 1, 4);
    const int altura = cb.Altura == 0 ? 50 : std::clamp(cb.Altura, 1, 255);
    return "\x1D\x77" + Byte(largura) + "\x1D\x68" + Byte(altura) + "\x1D\x48" + Byte(cb.MostrarCodigo ? 2 : 0) +
           "\x1D\x6B" + std::string(1, m) + Byte(static_cast<int>(dados.size())) + dados;
}

} // namespace tecoro
