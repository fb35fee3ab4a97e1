// The BR Code: the EMV merchant-presented payload a payer's app reads from a PIX QR code.
// Two-digit tags, two-digit lengths, values of at most 99 characters, closed by a CRC-16 (tag 63).
#pragma once

#include "domain/TkoMoeda.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tecoro {

// One tag-length-value element; V keeps its first 99 characters.
class TTLV
{
public:
    TTLV(std::uint8_t t, std::string_view v) : T(t), V(v.substr(0, 99)) {}
    // Tag as two digits, length of V as two digits, then V.
    std::string AsString() const;

    std::uint8_t T;
    std::string V;
};

// Values by tag (0..99); an empty value means the tag is absent.
class TEMVList
{
public:
    // Tag 100+: "O ID máximo para EMV é 99"; value of 100+ characters: "O tamanho máximo para conteúdo EMV é 99".
    // An empty value removes the tag.
    void SetValueID(int tag, std::string_view valor);
    const std::string& GetValueID(int tag) const;
    // Number of tags present.
    int Count() const;
    void Clear();
    // Every present tag in order, its value trimmed (tags whose trimmed value is empty are skipped).
    std::string AsString() const;

private:
    static void ConferirTag(int tag);
    // Present tags only, in tag order: a payload holds a dozen, so a short sorted list beats a table.
    std::vector<std::pair<std::uint8_t, std::string>> FValores;
};

class TBRCode : public TEMVList
{
public:
    TBRCode() = default;
    virtual ~TBRCode() = default;

    // Empties every list and puts the defaults back.
    void Clear();

    void SetPayloadFormatIndicator(int v);
    void SetPointOfInformationMethod(int v);
    // 0, or 100..9999; else "MCC fora da Faixa, 0100-9999".
    void SetMerchantCategoryCode(int v);
    void SetTransactionCurrency(int v);
    // Above 0: two decimals with "."; 0 or less removes the tag.
    void SetTransactionAmount(TkoMoeda v);
    void SetCountryCode(std::string_view v);
    // Trimmed, first 25 (name) / 15 (city) characters, accents folded.
    void SetMerchantName(std::string_view v);
    void SetMerchantCity(std::string_view v);
    // Digits only; empty removes the tag.
    void SetPostalCode(std::string_view v);

    TEMVList MerchantAccountInformation;      // tag 26
    TEMVList MerchantAccountOtherInformation; // tag 27
    TEMVList AdditionalDataField;             // tag 62
    TEMVList UnreservedTemplates;             // tag 80
    // When true, the mandatory-field and txid checks do not raise; size and MCC checks still do.
    bool IgnoreErrors = false;

protected:
    virtual void AddDefaultValues();
    static std::string NumeroComDigitos(int v, int digitos);
    // Raises "Campo obrigatório, não informado: %s" unless IgnoreErrors.
    void Obrigatorio(bool presente, const char* campo) const;
};

// Payload of a dynamic charge: the PSP's location URL instead of a PIX key.
class TPIXQRCodeDinamico : public TBRCode
{
public:
    TPIXQRCodeDinamico() { Clear(); }

    // Trimmed; a leading "https://" (exact case) is removed.
    void SetURL(std::string_view v);
    const std::string& URL() const { return MerchantAccountInformation.GetValueID(25); }
    // Trimmed; empty or "***" stores "***"; otherwise 26..35 letters and digits.
    void SetTxId(std::string_view v);

    // The payload with its CRC. Raises EPixException for missing fields or a tag value of 100+ characters.
    std::string AsString();

protected:
    void AddDefaultValues() override;
};

} // namespace tecoro
