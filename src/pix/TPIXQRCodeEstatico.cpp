/*
 * Builds the static PIX QR payload. The setters store the key and the reference in nested EMV
 * lists. AsString checks the required fields, renders those lists into tags 26 and 62, and appends
 * the CRC computed over the whole text.
 */
#include "pix/TPIXQRCodeEstatico.h"

#include "domain/TkoUtil.h"
#include "pix/TPixExcecoes.h"
#include "pix/TPixUtil.h"

#include <cctype>
#include <cstdio>

namespace tecoro {

void TPIXQRCodeEstatico::SetChave(std::string_view v)
{
    MerchantAccountInformation.SetValueID(1, Aparar(v));
}

void TPIXQRCodeEstatico::SetReferencia(std::string_view v)
{
    // Example: "PEDIDO123" passes, "PED-1" fails on the hyphen, and 26 characters fail on length;
    // the < 128 test keeps out bytes that isalnum may accept in a non-C locale.
    bool valida = !v.empty() && v.size() <= 25;
    for (char c : v) {
        valida = valida && std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 128;
    }
    if (!valida) {
        throw EPixException("Referência inválida para o QR estático: use de 1 a 25 letras e dígitos");
    }
    AdditionalDataField.SetValueID(5, v);
}

std::string TPIXQRCodeEstatico::AsString()
{
    // The caller's IgnoreErrors is forced off while the required fields are checked and restored
    // on both the throwing and the normal path.
    const bool semErros = IgnoreErrors;
    IgnoreErrors = false;
    try {
        Obrigatorio(!Aparar(Chave()).empty(), "Chave");
        Obrigatorio(!GetValueID(54).empty(), "TransactionAmount");
        Obrigatorio(!Referencia().empty(), "Referencia");
        Obrigatorio(!Aparar(GetValueID(59)).empty(), "MerchantName");
        Obrigatorio(!Aparar(GetValueID(60)).empty(), "MerchantCity");
    }
    catch (...) {
        IgnoreErrors = semErros;
        throw;
    }
    IgnoreErrors = semErros;
    // The identifier is written again on every call, so the account list always carries it before
    // it is rendered into tag 26.
    MerchantAccountInformation.SetValueID(0, "br.gov.bcb.pix");
    SetValueID(26, MerchantAccountInformation.AsString());
    SetValueID(62, AdditionalDataField.AsString());
    // Tags 27, 80 and the CRC tag 63 are emptied before rendering; the CRC is then appended by
    // hand after the list text.
    SetValueID(27, "");
    SetValueID(80, "");
    SetValueID(63, "");
    std::string r = TEMVList::AsString();
    r += "6304";
    char crc[5];
    // %04X pads to four upper-case hex digits: a CRC of 0x1A2 gives "01A2". The buffer holds those
    // four plus the terminator, and the CRC covers the "6304" prefix already appended.
    std::snprintf(crc, sizeof crc, "%04X", static_cast<unsigned>(CalcularCRC16(r)));
    // Tag 63 is stored as well, so the object's own list matches the returned text.
    SetValueID(63, std::string_view(crc, 4));
    r.append(crc, 4);
    return r;
}

} // namespace tecoro
