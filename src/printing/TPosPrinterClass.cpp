#include "printing/TPosPrinterClass.h"

#include "printing/TPosPrinter.h"

#include <algorithm>

namespace tecoro {

TConjuntoTags ConjuntoDeTags(std::initializer_list<TTagId> tags)
{
    TConjuntoTags c;
    for (const TTagId t : tags) {
        c.set(static_cast<std::size_t>(t));
    }
    return c;
}

std::string Byte(int v)
{
    return std::string(1, static_cast<char>(std::clamp(v, 0, 255)));
}

std::string LE16(int v)
{
    v = std::clamp(v, 0, 65535);
    return Byte(v & 0xFF) + Byte(v >> 8);
}

int ValorKeyCode(int kc)
{
    return kc >= '0' && kc <= '9' ? kc - '0' : kc;
}

// ---- plain-text model

TPosPrinterClass::TPosPrinterClass(TPosPrinter& dono) : FPosPrinter(dono) {}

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

// ---- Epson ESC/POS

TEscPosEpson::TEscPosEpson(TPosPrinter& dono) : TPosPrinterClass(dono)
{
    ModeloStr = "EscPosEpson";
    RazaoColunaFonte = TPosRazaoColunaFonte{};
    Cmd.Zera = "\x1B\x40";
    Cmd.EspacoEntreLinhasPadrao = "\x1B\x32";
    Cmd.EspacoEntreLinhas = "\x1B\x33";
    Cmd.FonteNormal = std::string("\x1B\x21\x00", 3);
    Cmd.FonteA = std::string("\x1B\x4D\x00", 3);
    Cmd.FonteB = "\x1B\x4D\x01";
    Cmd.LigaNegrito = "\x1B\x45\x01";
    Cmd.DesligaNegrito = std::string("\x1B\x45\x00", 3);
    Cmd.LigaExpandido = "\x1D\x21\x10";
    Cmd.DesligaExpandido = std::string("\x1D\x21\x00", 3);
    Cmd.LigaAlturaDupla = "\x1D\x21\x01";
    Cmd.DesligaAlturaDupla = std::string("\x1D\x21\x00", 3);
    Cmd.LigaSublinhado = "\x1B\x2D\x01";
    Cmd.DesligaSublinhado = std::string("\x1B\x2D\x00", 3);
    Cmd.LigaInvertido = "\x1D\x42\x01";
    Cmd.DesligaInvertido = std::string("\x1D\x42\x00", 3);
    Cmd.LigaCondensado = "\x0F";
    Cmd.DesligaCondensado = "\x12";
    Cmd.AlinhadoEsquerda = std::string("\x1B\x61\x00", 3);
    Cmd.AlinhadoCentro = "\x1B\x61\x01";
    Cmd.AlinhadoDireita = "\x1B\x61\x02";
    Cmd.CorteTotal = std::string("\x1D\x56\x00", 3);
    Cmd.CorteParcial = "\x1D\x56\x01";
    Cmd.Beep = std::string("\x1B\x28\x41\x05\x00\x61\x64\x01\x32\x32", 10);
    Cmd.LigaModoPagina = "\x1B\x4C";
    Cmd.DesligaModoPagina = "\x1B\x53";
    Cmd.ImprimePagina = "\x1B\x0C";
    TagsNaoSuportadas = ConjuntoDeTags({TTagId::tgMSI, TTagId::tgItalicoLiga, TTagId::tgItalicoDesliga});
}

std::string TEscPosEpson::ComandoFonteCombinada(TPosTipoFonte tipo, bool ligar, unsigned bitItalico,
                                                bool fonteBCondensa)
{
    TPosFonte f = FPosPrinter.FonteStatus;
    f.Definir(tipo, ligar);
    unsigned n = 0;
    if (f.Tem(TPosTipoFonte::ftCondensado) || (fonteBCondensa && f.Tem(TPosTipoFonte::ftFonteB))) {
        n |= 0x01;
    }
    if (f.Tem(TPosTipoFonte::ftNegrito)) {
        n |= 0x08;
    }
    if (f.Tem(TPosTipoFonte::ftAlturaDupla)) {
        n |= 0x10;
    }
    if (f.Tem(TPosTipoFonte::ftExpandido)) {
        n |= 0x20;
    }
    if (f.Tem(TPosTipoFonte::ftSublinhado)) {
        n |= 0x80;
    }
    if (bitItalico != 0 && f.Tem(TPosTipoFonte::ftItalico)) {
        n |= bitItalico;
    }
    std::string r = "\x1B\x21" + Byte(static_cast<int>(n));
    if (f.Tem(TPosTipoFonte::ftInvertido)) {
        r += Cmd.LigaInvertido;
    }
    if (bitItalico == 0 && f.Tem(TPosTipoFonte::ftItalico)) {
        r += Cmd.LigaItalico;
    }
    return r;
}

std::string TEscPosEpson::ComandoFonte(TPosTipoFonte tipo, bool ligar)
{
    switch (tipo) {
    case TPosTipoFonte::ftCondensado:
    case TPosTipoFonte::ftExpandido:
    case TPosTipoFonte::ftNegrito:
    case TPosTipoFonte::ftSublinhado:
    case TPosTipoFonte::ftAlturaDupla:
        return ComandoFonteCombinada(tipo, ligar, 0, false);
    default:
        return TPosPrinterClass::ComandoFonte(tipo, ligar);
    }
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
        for (std::size_t i = 0; i + 1 < digitos.size(); i += 2) {
            dados += static_cast<char>((digitos[i] - '0') * 10 + (digitos[i + 1] - '0'));
        }
        break;
    }
    default:
        return codigo; // symbologies the printer lacks print as text
    }
    if (dados.size() > 255) {
        dados.resize(255);
    }
    const auto& cb = p.ConfigBarras;
    const int largura = cb.LarguraLinha == 0 ? 2 : std::clamp(cb.LarguraLinha, 1, 4);
    const int altura = cb.Altura == 0 ? 50 : std::clamp(cb.Altura, 1, 255);
    return "\x1D\x77" + Byte(largura) + "\x1D\x68" + Byte(altura) + "\x1D\x48" + Byte(cb.MostrarCodigo ? 2 : 0) +
           "\x1D\x6B" + std::string(1, m) + Byte(static_cast<int>(dados.size())) + dados;
}

std::string TEscPosEpson::ComandoCodBarras(TTagId tag, const std::string& codigo)
{
    return ComandoCodBarrasEscPos(FPosPrinter, tag, codigo);
}

std::string TEscPosEpson::ComandoQrCode(std::string_view codigo)
{
    const auto& q = FPosPrinter.ConfigQRCode;
    std::string r;
    r.reserve(codigo.size() + 40);
    r += std::string("\x1D\x28\x6B\x04\x00\x31\x41", 7) + Byte('0' + q.Tipo()) + std::string(1, '\0');
    r += std::string("\x1D\x28\x6B\x03\x00\x31\x43", 7) + Byte(q.LarguraModulo());
    r += std::string("\x1D\x28\x6B\x03\x00\x31\x45", 7) + Byte('0' + q.ErrorLevel());
    r += "\x1D\x28\x6B" + LE16(static_cast<int>(codigo.size()) + 3) + "\x31\x50\x30";
    r += codigo;
    r += std::string("\x1D\x28\x6B\x03\x00\x31\x51\x30", 8);
    return r;
}

std::string TEscPosEpson::ComandoPaginaCodigo(TPosPaginaCodigo pagina)
{
    switch (pagina) {
    case TPosPaginaCodigo::pc437:
        return std::string("\x1B\x74\x00", 3);
    case TPosPaginaCodigo::pc850:
        return "\x1B\x74\x02";
    case TPosPaginaCodigo::pc852:
        return "\x1B\x74\x12";
    case TPosPaginaCodigo::pc860:
        return "\x1B\x74\x03";
    case TPosPaginaCodigo::pc1252:
        return "\x1B\x74\x10";
    default:
        return {};
    }
}

std::string TEscPosEpson::ComandoGaveta(int numero)
{
    const auto& g = FPosPrinter.ConfigGaveta;
    return "\x1B\x70" + Byte(numero < 2 ? 0 : 1) + Byte(g.TempoON) + Byte(g.TempoOFF);
}

std::string TEscPosEpson::ComandoConfiguraModoPagina()
{
    const auto& mp = FPosPrinter.ConfigModoPagina;
    static const int kDirecao[] = {0, 3, 2, 1};
    return "\x1B\x54" + Byte(kDirecao[static_cast<int>(mp.Direcao)]) + ComandoEspacoEntreLinhas(mp.EspacoEntreLinhas) +
           "\x1B\x57" + LE16(mp.Esquerda) + LE16(mp.Topo) + LE16(mp.Largura) + LE16(mp.Altura);
}

std::string TEscPosEpson::ComandoPosicionaModoPagina(int x, int y)
{
    return "\x1B\x24" + LE16(x) + "\x1D\x24" + LE16(y);
}

void TEscPosEpson::VerificarKeyCodes()
{
    const auto& l = FPosPrinter.ConfigLogo;
    if (l.KeyCode1 < 32 || l.KeyCode1 > 126) {
        throw EPosPrinterException("KeyCode1 deve estar entre 32 a 126");
    }
    if (l.KeyCode2 < 32 || l.KeyCode2 > 126) {
        throw EPosPrinterException("KeyCode2 deve estar entre 32 a 126");
    }
}

std::string TEscPosEpson::ComandoLogo()
{
    const auto& l = FPosPrinter.ConfigLogo;
    if (l.KeyCode2 != 0) {
        VerificarKeyCodes();
        return std::string("\x1D\x28\x4C\x06\x00\x30\x45", 7) + Byte(l.KeyCode1) + Byte(l.KeyCode2) + Byte(l.FatorX) +
               Byte(l.FatorY);
    }
    return "\x1C\x70" + Byte(ValorKeyCode(l.KeyCode1)) + Byte((l.FatorX > 1 ? 1 : 0) + (l.FatorY > 1 ? 2 : 0));
}

std::string TEscPosEpson::ComandoImprimirImagemRasterStr(const TImagemRaster& imagem)
{
    std::string r;
    if (FPosPrinter.ConfigLogo.KeyCode2 != 0) {
        // Stored as the printer's graphics buffer, then printed from it.
        const std::string dados = "\x30\x70\x30\x01\x01\x31" + LE16(imagem.Largura) + LE16(imagem.Altura) +
                                  std::string(imagem.Bits.begin(), imagem.Bits.end());
        if (dados.size() <= 65535) {
            r = "\x1D\x28\x4C" + LE16(static_cast<int>(dados.size()));
        }
        else {
            const auto n = static_cast<unsigned>(dados.size());
            r = "\x1D\x38\x4C" + Byte(static_cast<int>(n & 0xFF)) + Byte(static_cast<int>((n >> 8) & 0xFF)) +
                Byte(static_cast<int>((n >> 16) & 0xFF)) + Byte(static_cast<int>(n >> 24));
        }
        r += dados;
        r += std::string("\x1D\x28\x4C\x02\x00\x30\x32", 7);
        return r;
    }
    // Bands of 24 dot rows, each column three bytes with the top dot in the high bit.
    r = ComandoEspacoEntreLinhas(16);
    for (int topo = 0; topo < imagem.Altura; topo += 24) {
        r += "\x1B\x2A\x21" + LE16(imagem.Largura);
        for (int x = 0; x < imagem.Largura; ++x) {
            for (int k = 0; k < 3; ++k) {
                unsigned b = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int y = topo + k * 8 + bit;
                    if (y < imagem.Altura && imagem.Ponto(x, y)) {
                        b |= 0x80u >> bit;
                    }
                }
                r += static_cast<char>(b);
            }
        }
        r += Cmd.PuloDeLinha;
    }
    r += ComandoEspacoEntreLinhas(FPosPrinter.EspacoEntreLinhas);
    return r;
}

} // namespace tecoro
