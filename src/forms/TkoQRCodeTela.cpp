/*
 * Scales a one-pixel-per-module QR image into an 8-bit grey screen image, reading the modules
 * inside the source's margin and surrounding them with kZonaSilenciosaTela white modules.
 */
#include "forms/TkoQRCodeTela.h"

#include "forms/TkoQRCode.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tecoro {

QImage DesenharQRCodeTela(const std::string& texto, int ladoMaximo)
{
    return AmpliarQRCodeTela(DesenharQRCode(texto), ladoMaximo);
}

QImage AmpliarQRCodeTela(const QImage& qrUmPixel, int ladoMaximo)
{
    constexpr int kMargemOrigem = 1; // the quiet zone DesenharQRCode leaves
    if (qrUmPixel.isNull() || qrUmPixel.width() != qrUmPixel.height() || qrUmPixel.width() <= 2 * kMargemOrigem) {
        return {};
    }
    const int modulos = qrUmPixel.width() - 2 * kMargemOrigem;
    const int total = modulos + 2 * kZonaSilenciosaTela;
    // Integer division picks the largest whole pixel count: 25 modules plus 8 of zone is 33, so
    // ladoMaximo 1000 gives 30 pixels and a 990-pixel image.
    const int pixels = ladoMaximo / total;
    if (pixels < 1) {
        return {};
    }
    // Built one module row at a time and copied down its pixels' scan lines: a full-screen symbol has a
    // million pixels.
    const int lado = total * pixels;
    QImage imagem(lado, lado, QImage::Format_Grayscale8);
    imagem.fill(255);
    std::vector<uchar> linha(static_cast<std::size_t>(lado));
    for (int y = 0; y < modulos; ++y) {
        std::fill(linha.begin(), linha.end(), uchar{255});
        for (int x = 0; x < modulos; ++x) {
            // Any pixel darker than mid-grey counts as a black module, so source images of any
            // format are read.
            if (qGray(qrUmPixel.pixel(x + kMargemOrigem, y + kMargemOrigem)) < 128) {
                const auto inicio = linha.begin() + (x + kZonaSilenciosaTela) * pixels;
                std::fill(inicio, inicio + pixels, uchar{0});
            }
        }
        for (int dy = 0; dy < pixels; ++dy) {
            // Each finished module row is repeated over its pixels' scan lines; Grayscale8 has one
            // byte per pixel, so lado bytes fill a line exactly.
            std::memcpy(imagem.scanLine((y + kZonaSilenciosaTela) * pixels + dy), linha.data(), linha.size());
        }
    }
    return imagem;
}

} // namespace tecoro
