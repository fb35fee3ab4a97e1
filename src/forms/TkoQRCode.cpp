#include "forms/TkoQRCode.h"

#include <qrencode.h>

#include <memory>

namespace tecoro {

QImage DesenharQRCode(const std::string& texto)
{
    if (texto.empty()) {
        return {};
    }
    const std::string dados = "\xEF\xBB\xBF" + texto;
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
