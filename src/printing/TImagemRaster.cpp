/*
 * Turns the content of a "<bmp>" block into a TImagemRaster by trying three readings in turn: dot
 * text of 0s and 1s, Base64 of a BMP file, then a file path read from disk. The Base64 and file
 * routes both end in LerBMP, which accepts only uncompressed 1-, 24- and 32-bit BMPs and sets a
 * dot for each pixel whose weighted brightness falls below 128. Each reader zeroes Bits to
 * BytesPorLinha() * Altura bytes and then sets bits with the leftmost dot in the most significant
 * bit.
 */
#include "printing/TImagemRaster.h"

#include "printing/TPosPrinterTipos.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace tecoro {

namespace {

// Spaces also pass the test, and empty content is never dot text.
bool EhTextoDePontos(std::string_view c)
{
    // The first ten characters decide: dot text holds only "0", "1" and line breaks.
    const std::string_view inicio = c.substr(0, 10);
    if (inicio.empty()) {
        return false;
    }
    for (const char ch : inicio) {
        if (ch != '0' && ch != '1' && ch != '\r' && ch != '\n' && ch != ' ') {
            return false;
        }
    }
    return true;
}

// Characters other than 0, 1 and line breaks are skipped and empty lines are dropped, so CR LF and
// blank lines add no rows. The width is the longest row, and shorter rows stay white on the right.
// Example: "101\n11" gives Largura 3, Altura 2 and Bits {0xA0, 0xC0}.
TImagemRaster DoTextoDePontos(std::string_view c)
{
    std::vector<std::string> linhas;
    std::string linha;
    for (const char ch : c) {
        if (ch == '\n' || ch == '\r') {
            if (!linha.empty()) {
                linhas.push_back(linha);
            }
            linha.clear();
        }
        else if (ch == '0' || ch == '1') {
            linha.push_back(ch);
        }
    }
    if (!linha.empty()) {
        linhas.push_back(linha);
    }
    TImagemRaster img;
    img.Altura = static_cast<int>(linhas.size());
    for (const auto& l : linhas) {
        img.Largura = std::max(img.Largura, static_cast<int>(l.size()));
    }
    img.Bits.assign(static_cast<std::size_t>(img.BytesPorLinha()) * static_cast<std::size_t>(img.Altura), 0);
    for (int y = 0; y < img.Altura; ++y) {
        for (int x = 0; x < static_cast<int>(linhas[static_cast<std::size_t>(y)].size()); ++x) {
            if (linhas[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '1') {
                // Dot x lands in byte x/8 of its row at bit 7 - x%8. For example, x = 10 sets 0x20
                // in the row's second byte.
                img.Bits[img.Indice(x, y)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return img;
}

// Accepts both the standard alphabet ('+', '/') and the URL-safe one ('-', '_'). Any other
// character gives -1.
int ValorBase64(char c)
{
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+' || c == '-') {
        return 62;
    }
    if (c == '/' || c == '_') {
        return 63;
    }
    return -1;
}

// False when the text holds anything but Base64 characters, padding and line breaks.
bool DecodificarBase64(std::string_view c, std::string& saida)
{
    // Bits carry over between characters: each character adds 6, and a byte is emitted whenever 8
    // are waiting, so four characters give three bytes. Fewer than 8 bits left at the end are
    // dropped, and '=' is skipped wherever it appears.
    unsigned acumulado = 0;
    int bits = 0;
    for (const char ch : c) {
        if (ch == '=' || ch == '\r' || ch == '\n' || ch == ' ') {
            continue;
        }
        const int v = ValorBase64(ch);
        if (v < 0) {
            return false;
        }
        acumulado = (acumulado << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            saida.push_back(static_cast<char>((acumulado >> bits) & 0xFF));
        }
    }
    return true;
}

// Little-endian, as BMP headers store it. The caller must keep i + 3 inside d.
std::uint32_t U32(const std::string& d, std::size_t i)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[i + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[i + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[i + 3])) << 24;
}

unsigned U16(const std::string& d, std::size_t i)
{
    return static_cast<unsigned>(static_cast<unsigned char>(d[i])) |
           static_cast<unsigned>(static_cast<unsigned char>(d[i + 1])) << 8;
}

// Weighted luminance 0.299 R + 0.587 G + 0.114 B in integer thousandths. Pure red (255, 0, 0)
// gives 76 and prints, while mid grey (128, 128, 128) gives exactly 128 and stays white.
bool Escuro(unsigned r, unsigned g, unsigned b)
{
    return (r * 299 + g * 587 + b * 114) / 1000 < 128;
}

bool LerBMP(const std::string& d, TImagemRaster& img)
{
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') {
        return false;
    }
    // BMP header fields sit at fixed offsets: pixel data start at 10, info header size at 14,
    // width and height at 18 and 22, bits per pixel at 28 and compression at 30.
    const std::uint32_t inicioDados = U32(d, 10);
    const std::uint32_t cabecalho = U32(d, 14);
    const auto largura = static_cast<std::int32_t>(U32(d, 18));
    const auto alturaBruta = static_cast<std::int32_t>(U32(d, 22));
    const unsigned bitsPorPixel = U16(d, 28);
    const std::uint32_t compressao = U32(d, 30);
    // Only uncompressed images of up to 4096 dots each way pass. A negative height means the rows
    // are stored top to bottom.
    if (largura <= 0 || largura > 4096 || alturaBruta == 0 || alturaBruta < -4096 || alturaBruta > 4096 ||
        compressao != 0 || (bitsPorPixel != 1 && bitsPorPixel != 24 && bitsPorPixel != 32)) {
        return false;
    }
    const bool deCimaParaBaixo = alturaBruta < 0;
    const int altura = deCimaParaBaixo ? -alturaBruta : alturaBruta;
    // Each stored row is padded to a multiple of 4 bytes. A 10-dot 24-bit row takes (240 + 31) /
    // 32 * 4 = 32 bytes.
    const std::size_t passo = ((static_cast<std::size_t>(largura) * bitsPorPixel + 31) / 32) * 4;
    // This check keeps every row read inside d, so the pixel loops need no bounds checks of their
    // own.
    if (inicioDados + passo * static_cast<std::size_t>(altura) > d.size()) {
        return false;
    }
    bool corUmEscura = false; // palette entry 1 of a monochrome image
    bool corZeroEscura = true;
    if (bitsPorPixel == 1) {
        // The palette follows the 14-byte file header and the info header. Entries are stored
        // blue, green, red, reserved, so cor() passes them in reverse, and only entries 0 and 1
        // are read.
        const std::size_t paleta = 14 + cabecalho;
        if (paleta + 8 > d.size()) {
            return false;
        }
        auto cor = [&](std::size_t i) {
            return Escuro(static_cast<unsigned char>(d[i + 2]), static_cast<unsigned char>(d[i + 1]),
                          static_cast<unsigned char>(d[i]));
        };
        corZeroEscura = cor(paleta);
        corUmEscura = cor(paleta + 4);
    }
    img.Largura = largura;
    img.Altura = altura;
    img.Bits.assign(static_cast<std::size_t>(img.BytesPorLinha()) * static_cast<std::size_t>(altura), 0);
    for (int y = 0; y < altura; ++y) {
        // Bottom-up files store the last row first, so image row y reads stored row altura - 1 -
        // y.
        const std::size_t linha = inicioDados + passo * static_cast<std::size_t>(deCimaParaBaixo ? y : altura - 1 - y);
        for (int x = 0; x < largura; ++x) {
            bool preto = false;
            if (bitsPorPixel == 1) {
                const bool um =
                    (static_cast<unsigned char>(d[linha + static_cast<std::size_t>(x / 8)]) & (0x80 >> (x % 8))) != 0;
                preto = um ? corUmEscura : corZeroEscura;
            }
            else {
                // Pixel bytes are blue, green, red; at 32 bits the fourth byte of each pixel is
                // not read.
                const std::size_t p = linha + static_cast<std::size_t>(x) * (bitsPorPixel / 8);
                preto = Escuro(static_cast<unsigned char>(d[p + 2]), static_cast<unsigned char>(d[p + 1]),
                               static_cast<unsigned char>(d[p]));
            }
            if (preto) {
                img.Bits[img.Indice(x, y)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return true;
}

} // namespace

// Dot text is tried first. Content that fails as Base64 or as a BMP falls through to being treated
// as a file path.
TImagemRaster LerImagemRaster(std::string_view conteudo)
{
    if (EhTextoDePontos(conteudo)) {
        return DoTextoDePontos(conteudo);
    }
    TImagemRaster img;
    std::string dados;
    if (DecodificarBase64(conteudo, dados) && LerBMP(dados, img)) {
        return img;
    }
    std::string caminho(conteudo);
    const auto i = caminho.find_first_not_of(" \r\n\t");
    // The path is trimmed of surrounding spaces, tabs and line breaks. Whitespace-only content
    // becomes an empty path, which fails to open and throws "not found".
    caminho = i == std::string::npos ? std::string() : caminho.substr(i, caminho.find_last_not_of(" \r\n\t") - i + 1);
    std::ifstream in(caminho, std::ios::binary);
    if (!in) {
        throw EPosPrinterException("Imagem não encontrada [" + caminho + "]");
    }
    std::ostringstream todo;
    todo << in.rdbuf();
    if (!LerBMP(todo.str(), img)) {
        throw EPosPrinterException("Imagem inválida [" + caminho + "]");
    }
    return img;
}

} // namespace tecoro
