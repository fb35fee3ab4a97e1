// QR images of texts, shared by the main window, the charge service's callers and the receipts.
#pragma once

#include <QImage>

#include <string>

namespace tecoro {

// The QR code (ISO/IEC 18004) of texto: byte mode holding the text's UTF-8 bytes, preceded by a byte-order
// mark only when the text has characters beyond ASCII; error correction level L, a quiet zone of one module, one pixel
// per module (black on white). A text the symbol cannot hold, or an empty one, gives a null image.
QImage DesenharQRCode(const std::string& texto);

} // namespace tecoro
