// QR images of texts, shared by the main window, the charge service's callers and the receipts.
#pragma once

#include <QImage>

#include <string>

namespace tecoro {

// Modules of white around every symbol drawn here, the margin readers need to find it.
inline constexpr int kZonaSilenciosaQR = 4;

// The QR code (ISO/IEC 18004) of texto: byte mode holding exactly the text's UTF-8 bytes, with nothing before
// them (readers hand a byte-order mark back as part of the text, and a BR Code's check then fails);
// error correction level L, a quiet zone of kZonaSilenciosaQR modules, black on white. Each module takes the
// largest whole number of pixels with which the image still fits in ladoMaximo pixels (one pixel when
// ladoMaximo is 0 or too small), so no module is wider than its neighbour. A text the symbol cannot hold, or an
// empty one, gives a null image.
QImage DesenharQRCode(const std::string& texto, int ladoMaximo = 0);

} // namespace tecoro
