// QR codes drawn for a screen, where a phone's camera reads them: every module the same whole number of
// pixels, so no module is a pixel wider than its neighbour, and a quiet zone of four modules.
#pragma once

#include <QImage>

#include <string>

namespace tecoro {

// Modules of quiet zone around the symbol on a screen.
inline constexpr int kZonaSilenciosaTela = 4;

// The QR code of texto (as DesenharQRCode encodes it) at the largest whole number of pixels per module for
// which the symbol and its quiet zone fit in ladoMaximo × ladoMaximo pixels: a square image, black on white (8-bit
// grey). Null for a text DesenharQRCode cannot draw, or when not even one pixel per module fits.
QImage DesenharQRCodeTela(const std::string& texto, int ladoMaximo);

// The same for a symbol already drawn by DesenharQRCode (one pixel per module, a quiet zone of one module).
QImage AmpliarQRCodeTela(const QImage& qrUmPixel, int ladoMaximo);

} // namespace tecoro
