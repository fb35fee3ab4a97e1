// The translation of the block tags ("<tag>content</tag>"): aligned text, barcodes, the QR code, images, and the
// settings a block carries (barcode, QR code, logo and page mode).
#include "printing/TImagemRaster.h"
#include "printing/TPosPrinter.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tecoro {

namespace {

// Trims spaces, tabs, CR and LF from both ends; content made only of those yields an empty view.
std::string_view Aparar(std::string_view s)
{
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos) {
        return {};
    }
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// The content as an integer; false when it is not one.
bool LerInteiro(std::string_view s, int& valor)
{
    // A leading '+' is dropped before from_chars, and the whole trimmed text must be consumed, so
    // "  +42 " gives 42 while "4x", "" and out-of-range values give false. valor is written only
    // on success, so a settings field passed straight in keeps its previous value on bad input.
    s = Aparar(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    int v = 0;
    const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || erro != std::errc() || fim != s.data() + s.size()) {
        return false;
    }
    valor = v;
    return true;
}

// Any integer counts (nonzero is true, so "2" is true), as do the words true and false in any
// case; anything else returns false and leaves valor unchanged.
bool LerBooleano(std::string_view s, bool& valor)
{
    int n = 0;
    if (LerInteiro(s, n)) {
        valor = n != 0;
        return true;
    }
    std::string t(Aparar(s));
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (t == "true") {
        valor = true;
        return true;
    }
    if (t == "false") {
        valor = false;
        return true;
    }
    return false;
}

std::string SoDigitos(std::string_view s)
{
    std::string r;
    for (const char c : s) {
        if (c >= '0' && c <= '9') {
            r += c;
        }
    }
    return r;
}

std::string SoAceitos(std::string_view s, std::string_view aceitos)
{
    std::string r;
    for (const char c : s) {
        if (aceitos.find(c) != std::string_view::npos) {
            r += c;
        }
    }
    return r;
}

// Keeps digits only, cuts them to n and left-pads with zeros to exactly n: "12-34" with n = 7
// becomes "0001234".
std::string DigitosFixos(std::string_view s, std::size_t n)
{
    std::string d = SoDigitos(s);
    if (d.size() > n) {
        d.resize(n);
    }
    return std::string(n - d.size(), '0') + d;
}

} // namespace

// Fixed-length symbologies get exactly 11, 12 or 7 digits, and every result is cut to 255 bytes.
std::string AjustarCodigoBarras(TTagId tag, std::string_view codigo)
{
    std::string r;
    switch (tag) {
    case TTagId::tgUPCA:
        r = DigitosFixos(codigo, 11);
        break;
    case TTagId::tgEAN13:
        r = DigitosFixos(codigo, 12);
        break;
    case TTagId::tgEAN8:
        r = DigitosFixos(codigo, 7);
        break;
    case TTagId::tgUPCE:
    case TTagId::tgCode128c:
    case TTagId::tgStd:
    case TTagId::tgCode11:
    case TTagId::tgMSI:
        r = SoDigitos(codigo);
        break;
    // Digits go in pairs here, so an odd count gets a leading zero: "12345" becomes "012345".
    case TTagId::tgInter:
        r = SoDigitos(codigo);
        if (r.size() % 2 != 0) {
            r.insert(r.begin(), '0');
        }
        break;
    case TTagId::tgCode39: {
        std::string maiusculas(codigo);
        std::transform(maiusculas.begin(), maiusculas.end(), maiusculas.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        r = SoAceitos(maiusculas, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%");
        break;
    }
    // Only bytes below 0x80 are kept.
    case TTagId::tgCode93:
        for (const char c : codigo) {
            if (static_cast<unsigned char>(c) < 0x80) {
                r += c;
            }
        }
        break;
    case TTagId::tgCodaBar:
        r = SoAceitos(codigo, "0123456789ABCDabcd$+-./:");
        break;
    default:
        r = std::string(codigo);
        break;
    }
    if (r.size() > 255) {
        r.resize(255);
    }
    return r;
}

// With tags ignored, the content returns raw, inner tags included. Otherwise inner formatting tags
// are translated first, and a tag the model lists as unsupported yields just that translated
// content. A model override comes next, then the generic handling.
std::string TPosPrinter::TraduzirBloco(const TTag& tag, std::string_view conteudo)
{
    if (FTags.IgnorarTags || tag.Id == TTagId::tgIgnorarTags) {
        return std::string(conteudo);
    }
    std::string traduzido = FTags.DecodificarTagsFormatacao(conteudo);
    if (FModeloObj->TagsNaoSuportadas.test(static_cast<std::size_t>(tag.Id))) {
        return traduzido;
    }
    std::string saida;
    if (FModeloObj->TraduzirTagBloco(tag, traduzido, saida)) {
        return saida;
    }
    return TraduzirBlocoGenerico(tag, traduzido);
}

std::string TPosPrinter::TraduzirBlocoGenerico(const TTag& tag, const std::string& conteudo)
{
    using T = TTagId;
    auto& m = *FModeloObj;
    int n = 0;
    bool b = false;
    // A negative column count counts as zero. Lengths are in bytes of the translated content, so
    // command bytes from inner tags count as columns.
    const auto colunas = static_cast<std::size_t>(std::max(0, ColunasFonte()));
    switch (tag.Id) {
    case T::tgBlocoEsquerda:
        return conteudo.size() >= colunas ? conteudo.substr(0, colunas)
                                          : conteudo + std::string(colunas - conteudo.size(), ' ');
    case T::tgBlocoDireita:
        return conteudo.size() >= colunas ? conteudo.substr(0, colunas)
                                          : std::string(colunas - conteudo.size(), ' ') + conteudo;
    // Odd spare space goes right: 48 columns and 11 bytes of content give 18 spaces before and 19
    // after.
    case T::tgBlocoCentro: {
        if (conteudo.size() >= colunas) {
            return conteudo.substr(0, colunas);
        }
        const std::size_t antes = (colunas - conteudo.size()) / 2;
        return std::string(antes, ' ') + conteudo + std::string(colunas - conteudo.size() - antes, ' ');
    }
    case T::tgAbreGavetaBloco:
        return m.ComandoGaveta(LerInteiro(conteudo, n) ? n : 1);
    // These settings tags produce no output; only content that parses changes the configuration
    // later tags use.
    case T::tgQRCodeTipo:
        if (LerInteiro(conteudo, n)) {
            ConfigQRCode.SetTipo(n);
        }
        return {};
    case T::tgQRCodeLargura:
        if (LerInteiro(conteudo, n)) {
            ConfigQRCode.SetLarguraModulo(n);
        }
        return {};
    case T::tgQRCodeError:
        if (LerInteiro(conteudo, n)) {
            ConfigQRCode.SetErrorLevel(n);
        }
        return {};
    case T::tgQRCode:
        return m.ComandoQrCode(conteudo);
    case T::tgBMP:
        return m.ComandoImprimirImagemRasterStr(LerImagemRaster(conteudo));
    case T::tgModoPaginaDirecao:
        // A non-integer or anything outside 0..3 sets direction 0.
        ConfigModoPagina.Direcao = static_cast<TPosDirecao>(LerInteiro(conteudo, n) && n >= 0 && n <= 3 ? n : 0);
        return {};
    case T::tgModoPaginaEsquerda:
        LerInteiro(conteudo, ConfigModoPagina.Esquerda);
        return {};
    case T::tgModoPaginaTopo:
        LerInteiro(conteudo, ConfigModoPagina.Topo);
        return {};
    case T::tgModoPaginaAltura:
        LerInteiro(conteudo, ConfigModoPagina.Altura);
        return {};
    case T::tgModoPaginaLargura:
        LerInteiro(conteudo, ConfigModoPagina.Largura);
        return {};
    case T::tgModoPaginaEspaco:
        LerInteiro(conteudo, ConfigModoPagina.EspacoEntreLinhas);
        return {};
    // "10,20" gives (10, 20), "15" gives (15, 0), and a side that does not parse becomes 0.
    case T::tgModoPaginaPosicao: {
        const auto virgula = conteudo.find(',');
        int x = 0;
        int y = 0;
        if (!LerInteiro(std::string_view(conteudo).substr(0, virgula), x)) {
            x = 0;
        }
        if (virgula == std::string::npos || !LerInteiro(std::string_view(conteudo).substr(virgula + 1), y)) {
            y = 0;
        }
        return m.ComandoPosicionaModoPagina(x, y);
    }
    case T::tgBarraMostrar:
        if (LerBooleano(conteudo, b)) {
            ConfigBarras.MostrarCodigo = b;
        }
        return {};
    case T::tgBarraLargura:
        LerInteiro(conteudo, ConfigBarras.LarguraLinha);
        return {};
    case T::tgBarraAltura:
        LerInteiro(conteudo, ConfigBarras.Altura);
        return {};
    case T::tgLogoImprimir:
        if (LerBooleano(conteudo, b)) {
            // The tag says whether to print, so the stored flag is its negation.
            ConfigLogo.IgnorarLogo = !b;
        }
        return {};
    case T::tgLogoKC1:
        LerInteiro(conteudo, ConfigLogo.KeyCode1);
        return {};
    case T::tgLogoKC2:
        LerInteiro(conteudo, ConfigLogo.KeyCode2);
        return {};
    case T::tgLogoFatorX:
        LerInteiro(conteudo, ConfigLogo.FatorX);
        return {};
    case T::tgLogoFatorY:
        LerInteiro(conteudo, ConfigLogo.FatorY);
        return {};
    default:
        // Barcode tags get their code adjusted to the symbology before the model builds the
        // command; other tags pass their content through.
        if (EhCodigoDeBarras(tag.Id)) {
            return m.ComandoCodBarras(tag.Id, AjustarCodigoBarras(tag.Id, conteudo));
        }
        return conteudo;
    }
}

} // namespace tecoro
