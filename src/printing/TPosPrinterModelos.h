// The printer models other than plain text and Epson, as differences from those two.
#pragma once

#include "printing/TPosPrinterClass.h"

#include <memory>

namespace tecoro {

class TEscBematech : public TPosPrinterClass
{
public:
    explicit TEscBematech(TPosPrinter& dono);
    std::string ComandoCodBarras(TTagId tag, const std::string& codigo) override;
    std::string ComandoQrCode(std::string_view codigo) override;
    std::string ComandoPaginaCodigo(TPosPaginaCodigo pagina) override;
    std::string ComandoInicializa() override;
    std::string ComandoGaveta(int numero) override;
    std::string ComandoLogo() override;
};

class TEscElgin : public TEscBematech
{
public:
    explicit TEscElgin(TPosPrinter& dono);
    std::string ComandoQrCode(std::string_view codigo) override;
    std::string ComandoGaveta(int numero) override;
};

class TEscDaruma : public TPosPrinterClass
{
public:
    explicit TEscDaruma(TPosPrinter& dono);
    // Asks the printer for its information (ports that can read only) and adopts its column count.
    void Configurar() override;
    void LerInfo() override;
    std::string ComandoCodBarras(TTagId tag, const std::string& codigo) override;
    std::string ComandoQrCode(std::string_view codigo) override;
    std::string ComandoInicializa() override;
    std::string ComandoGaveta(int numero) override;
    std::string ComandoLogo() override;
    // The request whose answer lists "Colunas=" and "Modelo=" lines.
    static std::string ComandoLerInfo();
    static std::string ComandoConfiguracao(char modo);

private:
    bool FConfigurada = false;
};

class TEscEpsonP2 : public TPosPrinterClass
{
public:
    explicit TEscEpsonP2(TPosPrinter& dono);
};

class TEscDiebold : public TEscPosEpson
{
public:
    explicit TEscDiebold(TPosPrinter& dono);
    std::string ComandoQrCode(std::string_view codigo) override;
    std::string ComandoLogo() override;
};

class TEscCustomPos : public TEscPosEpson
{
public:
    explicit TEscCustomPos(TPosPrinter& dono);
    std::string ComandoQrCode(std::string_view codigo) override;
    std::string ComandoFonte(TPosTipoFonte tipo, bool ligar) override;
    std::string ComandoLogo() override;
};

class TEscPosStar : public TEscPosEpson
{
public:
    explicit TEscPosStar(TPosPrinter& dono);
    std::string ComandoPaginaCodigo(TPosPaginaCodigo pagina) override;
    std::string ComandoGaveta(int numero) override;
};

class TEscZJiang : public TEscPosEpson
{
public:
    explicit TEscZJiang(TPosPrinter& dono);
    std::string ComandoQrCode(std::string_view codigo) override;
    std::string ComandoLogo() override;
};

class TEscGPrinter : public TEscPosEpson
{
public:
    explicit TEscGPrinter(TPosPrinter& dono);
};

class TEscDatecs : public TEscPosEpson
{
public:
    explicit TEscDatecs(TPosPrinter& dono);
    std::string ComandoQrCode(std::string_view codigo) override;
    std::string ComandoLogo() override;
};

class TEscSunmi : public TEscPosEpson
{
public:
    explicit TEscSunmi(TPosPrinter& dono);
    std::string ComandoQrCode(std::string_view codigo) override;
    std::string ComandoPaginaCodigo(TPosPaginaCodigo pagina) override;
    std::string ComandoFonte(TPosTipoFonte tipo, bool ligar) override;
};

// The model object of a model value; nullptr for ppExterno.
std::unique_ptr<TPosPrinterClass> CriarModelo(TPosPrinterModelo modelo, TPosPrinter& dono);

} // namespace tecoro
