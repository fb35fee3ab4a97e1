// A port that records every write, and helpers to write expected bytes as hexadecimal text.
#pragma once

#include "printing/TDevice.h"
#include "printing/TPosPrinter.h"

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tecoro::teste {

class TPortaGravada final : public TDeviceClass
{
public:
    TPortaGravada(TDevice* dono, std::vector<std::string>& escritas) : TDeviceClass(dono), FEscritas(escritas) {}
    void Conectar(const std::string& porta, int timeoutMs) override
    {
        TDeviceClass::Conectar(porta, timeoutMs);
        ++Conexoes;
    }
    void EnviaString(std::string_view dados) override { FEscritas.emplace_back(dados); }
    bool PodeLer() const override { return !Resposta.empty(); }
    std::string LeString(int, std::size_t, std::string_view) override { return std::exchange(Resposta, {}); }
    int Conexoes = 0;
    std::string Resposta; // what the next read returns, once

private:
    std::vector<std::string>& FEscritas;
};

// "1B 40 0A" -> the three bytes.
inline std::string H(const std::string& hex)
{
    std::istringstream in(hex);
    std::string r;
    std::string par;
    while (in >> par) {
        r += static_cast<char>(std::stoi(par, nullptr, 16));
    }
    return r;
}

// Bytes as "1B 40 'PIX'" for readable failure messages.
inline std::string Legivel(const std::string& bytes)
{
    std::string r;
    bool texto = false;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const bool imprimivel = b >= 0x20 && b < 0x7F;
        if (imprimivel != texto) {
            r += texto ? "' " : (r.empty() ? "'" : " '");
            texto = imprimivel;
        }
        if (imprimivel) {
            r += c;
        }
        else {
            static const char kHex[] = "0123456789ABCDEF";
            if (!r.empty() && r.back() != ' ') {
                r += ' ';
            }
            r += kHex[b >> 4];
            r += kHex[b & 15];
        }
    }
    if (texto) {
        r += "'";
    }
    return r;
}

// A printer on a recording port ("NULL"), configured as the system's documents configure it.
struct TImpressoraGravada
{
    std::vector<std::string> Escritas;
    TPosPrinter Impressora;
    TPortaGravada* Porta = nullptr;

    explicit TImpressoraGravada(TPosPrinterModelo modelo, TDeviceType tipo = TDeviceType::dtNenhum,
                                const std::string& nomeDaPorta = "NULL")
    {
        auto porta = std::make_unique<TPortaGravada>(&Impressora.Device, Escritas);
        Porta = porta.get();
        Impressora.Device.SubstituirPorta(tipo, std::move(porta));
        Impressora.SetModelo(modelo);
        Impressora.SetPorta(nomeDaPorta);
        Impressora.ConfigQRCode.SetTipo(2);
        Impressora.ConfigQRCode.SetLarguraModulo(8);
    }
    // Prints a template and returns everything the port received.
    std::string Imprimir(const std::string& modelo)
    {
        Impressora.Ativar();
        Impressora.SetBufferTexto(modelo);
        Impressora.Imprimir();
        std::string tudo;
        for (const auto& e : Escritas) {
            tudo += e;
        }
        return tudo;
    }
};

} // namespace tecoro::teste
