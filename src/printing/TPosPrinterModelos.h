// The printer models as rows of data: each row names the model it is based on and lists only what differs
// (command bytes, column ratios, unsupported tags and which command family builds its QR, drawer, logo,
// code-page, font and barcode commands). One class, TPosPrinterPerfilado, reads a resolved row.
#pragma once

#include "printing/TPosPrinterClass.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tecoro {

// How a family builds a command. "Texto" means the plain-text behaviour (the code itself, nothing, or the
// command table).
enum class TQrDoModelo { Texto, Epson, EpsonModeloZero, Bematech, Elgin, Daruma, Diebold, Custom, ZJiang, Datecs };
enum class TGavetaDoModelo { Nenhuma, Epson, Bematech, Elgin, Daruma, Star };
enum class TLogoDoModelo { Nenhum, Epson, Bematech, Daruma, Diebold, Unico };
enum class TPaginaCodigoDoModelo { Nenhuma, Epson, EpsonComPrefixo, Bematech };
enum class TBarrasDoModelo { Texto, EscPos };

// Which font changes go through the combined ESC ! byte (the others use the command table).
struct TFonteDoModelo
{
    std::vector<TPosTipoFonte> Combinadas;
    unsigned BitItalico = 0;     // 0: italic from the table, added after the combined byte
    bool FonteBCondensa = false; // font B sets the condensed bit
};

// A model's row. Every empty optional is taken from the base model.
struct TPerfilModelo
{
    TPosPrinterModelo Modelo = TPosPrinterModelo::ppTexto;
    const char* Nome = "Texto";
    std::optional<TPosPrinterModelo> Base; // none: the plain-text defaults
    std::vector<std::pair<std::string TPosComandos::*, std::string>> Comandos;
    std::optional<TPosRazaoColunaFonte> Razao;
    std::optional<TConjuntoTags> TagsNaoSuportadas;
    std::optional<TQrDoModelo> Qr;
    std::optional<TGavetaDoModelo> Gaveta;
    std::optional<TLogoDoModelo> Logo;
    std::optional<TPaginaCodigoDoModelo> PaginaCodigo;
    std::optional<TBarrasDoModelo> Barras;
    std::optional<TFonteDoModelo> Fonte;
    std::optional<std::string> PrefixoInicializa; // sent before the spacing and code page at activation
    std::optional<bool> ComandosEscPos;           // page mode and raster images in ESC/POS form
    const char* NomeNasMensagens = nullptr;       // the model's name in its error messages (not inherited)
};

// A row with its base chain applied: every field set.
struct TPerfilResolvido
{
    std::string Nome;
    TPosComandos Cmd;
    TPosRazaoColunaFonte Razao{1.0, 1.0};
    TConjuntoTags TagsNaoSuportadas;
    TQrDoModelo Qr = TQrDoModelo::Texto;
    TGavetaDoModelo Gaveta = TGavetaDoModelo::Nenhuma;
    TLogoDoModelo Logo = TLogoDoModelo::Nenhum;
    TPaginaCodigoDoModelo PaginaCodigo = TPaginaCodigoDoModelo::Nenhuma;
    TBarrasDoModelo Barras = TBarrasDoModelo::Texto;
    TFonteDoModelo Fonte;
    std::string PrefixoInicializa;
    bool ComandosEscPos = false;
    std::string NomeNasMensagens;
};

// The row of a model (ppExterno has none and throws std::logic_error), and the row resolved over its bases.
const TPerfilModelo& PerfilDoModelo(TPosPrinterModelo modelo);
TPerfilResolvido ResolverPerfil(TPosPrinterModelo modelo);

// Every model but the external one: a resolved row read by one code path.
class TPosPrinterPerfilado : public TPosPrinterClass
{
public:
    TPosPrinterPerfilado(TPosPrinter& dono, TPerfilResolvido perfil);
    std::string ComandoCodBarras(TTagId tag, const std::string& codigo) override;
    std::string ComandoQrCode(std::string_view codigo) override;
    std::string ComandoPaginaCodigo(TPosPaginaCodigo pagina) override;
    std::string ComandoGaveta(int numero) override;
    std::string ComandoInicializa() override;
    std::string ComandoFonte(TPosTipoFonte tipo, bool ligar) override;
    std::string ComandoConfiguraModoPagina() override;
    std::string ComandoPosicionaModoPagina(int x, int y) override;
    std::string ComandoImprimirImagemRasterStr(const TImagemRaster& imagem) override;
    std::string ComandoLogo() override;

private:
    // 1B 21 n for the font state after the change; bits of condensed (01), bold (08), double height (10),
    // expanded (20), underline (80), and italic when the row gives it a bit.
    std::string ComandoFonteCombinada(TPosTipoFonte tipo, bool ligar) const;
    TPerfilResolvido FPerfil;
};

// Daruma's printers tell their columns and model when asked: the row's commands plus that exchange.
class TEscDaruma : public TPosPrinterPerfilado
{
public:
    explicit TEscDaruma(TPosPrinter& dono);
    // Asks the printer for its information (ports that can read only) and adopts its column count.
    void Configurar() override;
    void LerInfo() override;
    std::string ComandoInicializa() override;
    // The request whose answer lists "Colunas=" and "Modelo=" lines.
    static std::string ComandoLerInfo();
    static std::string ComandoConfiguracao(char modo);

private:
    bool FConfigurada = false;
};

// The model object of a model value; nullptr for ppExterno.
std::unique_ptr<TPosPrinterClass> CriarModelo(TPosPrinterModelo modelo, TPosPrinter& dono);

} // namespace tecoro
