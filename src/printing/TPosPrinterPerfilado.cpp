/*
 * Builds each printer model's commands from one resolved row. The constructor copies the row's
 * name, command table, column ratio and unsupported tags into the base class. Each override then
 * switches on the row's family for that command, or on ComandosEscPos. It falls back to the
 * TPosPrinterClass version when the family is the plain-text one or ComandosEscPos is off. The
 * settings are read from the owning printer (ConfigQRCode, ConfigGaveta, ConfigLogo,
 * ConfigModoPagina, FonteStatus) at call time, so a command reflects what the printer holds when
 * its tag is translated. The unnamed-namespace helpers build byte sequences that several families
 * share, and QrDaruma also writes back into the printer's QR settings.
 */
#include "printing/TPosPrinter.h"
#include "printing/TPosPrinterModelos.h"

#include <algorithm>
#include <charconv>

namespace tecoro {

namespace {

// Literals that hold a zero byte must go through Z with their length, because building a
// std::string from a plain char pointer stops at the first zero byte. Literals without one are
// concatenated directly.
std::string Z(const char* s, std::size_t n)
{
    return std::string(s, n);
}

// "L", "M", "Q", "H" for error levels 0 to 3.
char LetraDoNivel(int nivel)
{
    static const char kLetras[] = {'L', 'M', 'Q', 'H'};
    // Out-of-range levels are clamped rather than rejected: level 5 gives 'H' and -1 gives 'L'.
    return kLetras[std::clamp(nivel, 0, 3)];
}

// The number that two key codes write as characters ("0" and "7" write 7); -1 when they write none.
int NumeroDosKeyCodes(const TConfigLogo& l)
{
    const std::string s{static_cast<char>(l.KeyCode1), static_cast<char>(l.KeyCode2)};
    int n = 0;
    // The whole two-character string must be consumed. '1','A' stops after "1" and gives -1. A
    // KeyCode2 of 0 puts a zero byte in the second place and also gives -1.
    const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), n);
    return erro == std::errc() && fim == s.data() + s.size() ? n : -1;
}

std::string LogoPorNumero(const TConfigLogo& l, int k)
{
    // The last byte is the scale: 0, plus 1 when FatorX exceeds 1, plus 2 when FatorY does. FatorX
    // 2 with FatorY 1 gives 1, and both at 3 give 3; the size of a factor beyond 1 is not sent.
    return "\x1C\x70" + Byte(k) + Byte((l.FatorX > 1 ? 1 : 0) + (l.FatorY > 1 ? 2 : 0));
}

void VerificarKeyCodes(const TConfigLogo& l)
{
    // Both key codes must lie in the printable ASCII range. The checks run in order, so KeyCode2
    // is reported only once KeyCode1 passes.
    if (l.KeyCode1 < 32 || l.KeyCode1 > 126) {
        throw EPosPrinterException("KeyCode1 deve estar entre 32 a 126");
    }
    if (l.KeyCode2 < 32 || l.KeyCode2 > 126) {
        throw EPosPrinterException("KeyCode2 deve estar entre 32 a 126");
    }
}

std::string QrEpson(const TConfigQRCode& q, std::string_view codigo)
{
    std::string r;
    r.reserve(codigo.size() + 40);
    // This first block is exactly nine bytes (seven fixed, the type as a digit character, a zero),
    // which the model-zero form relies on when it replaces it. The width goes as a raw byte, the
    // type and error level as '0' plus the value.
    r += Z("\x1D\x28\x6B\x04\x00\x31\x41", 7) + Byte('0' + q.Tipo()) + std::string(1, '\0');
    r += Z("\x1D\x28\x6B\x03\x00\x31\x43", 7) + Byte(q.LarguraModulo());
    r += Z("\x1D\x28\x6B\x03\x00\x31\x45", 7) + Byte('0' + q.ErrorLevel());
    // The length counts the three bytes before the data plus the data, so a 20-character code
    // gives 23.
    r += "\x1D\x28\x6B" + LE16(static_cast<int>(codigo.size()) + 3) + "\x31\x50\x30";
    r += codigo;
    r += Z("\x1D\x28\x6B\x03\x00\x31\x51\x30", 8);
    return r;
}

std::string QrDaruma(TConfigQRCode& q, std::string_view codigo)
{
    // The width sent is clamped to 3..7 and taken before the raise below. A code over 256 bytes
    // with width 2 is therefore still sent with 3.
    const int largura = std::clamp(q.LarguraModulo(), 3, 7);
    // Level 0 is sent as a zero byte, not as 'L'; levels 1 to 3 become 'M', 'Q' and 'H'.
    int nivel = q.ErrorLevel() == 0 ? 0 : LetraDoNivel(q.ErrorLevel());
    if (codigo.size() > 256) {
        if (nivel == 0) {
            nivel = 'M';
        }
        if (q.LarguraModulo() < 4) {
            q.SetLarguraModulo(4); // large codes need the wider module from here on
        }
    }
    // The length also counts the width and level bytes: a 300-byte code at level 0 goes out with
    // 302 and level 'M'.
    return "\x1B\x81" + LE16(static_cast<int>(codigo.size()) + 2) + Byte(largura) + Byte(nivel) + std::string(codigo);
}

std::string PaginaCodigoEpson(TPosPaginaCodigo pagina)
{
    // Pages without a case give an empty string, which the prefixed family checks before adding
    // its prefix.
    switch (pagina) {
    case TPosPaginaCodigo::pc437:
        return Z("\x1B\x74\x00", 3);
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

std::string PaginaCodigoBematech(TPosPaginaCodigo pagina)
{
    // The same pages get numbers different from the Epson table, with UTF-8 added and 852 and 1252
    // absent.
    switch (pagina) {
    case TPosPaginaCodigo::pc437:
        return "\x1B\x74\x03";
    case TPosPaginaCodigo::pc850:
        return "\x1B\x74\x02";
    case TPosPaginaCodigo::pc860:
        return "\x1B\x74\x04";
    case TPosPaginaCodigo::pcUTF8:
        return "\x1B\x74\x08";
    default:
        return {};
    }
}

} // namespace

TPosPrinterPerfilado::TPosPrinterPerfilado(TPosPrinter& dono, TPerfilResolvido perfil)
    : TPosPrinterClass(dono), FPerfil(std::move(perfil))
{
    // Copying into the base members makes the base implementations and the generic tag
    // translation, which reads the model's Cmd, use this row's table.
    ModeloStr = FPerfil.Nome;
    Cmd = FPerfil.Cmd;
    RazaoColunaFonte = FPerfil.Razao;
    TagsNaoSuportadas = FPerfil.TagsNaoSuportadas;
}

std::string TPosPrinterPerfilado::ComandoCodBarras(TTagId tag, const std::string& codigo)
{
    // ESC/POS rows hand the tag to ComandoCodBarrasEscPos with the owning printer; the others use
    // the base class.
    if (FPerfil.Barras == TBarrasDoModelo::EscPos) {
        return ComandoCodBarrasEscPos(FPosPrinter, tag, codigo);
    }
    return TPosPrinterClass::ComandoCodBarras(tag, codigo);
}

std::string TPosPrinterPerfilado::ComandoQrCode(std::string_view codigo)
{
    // Held as a non-const reference because the Daruma form can change the module width stored in
    // the printer's settings.
    auto& q = FPosPrinter.ConfigQRCode;
    const int tamanho = static_cast<int>(codigo.size());
    // Every family but Texto returns inside the switch, and Texto breaks out to the base class.
    switch (FPerfil.Qr) {
    case TQrDoModelo::Texto:
        break;
    case TQrDoModelo::Epson:
        return QrEpson(q, codigo);
    case TQrDoModelo::EpsonModeloZero:
        // Drops QrEpson's nine-byte type block and puts in its place a fixed block whose last two
        // bytes are zero; everything after it is unchanged.
        return Z("\x1D\x28\x6B\x04\x00\x31\x41\x00\x00", 9) + QrEpson(q, codigo).substr(9);
    case TQrDoModelo::Bematech:
        // The module width is doubled (4 is sent as 8) and the error level goes as a raw byte. The
        // length here is the data alone.
        return "\x1D\x6B\x51" + Byte(q.ErrorLevel()) + Byte(2 * q.LarguraModulo()) + Z("\x00\x01", 2) + LE16(tamanho) +
               std::string(codigo);
    case TQrDoModelo::Elgin:
        // The width and raw Tipo go in a setup block, then the level letter and the data, ended by
        // a zero byte.
        return Z("\x1D\x6F\x00", 3) + Byte(q.LarguraModulo()) + std::string(1, '\0') + Byte(q.Tipo()) + "\x1D\x6B\x0B" +
               std::string(1, LetraDoNivel(q.ErrorLevel())) + "\x41\x2C" + std::string(codigo) + std::string(1, '\0');
    case TQrDoModelo::Daruma:
        return QrDaruma(q, codigo);
    case TQrDoModelo::Diebold: {
        // Only left alignment gives '0'; centre and right both give '1'.
        const char alinhamento = FPosPrinter.TipoAlinhamento == TPosTipoAlinhamento::alEsquerda ? '0' : '1';
        return Z("\x1B\x28\x6B\x03\x00\x31\x42", 7) + std::string(1, alinhamento) +
               Z("\x1B\x28\x6B\x03\x00\x31\x43", 7) + Byte(q.LarguraModulo()) + Z("\x1B\x28\x6B\x03\x00\x31\x45", 7) +
               Byte('0' + q.ErrorLevel()) + "\x1B\x28\x6B" + LE16(tamanho + 3) + "\x31\x50\x30" + std::string(codigo) +
               Z("\x1B\x28\x6B\x03\x00\x31\x51\x30", 8);
    }
    case TQrDoModelo::Custom:
        // Tipo 2 is sent as 0 and any other as 1. The width is raised to at least 2, and the error
        // level goes raw.
        return Z("\x1D\x28\x6B\x03\x00\x31\x41", 7) + Byte(q.Tipo() == 2 ? 0 : 1) +
               Z("\x1D\x28\x6B\x03\x00\x31\x42", 7) + Byte(std::max(2, q.LarguraModulo())) +
               Z("\x1D\x28\x6B\x03\x00\x31\x45", 7) + Byte(q.ErrorLevel()) + "\x1D\x28\x6B" + LE16(tamanho + 3) +
               "\x31\x50\x31" + std::string(codigo) + Z("\x1D\x28\x6B\x03\x00\x31\x51\x31", 8);
    case TQrDoModelo::ZJiang:
        // The width is capped at 8. Datecs below caps it at 14 and sends levels 0..3 as 1..4.
        return Z("\x1B\x5A\x00", 3) + std::string(1, LetraDoNivel(q.ErrorLevel())) +
               Byte(std::min(q.LarguraModulo(), 8)) + LE16(tamanho) + std::string(codigo);
    case TQrDoModelo::Datecs:
        return Z("\x1D\x53\x00\x1D\x51\x06", 6) + Byte(std::min(q.LarguraModulo(), 14)) + Byte(q.ErrorLevel() + 1) +
               LE16(tamanho) + std::string(codigo);
    }
    return TPosPrinterClass::ComandoQrCode(codigo);
}

std::string TPosPrinterPerfilado::ComandoPaginaCodigo(TPosPaginaCodigo pagina)
{
    switch (FPerfil.PaginaCodigo) {
    case TPaginaCodigoDoModelo::Nenhuma:
        break;
    case TPaginaCodigoDoModelo::Epson:
        return PaginaCodigoEpson(pagina);
    case TPaginaCodigoDoModelo::EpsonComPrefixo: {
        const std::string epson = PaginaCodigoEpson(pagina);
        // An unmapped page stays empty instead of becoming a bare prefix.
        return epson.empty() ? epson : "\x1C\x2E" + epson;
    }
    case TPaginaCodigoDoModelo::Bematech:
        return PaginaCodigoBematech(pagina);
    }
    return TPosPrinterClass::ComandoPaginaCodigo(pagina);
}

std::string TPosPrinterPerfilado::ComandoGaveta(int numero)
{
    const auto& g = FPosPrinter.ConfigGaveta;
    switch (FPerfil.Gaveta) {
    case TGavetaDoModelo::Nenhuma:
        break;
    case TGavetaDoModelo::Epson:
        // Numbers below 2, including 0 and negatives, select the first drawer and any other the
        // second. The times are sent as they stand.
        return "\x1B\x70" + Byte(numero < 2 ? 0 : 1) + Byte(g.TempoON) + Byte(g.TempoOFF);
    case TGavetaDoModelo::Bematech:
        // A single duration is sent, the longer of the two: TempoON 50 and TempoOFF 200 give 200.
        // The Elgin form below also ignores the drawer number.
        return (numero < 2 ? "\x1B\x76" : "\x1B\x80") + Byte(std::max(g.TempoON, g.TempoOFF));
    case TGavetaDoModelo::Elgin:
        return "\x1B\x76\x6E" + Byte(std::max(g.TempoON, g.TempoOFF));
    case TGavetaDoModelo::Daruma:
        // Fixed command: the drawer number and times are not used.
        return "\x1B\x70";
    case TGavetaDoModelo::Star:
        // TempoOFF is divided by 31 with integer division, so 200 gives 6.
        return "\x10\x14\x01" + Byte(g.SinalInvertido ? 1 : 0) + Byte(g.TempoOFF / 31);
    }
    return TPosPrinterClass::ComandoGaveta(numero);
}

std::string TPosPrinterPerfilado::ComandoInicializa()
{
    // Rows without a prefix hold an empty string, giving the base command alone.
    return FPerfil.PrefixoInicializa + TPosPrinterClass::ComandoInicializa();
}

std::string TPosPrinterPerfilado::ComandoFonteCombinada(TPosTipoFonte tipo, bool ligar) const
{
    const unsigned bitItalico = FPerfil.Fonte.BitItalico;
    // Works on a copy with the change applied, because FonteStatus is updated only after the tag
    // is translated; the byte thus describes the state the tag leaves. With bold on and <e>
    // arriving, n is 0x08 | 0x20 = 0x28.
    TPosFonte f = FPosPrinter.FonteStatus;
    f.Definir(tipo, ligar);
    unsigned n = 0;
    // Font B counts as condensed only in rows whose FonteBCondensa is set.
    if (f.Tem(TPosTipoFonte::ftCondensado) || (FPerfil.Fonte.FonteBCondensa && f.Tem(TPosTipoFonte::ftFonteB))) {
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
    // Inverted printing and table italic are not in the byte, so they are appended every time the
    // byte is sent while they are on.
    if (f.Tem(TPosTipoFonte::ftInvertido)) {
        r += Cmd.LigaInvertido;
    }
    if (bitItalico == 0 && f.Tem(TPosTipoFonte::ftItalico)) {
        r += Cmd.LigaItalico;
    }
    return r;
}

std::string TPosPrinterPerfilado::ComandoFonte(TPosTipoFonte tipo, bool ligar)
{
    const auto& combinadas = FPerfil.Fonte.Combinadas;
    // Only font types listed in the row's Combinadas take the combined byte; with an empty list
    // every change uses the table.
    if (std::find(combinadas.begin(), combinadas.end(), tipo) != combinadas.end()) {
        return ComandoFonteCombinada(tipo, ligar);
    }
    return TPosPrinterClass::ComandoFonte(tipo, ligar);
}

std::string TPosPrinterPerfilado::ComandoConfiguraModoPagina()
{
    if (!FPerfil.ComandosEscPos) {
        return TPosPrinterClass::ComandoConfiguraModoPagina();
    }
    const auto& mp = FPosPrinter.ConfigModoPagina;
    // Indexed by Direcao's numeric value: 1 is sent as 3 and 3 as 1, while 0 and 2 pass unchanged.
    static const int kDirecao[] = {0, 3, 2, 1};
    // Order sent: direction, line spacing, then the region as left, top, width, height.
    return "\x1B\x54" + Byte(kDirecao[static_cast<int>(mp.Direcao)]) + ComandoEspacoEntreLinhas(mp.EspacoEntreLinhas) +
           "\x1B\x57" + LE16(mp.Esquerda) + LE16(mp.Topo) + LE16(mp.Largura) + LE16(mp.Altura);
}

std::string TPosPrinterPerfilado::ComandoPosicionaModoPagina(int x, int y)
{
    if (!FPerfil.ComandosEscPos) {
        return TPosPrinterClass::ComandoPosicionaModoPagina(x, y);
    }
    return "\x1B\x24" + LE16(x) + "\x1D\x24" + LE16(y);
}

std::string TPosPrinterPerfilado::ComandoLogo()
{
    const auto& l = FPosPrinter.ConfigLogo;
    switch (FPerfil.Logo) {
    case TLogoDoModelo::Nenhum:
        break;
    case TLogoDoModelo::Epson:
        // A nonzero KeyCode2 selects the two-key form, validated first, with the factors sent raw.
        // Otherwise the logo is chosen by the number ValorKeyCode derives from KeyCode1.
        if (l.KeyCode2 != 0) {
            VerificarKeyCodes(l);
            return Z("\x1D\x28\x4C\x06\x00\x30\x45", 7) + Byte(l.KeyCode1) + Byte(l.KeyCode2) + Byte(l.FatorX) +
                   Byte(l.FatorY);
        }
        return LogoPorNumero(l, ValorKeyCode(l.KeyCode1));
    case TLogoDoModelo::Bematech: {
        if (l.KeyCode2 == 0) {
            return LogoPorNumero(l, ValorKeyCode(l.KeyCode1));
        }
        const int n = NumeroDosKeyCodes(l);
        // Two key codes are read as a two-digit number, and anything non-numeric falls back to
        // logo 1.
        return LogoPorNumero(l, n < 0 ? 1 : n);
    }
    case TLogoDoModelo::Daruma:
        // Fixed command: ConfigLogo is not read.
        return "\x16\x08\x16\x09";
    case TLogoDoModelo::Diebold: {
        const int n = NumeroDosKeyCodes(l);
        // Numbers are capped at 9 and non-numeric key codes give 0, so "12" selects 9.
        return "\x1D\x30\x39" + Byte(n < 0 ? 0 : std::min(n, 9));
    }
    case TLogoDoModelo::Unico:
        // printers that keep one logo only, selected as key code 1 with key code 2 at 0
        if (ValorKeyCode(l.KeyCode1) != 1 || l.KeyCode2 != 0) {
            throw EPosPrinterException(FPerfil.NomeNasMensagens + " apenas aceitas KeyCode1=1, KeyCode2=0");
        }
        return LogoPorNumero(l, 1);
    }
    return TPosPrinterClass::ComandoLogo();
}

std::string TPosPrinterPerfilado::ComandoImprimirImagemRasterStr(const TImagemRaster& imagem)
{
    if (!FPerfil.ComandosEscPos) {
        return TPosPrinterClass::ComandoImprimirImagemRasterStr(imagem);
    }
    std::string r;
    // The logo's KeyCode2 chooses between the buffered form and the band form.
    if (FPosPrinter.ConfigLogo.KeyCode2 != 0) {
        // Stored as the printer's graphics buffer, then printed from it.
        const std::string dados = "\x30\x70\x30\x01\x01\x31" + LE16(imagem.Largura) + LE16(imagem.Altura) +
                                  std::string(imagem.Bits.begin(), imagem.Bits.end());
        // Up to 65535 bytes the short length field is used; beyond that, four bytes lowest first,
        // so 70000 bytes are written as 70 11 01 00.
        if (dados.size() <= 65535) {
            r = "\x1D\x28\x4C" + LE16(static_cast<int>(dados.size()));
        }
        else {
            const auto n = static_cast<unsigned>(dados.size());
            r = "\x1D\x38\x4C" + Byte(static_cast<int>(n & 0xFF)) + Byte(static_cast<int>((n >> 8) & 0xFF)) +
                Byte(static_cast<int>((n >> 16) & 0xFF)) + Byte(static_cast<int>(n >> 24));
        }
        r += dados;
        r += Z("\x1D\x28\x4C\x02\x00\x30\x32", 7);
        return r;
    }
    // Bands of 24 dot rows, each column three bytes with the top dot in the high bit.
    r = ComandoEspacoEntreLinhas(16);
    // A height of 50 gives bands at 0, 24 and 48; the last band has two real rows and the rows
    // past Altura stay 0.
    for (int topo = 0; topo < imagem.Altura; topo += 24) {
        r += "\x1B\x2A\x21" + LE16(imagem.Largura);
        for (int x = 0; x < imagem.Largura; ++x) {
            for (int k = 0; k < 3; ++k) {
                unsigned b = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    // Row y is topo + 8k + bit, with bit 0 the top: topo 24, k 1 and bit 3 give
                    // row 35 and mask 0x10.
                    const int y = topo + k * 8 + bit;
                    if (y < imagem.Altura && imagem.Ponto(x, y)) {
                        b |= 0x80u >> bit;
                    }
                }
                r += static_cast<char>(b);
            }
        }
        // Each band ends with the model's own line feed.
        r += Cmd.PuloDeLinha;
    }
    r += ComandoEspacoEntreLinhas(FPosPrinter.EspacoEntreLinhas);
    return r;
}

} // namespace tecoro
