// The USB identification table: vendor names and, per vendor, each product's description, kind of
// hardware and printer protocol. Read from "USBID.ini" in the program folder when it exists, otherwise
// from the table built into the program.
#pragma once

#include <map>
#include <string>

namespace tecoro {

struct TUSBProduto
{
    std::string Descricao;
    int Tipo = 0;      // TTipoHardware
    int Protocolo = 0; // TPosPrinterModelo
};

class TUSBIdentificacao
{
public:
    // "USBID.ini" of the program folder, or the built-in table.
    static TUSBIdentificacao Carregar();
    static TUSBIdentificacao Embutida();
    // Sections "Vendors" (id=name) and one per vendor id (product id=description;kind;protocol).
    static TUSBIdentificacao DoTexto(const std::string& ini);

    // Ids are four hexadecimal digits in any case; others throw EDeviceException("VendorID inválido [x]")
    // or ("ProductID inválido [x]").
    bool ConheceFabricante(const std::string& vendorId) const;
    // Nullptr when the table does not know the product.
    const TUSBProduto* Produto(const std::string& vendorId, const std::string& productId) const;
    // The table's name of a device ("Tanca,TP-550", "Epson, TM-T20"), or "vendor, product" when unknown.
    std::string Nome(const std::string& vendorId, const std::string& productId) const;

private:
    std::map<std::string, std::string> FFabricantes;
    std::map<std::string, std::map<std::string, TUSBProduto>> FProdutos;
};

} // namespace tecoro
