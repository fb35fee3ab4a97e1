// Fuzz target for what a PSP or a caller can hand the PIX records and the BR Code builder.
// First byte chooses the subject; the rest is the input. Reading must either fill the record or raise
// the record's own error or a JSON error, and what a record writes must read back to the same text.
#include "pix/TBRCode.h"
#include "pix/TPIXCob.h"
#include "pix/TPixExcecoes.h"
#include "pix/TPixUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace tecoro;

template <class TRegistro> void LerEscrever(const std::string& texto)
{
    TRegistro r;
    try {
        r.AsJSON(texto);
    }
    catch (const EPixException&) {
        return;
    }
    catch (const nlohmann::json::exception&) {
        return;
    }
    const std::string escrito = r.AsJSON();
    TRegistro releitura;
    releitura.AsJSON(escrito); // our own output must always read back
    if (releitura.AsJSON() != escrito) {
        std::abort();
    }
}

std::vector<std::string> Campos(const std::string& texto)
{
    std::vector<std::string> r(1);
    for (char c : texto) {
        if (c == '\n') {
            r.emplace_back();
        }
        else {
            r.back() += c;
        }
    }
    r.resize(7);
    return r;
}

void BRCode(const std::string& texto)
{
    const auto c = Campos(texto);
    TPIXQRCodeDinamico qr;
    try {
        qr.SetMerchantName(c[0]);
        qr.SetMerchantCity(c[1]);
        qr.SetPostalCode(c[2]);
        qr.SetURL(c[3]);
        qr.SetTxId(c[4]);
        qr.SetTransactionAmount(LerValorPIXTolerante(c[5]));
        if (!c[6].empty()) {
            qr.SetMerchantCategoryCode(std::atoi(c[6].c_str()));
        }
        const std::string p = qr.AsString();
        for (unsigned char b : p) {
            if (b < 32 || b > 126) {
                std::abort(); // the payload must be printable ASCII
            }
        }
        if (p.size() < 8 || p.compare(p.size() - 8, 4, "6304") != 0) {
            std::abort();
        }
    }
    catch (const EPixException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    if (tamanho == 0) {
        return 0;
    }
    const std::string texto(reinterpret_cast<const char*>(dados + 1), tamanho - 1);
    switch (dados[0] % 4) {
    case 3: {
        // The quick reader must agree with the library's reader on every input.
        TJson rapido, biblioteca;
        bool okRapido = true, okBiblioteca = true;
        try {
            rapido = LerJson(texto);
        }
        catch (const nlohmann::json::exception&) {
            okRapido = false;
        }
        try {
            const std::string t = Aparar(texto);
            biblioteca = t.empty() ? TJson::object() : TJson::parse(t);
        }
        catch (const nlohmann::json::exception&) {
            okBiblioteca = false;
        }
        if (okRapido != okBiblioteca || (okRapido && rapido != biblioteca)) {
            std::abort();
        }
        break;
    }
    case 0:
        LerEscrever<TPIXCobCompleta>(texto);
        break;
    case 1:
        LerEscrever<TPIXProblema>(texto);
        break;
    default:
        BRCode(texto);
        break;
    }
    return 0;
}
