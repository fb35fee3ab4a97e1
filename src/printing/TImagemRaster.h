// A monochrome image for the "<bmp>" tag, one bit per dot, rows top to bottom, most significant bit left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tecoro {

struct TImagemRaster
{
    int Largura = 0;                // dots
    int Altura = 0;                 // dots
    std::vector<std::uint8_t> Bits; // BytesPorLinha() * Altura bytes; 1 = a printed (black) dot

    int BytesPorLinha() const { return (Largura + 7) / 8; }
    // Byte of Bits that holds dot (x, y).
    std::size_t Indice(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(BytesPorLinha()) +
               static_cast<std::size_t>(x / 8);
    }
    bool Ponto(int x, int y) const { return (Bits[Indice(x, y)] & (0x80 >> (x % 8))) != 0; }
};

// The content of a "<bmp>" block: lines of "0" and "1" (one character per dot), Base64 of a BMP file,
// or the path of a BMP file, tried in that order. Monochrome, 24- and 32-bit BMP images are read; dark
// pixels print. Throws EPosPrinterException for content that is none of these.
TImagemRaster LerImagemRaster(std::string_view conteudo);

} // namespace tecoro
