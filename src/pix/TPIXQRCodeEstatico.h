// Payload of a static QR for one payment: the merchant's PIX key (tag 26), the amount (tag 54) and a reference of
// the merchant's own (tag 62, sub-tag 05), which the bank reports as the payment's txid.
#pragma once

#include "pix/TBRCode.h"

#include <string>
#include <string_view>

namespace tecoro {

class TPIXQRCodeEstatico : public TBRCode
{
public:
    TPIXQRCodeEstatico() { Clear(); }

    // Trimmed; must not be empty (checked by AsString).
    void SetChave(std::string_view v);
    const std::string& Chave() const { return MerchantAccountInformation.GetValueID(1); }
    // 1 to 25 letters and digits; anything else raises EPixException ("Referência inválida...").
    void SetReferencia(std::string_view v);
    const std::string& Referencia() const { return AdditionalDataField.GetValueID(5); }

    // The payload with its CRC. Raises EPixException for a missing key, amount, reference, name or city, or a tag
    // value of 100 or more characters.
    std::string AsString();
};

} // namespace tecoro
