/*
 * Builds the BR Code payload: TEMVList keeps values sorted by tag and writes them as two-digit
 * tag, two-digit length and value; TBRCode's setters normalise each field into its tag.
 * TPIXQRCodeDinamico fills the account and additional-data sublists, and its AsString checks the
 * mandatory tags, nests the sublists into tags 26 and 62 and closes with tag 63 holding the CRC of
 * everything before it.
 */
#include "pix/TBRCode.h"

#include "pix/TPixExcecoes.h"
#include "pix/TPixUtil.h"

#include <algorithm>
#include <cctype>

namespace tecoro {

namespace {

// Writes v's last two decimal digits; callers keep tags and lengths below 100, so nothing is lost
// (7 gives "07").
void DoisDigitos(std::string& s, unsigned v)
{
    s += static_cast<char>('0' + (v / 10) % 10);
    s += static_cast<char>('0' + v % 10);
}

} // namespace

std::string TTLV::AsString() const
{
    std::string r;
    r.reserve(V.size() + 4);
    DoisDigitos(r, T);
    DoisDigitos(r, static_cast<unsigned>(V.size()));
    r += V;
    return r;
}

void TEMVList::ConferirTag(int tag)
{
    // Checked before the cast to uint8_t, so a tag such as 300 cannot wrap onto a valid one.
    if (tag < 0 || tag >= 100) {
        throw EPixException("O ID máximo para EMV é 99");
    }
}

void TEMVList::SetValueID(int tag, std::string_view valor)
{
    ConferirTag(tag);
    if (valor.size() >= 100) {
        throw EPixException("O tamanho máximo para conteúdo EMV é 99");
    }
    const auto t = static_cast<std::uint8_t>(tag);
    // Binary search keeps FValores sorted by tag, the order AsString writes: setting 59 into [0,
    // 52, 60] inserts it between 52 and 60.
    auto it = std::lower_bound(FValores.begin(), FValores.end(), t,
                               [](const auto& par, std::uint8_t x) { return par.first < x; });
    const bool existe = it != FValores.end() && it->first == t;
    if (valor.empty()) {
        if (existe) {
            FValores.erase(it);
        }
    }
    else if (existe) {
        it->second.assign(valor);
    }
    else {
        FValores.emplace(it, t, std::string(valor));
    }
}

const std::string& TEMVList::GetValueID(int tag) const
{
    // Absent tags return this shared empty string; a reference to a stored value is invalidated by
    // a later SetValueID that inserts or erases.
    static const std::string vazio;
    ConferirTag(tag);
    const auto t = static_cast<std::uint8_t>(tag);
    auto it = std::lower_bound(FValores.begin(), FValores.end(), t,
                               [](const auto& par, std::uint8_t x) { return par.first < x; });
    return it != FValores.end() && it->first == t ? it->second : vazio;
}

int TEMVList::Count() const
{
    return static_cast<int>(FValores.size());
}

void TEMVList::Clear()
{
    FValores.clear();
}

std::string TEMVList::AsString() const
{
    std::string r;
    r.reserve(160);
    for (const auto& [tag, valor] : FValores) {
        // The length written is that of the trimmed value, so a country " BR " comes out as
        // "5802BR"; a value that trims to nothing is left out even though Count still counts it.
        const std::string v = Aparar(valor);
        if (!v.empty()) {
            DoisDigitos(r, tag);
            DoisDigitos(r, static_cast<unsigned>(v.size()));
            r += v;
        }
    }
    return r;
}

std::string TBRCode::NumeroComDigitos(int v, int digitos)
{
    // Example: 7 with 4 digits gives "0007"; -7 gives "-0007", the sign outside the padding.
    std::string r = std::to_string(v < 0 ? -v : v);
    if (r.size() < static_cast<std::size_t>(digitos)) {
        r.insert(0, static_cast<std::size_t>(digitos) - r.size(), '0');
    }
    return v < 0 ? "-" + r : r;
}

void TBRCode::Clear()
{
    TEMVList::Clear();
    MerchantAccountInformation.Clear();
    MerchantAccountOtherInformation.Clear();
    AdditionalDataField.Clear();
    UnreservedTemplates.Clear();
    // Virtual, so a TPIXQRCodeDinamico also gets its point-of-initiation method 12 and "***" txid
    // back after the lists are emptied.
    AddDefaultValues();
}

void TBRCode::AddDefaultValues()
{
    SetPayloadFormatIndicator(1);
    SetMerchantCategoryCode(0);
    SetTransactionCurrency(986);
    SetCountryCode("BR");
}

void TBRCode::SetPayloadFormatIndicator(int v)
{
    SetValueID(0, NumeroComDigitos(v, 2));
}

void TBRCode::SetPointOfInformationMethod(int v)
{
    SetValueID(1, NumeroComDigitos(v, 2));
}

void TBRCode::SetMerchantCategoryCode(int v)
{
    if (v != 0 && (v < 100 || v > 9999)) {
        throw EPixException("MCC fora da Faixa, 0100-9999");
    }
    SetValueID(52, NumeroComDigitos(v, 4));
}

void TBRCode::SetTransactionCurrency(int v)
{
    SetValueID(53, NumeroComDigitos(v, 3));
}

void TBRCode::SetTransactionAmount(TkoMoeda v)
{
    SetValueID(54, v > TkoMoeda() ? FormatarValorPIX(v) : std::string());
}

void TBRCode::SetCountryCode(std::string_view v)
{
    // Example: "br" becomes "BR", "bra" becomes "BR", and "b" becomes "B " (the pad is trimmed
    // away when serialised).
    std::string s(v.substr(0, 2));
    s.resize(2, ' ');
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    SetValueID(58, s);
}

namespace {

// The payload must stay printable ASCII: the folding keeps line breaks and backspaces, which a
// payer's app would choke on.
std::string TextoDoPayload(std::string_view v, std::size_t maximo)
{
    // Folded before it is cut: a decomposed accent or a "ß" changes how many characters the text takes.
    std::string s = Aparar(CortarTexto(RemoverAcentos(Aparar(v)), maximo));
    for (char& c : s) {
        if (static_cast<unsigned char>(c) < 32) {
            c = ' ';
        }
    }
    return s;
}

} // namespace

void TBRCode::SetMerchantName(std::string_view v)
{
    SetValueID(59, TextoDoPayload(v, 25));
}

void TBRCode::SetMerchantCity(std::string_view v)
{
    SetValueID(60, TextoDoPayload(v, 15));
}

void TBRCode::SetPostalCode(std::string_view v)
{
    SetValueID(61, SomenteDigitos(v));
}

void TBRCode::Obrigatorio(bool presente, const char* campo) const
{
    if (!presente && !IgnoreErrors) {
        throw EPixException(FormatarMensagem("Campo obrigatório, não informado: %s", {campo}));
    }
}

void TPIXQRCodeDinamico::AddDefaultValues()
{
    TBRCode::AddDefaultValues();
    SetPointOfInformationMethod(12);
    AdditionalDataField.SetValueID(5, "***");
}

void TPIXQRCodeDinamico::SetURL(std::string_view v)
{
    std::string s = Aparar(v);
    // Payer apps take the location without its scheme: whichever one it is, in any case.
    if (const auto fim = s.find("://");
        fim != std::string::npos && fim > 0 && std::isalpha(static_cast<unsigned char>(s[0])) != 0 &&
        std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(fim), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
        })) {
        s.erase(0, fim + 3);
    }
    // A location is a URL: bytes outside printable ASCII are percent-encoded so the payload stays ASCII
    // and its lengths count what the payer's app reads.
    std::string url;
    for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        // Space, control bytes and every byte from 127 up become "%XX": a space gives "%20" and
        // byte 0xC3 gives "%C3", so each such byte takes three of the value's 99 characters.
        if (b <= 32 || b >= 127) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            url += '%';
            url += kHex[b >> 4];
            url += kHex[b & 15];
        }
        else {
            url += c;
        }
    }
    MerchantAccountInformation.SetValueID(25, url);
}

void TPIXQRCodeDinamico::SetTxId(std::string_view v)
{
    std::string s = Aparar(v);
    if (s.empty() || s == "***") {
        s = "***";
    }
    else if (!IgnoreErrors) {
        const std::string msg = ConferirTxId(s, 35, 26);
        if (!msg.empty()) {
            throw EPixException(msg);
        }
    }
    AdditionalDataField.SetValueID(5, s);
}

std::string TPIXQRCodeDinamico::AsString()
{
    Obrigatorio(!Aparar(URL()).empty(), "URL");
    const std::string& pfi = GetValueID(0);
    // A value made only of zeros, such as "00", counts as missing, like an empty one.
    Obrigatorio(!pfi.empty() && pfi.find_first_not_of('0') != std::string::npos, "PayloadFormatIndicator");
    Obrigatorio(!Aparar(GetValueID(52)).empty(), "MerchantCategoryCode");
    const std::string& moeda = GetValueID(53);
    Obrigatorio(!moeda.empty() && moeda.find_first_not_of('0') != std::string::npos, "TransactionCurrency");
    Obrigatorio(!Aparar(GetValueID(58)).empty(), "CountryCode");
    Obrigatorio(!Aparar(GetValueID(59)).empty(), "MerchantName");
    Obrigatorio(!Aparar(GetValueID(60)).empty(), "MerchantCity");

    // The sublists are re-nested on every call, so edits made after an earlier AsString are picked
    // up; tag 0 of the account list is set only here.
    if (MerchantAccountInformation.Count() > 0) {
        MerchantAccountInformation.SetValueID(0, "br.gov.bcb.pix");
        SetValueID(26, MerchantAccountInformation.AsString());
    }
    else {
        SetValueID(26, "");
    }
    SetValueID(62, AdditionalDataField.Count() > 0 ? AdditionalDataField.AsString() : std::string());
    SetValueID(27, "");
    SetValueID(80, "");
    // Emptied first so a CRC stored by an earlier call is not serialised into the body.
    SetValueID(63, "");

    std::string r = TEMVList::AsString();
    // The CRC's own tag and length, "6304", are part of the text the CRC covers.
    r += "6304";
    static constexpr char kHex[] = "0123456789ABCDEF";
    const unsigned valor = CalcularCRC16(r);
    // Four upper-case hex digits, most significant first: 0x1D3A gives "1D3A".
    const char crc[4] = {kHex[(valor >> 12) & 15], kHex[(valor >> 8) & 15], kHex[(valor >> 4) & 15], kHex[valor & 15]};
    SetValueID(63, std::string_view(crc, 4));
    r.append(crc, 4);
    return r;
}

} // namespace tecoro
