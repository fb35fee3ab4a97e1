// The receipt-printer component: tagged text in, the selected model's command bytes out through a TDevice.
// One component per print, used from the window's thread only. Failures are EPosPrinterException, or the
// port's EDeviceException passed through unchanged.
#pragma once

#include "printing/TDevice.h"
#include "printing/TPosPrinterClass.h"
#include "printing/TPosPrinterTipos.h"
#include "printing/TTagProcessor.h"

#include <memory>
#include <string>
#include <vector>

namespace tecoro {

class TPosPrinter : private TTagTradutor
{
public:
    TPosPrinter();
    ~TPosPrinter() override;
    TPosPrinter(const TPosPrinter&) = delete;
    TPosPrinter& operator=(const TPosPrinter&) = delete;

    TPosPrinterModelo Modelo() const { return FModelo; }
    // Replaces the model object (deactivating first). ppExterno needs SetModeloExterno first, else
    // throws "Nenhum Modelo Externo atribuído". Font state and alignment are kept.
    void SetModelo(TPosPrinterModelo modelo);
    // A model object the caller owns and keeps alive while it is in use.
    void SetModeloExterno(TPosPrinterClass* externo) { FExterno = externo; }
    TPosPrinterClass& ModeloObj() { return *FModeloObj; }
    const TPosPrinterClass& ModeloObj() const { return *FModeloObj; }

    const std::string& Porta() const { return Device.Porta(); }
    void SetPorta(const std::string& porta) { Device.SetPorta(porta); }

    int ColunasFonteNormal = 48;
    int LinhasEntreCupons = 0;
    bool CortaPapel = true;
    TPosTipoCorte TipoCorte = TPosTipoCorte::ctTotal;
    TPosPaginaCodigo PaginaDeCodigo = TPosPaginaCodigo::pc850;
    int EspacoEntreLinhas = 0; // dots, 0..255; 0 is the printer's default
    bool ControlePorta = false;
    bool VerificarImpressora = false;
    int LinhasBuffer = 0;
    TConfigQRCode ConfigQRCode;
    TECFConfigBarras ConfigBarras;
    TConfigLogo ConfigLogo;
    TConfigGaveta ConfigGaveta;
    TConfigModoPagina ConfigModoPagina;
    std::vector<std::string> Buffer;
    TDevice Device;

    // Puts a whole template into the buffer, one line per line break.
    void SetBufferTexto(std::string_view texto);
    // Adds a line; prints the buffer at once when LinhasBuffer > 0 and the buffer holds more lines.
    void AdicionarLinha(std::string linha);

    bool TraduzirTags() const { return FTags.TraduzirTags; }
    void SetTraduzirTags(bool v) { FTags.TraduzirTags = v; }
    bool IgnorarTags() const { return FTags.IgnorarTags; }
    void SetIgnorarTags(bool v) { FTags.IgnorarTags = v; }
    const TTags& Tags() const { return FTags.Tags; }

    bool Ativo() const { return FAtivo; }
    void Ativar();
    void Desativar();
    // Prints the buffer followed by AString, and clears the buffer (also when it fails).
    void Imprimir(const std::string& AString = {}, bool PulaLinha = false, bool DecodificarTags = true,
                  bool CodificarPagina = true, int Copias = 1);
    // The tag translation of Imprimir alone: code page, line breaks and tags, nothing sent.
    std::string Traduzir(std::string_view texto, bool CodificarPagina = true);

    // State of the print in progress.
    TPosFonte FonteStatus;
    TPosTipoAlinhamento TipoAlinhamento = TPosTipoAlinhamento::alEsquerda;
    bool ModoPaginaLigado = false;
    bool Inicializada = false;
    // Characters per line in the current font.
    int ColunasFonte() const;

private:
    // The code-page conversion of everything but the data between "<qrcode>" and "</qrcode>" (of everything,
    // on a model that prints a QR code's data as text).
    std::string ConverterForaDoQRCode(std::string_view entrada) const;
    std::string TraduzirTag(const TTag& tag) override;
    std::string TraduzirBloco(const TTag& tag, std::string_view conteudo) override;
    void BlocoAdicionado(std::string_view pedaco) override { FModeloObj->AdicionarBlocoResposta(pedaco); }
    std::string TraduzirTagGenerica(const TTag& tag);
    std::string TraduzirBlocoGenerico(const TTag& tag, const std::string& conteudo);
    void AtualizarEstado(TTagId id);
    void Enviar(std::string texto);
    void VincularBiblioteca();
    void RegistrarTags();

    TPosPrinterModelo FModelo = TPosPrinterModelo::ppTexto;
    std::unique_ptr<TPosPrinterClass> FProprio;
    TPosPrinterClass* FModeloObj = nullptr;
    TPosPrinterClass* FExterno = nullptr;
    TTagProcessor FTags;
    bool FAtivo = false;
};

// The code of a barcode tag reduced to what its symbology accepts.
std::string AjustarCodigoBarras(TTagId tag, std::string_view codigo);

} // namespace tecoro
