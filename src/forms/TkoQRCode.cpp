#include "forms/TkoQRCode.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace tecoro {

QImage DesenharQRCode(const std::string& texto)
{
    if (texto.empty()) {
        return {};
    }
    // Readers hand a byte-order mark back as part of the text, and a BR Code with one is refused; plain ASCII
    // (every BR Code) goes as is, the same bytes the receipt prints. The mark stays only where it tells
    // readers that other characters are UTF-8.
    const bool ascii =
        std::all_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string dados = ascii ? texto : "\xEF\xBB\xBF" + texto;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeData(static_cast<int>(dados.size()), reinterpret_cast<const unsigned char*>(dados.data()), 0,
                          QR_ECLEVEL_L),
        &QRcode_free);
    if (!qr) {
        return {};
    }
    const int lado = qr->width;
    constexpr int kMargem = 1;
    QImage imagem(lado + 2 * kMargem, lado + 2 * kMargem, QImage::Format_Mono);
    imagem.setColor(0, qRgb(255, 255, 255));
    imagem.setColor(1, qRgb(0, 0, 0));
    imagem.fill(0);
    for (int y = 0; y < lado; ++y) {
        for (int x = 0; x < lado; ++x) {
            if ((qr->data[y * lado + x] & 1) != 0) {
                imagem.setPixel(x + kMargem, y + kMargem, 1);
            }
        }
    }
    return imagem;
}

} // namespace tecoro
