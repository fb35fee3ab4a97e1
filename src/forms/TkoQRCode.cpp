/*
 * Encodes a text with libqrencode and paints its dark modules into a one-bit image (colour index 0
 * white, 1 black), surrounded by kZonaSilenciosaQR white modules, with every module a square of
 * the same pixel count.
 */
#include "forms/TkoQRCode.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace tecoro {

QImage DesenharQRCode(const std::string& texto, int ladoMaximo)
{
    if (texto.empty()) {
        return {};
    }
    // The unique_ptr hands the symbol to QRcode_free on every return; version 0 lets the library
    // pick the smallest symbol that holds the bytes.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeData(static_cast<int>(texto.size()), reinterpret_cast<const unsigned char*>(texto.data()), 0,
                          QR_ECLEVEL_L),
        &QRcode_free);
    if (!qr) {
        return {};
    }
    const int lado = qr->width;
    const int modulos = lado + 2 * kZonaSilenciosaQR;
    // Example: a 21-module symbol plus its zone is 29 modules, so ladoMaximo 300 gives 10 pixels
    // each and a 290-pixel image; ladoMaximo 0 gives 1.
    const int pixels = std::max(1, ladoMaximo / modulos);
    QImage imagem(modulos * pixels, modulos * pixels, QImage::Format_Mono);
    imagem.setColor(0, qRgb(255, 255, 255));
    imagem.setColor(1, qRgb(0, 0, 0));
    imagem.fill(0);
    for (int y = 0; y < lado; ++y) {
        for (int x = 0; x < lado; ++x) {
            // Only bit 0 of each byte marks a dark module; the other bits are ignored.
            if ((qr->data[y * lado + x] & 1) == 0) {
                continue;
            }
            const int x0 = (x + kZonaSilenciosaQR) * pixels;
            const int y0 = (y + kZonaSilenciosaQR) * pixels;
            for (int dy = 0; dy < pixels; ++dy) {
                for (int dx = 0; dx < pixels; ++dx) {
                    imagem.setPixel(x0 + dx, y0 + dy, 1);
                }
            }
        }
    }
    return imagem;
}

} // namespace tecoro
