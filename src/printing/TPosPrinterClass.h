// A printer model: its command table, column ratios, unsupported tags and the commands that depend on
// settings. The base class is the plain-text model; the others read their rows (TPosPrinterModelos.h).
#pragma once

#include "printing/TImagemRaster.h"
#include "printing/TPosPrinterTipos.h"
#include "printing/TTagProcessor.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tecoro {

class TPosPrinter;

TConjuntoTags ConjuntoDeTags(std::initializer_list<TTagId> tags);

// What a status read found; all false when the model cannot tell.
struct TPosStatus
{
    bool TampaAberta = false;
    bool SemPapel = false;
    bool Desligada = false;
    bool Erro = false;
};

class TPosPrinterClass
{
public:
    explicit TPosPrinterClass(TPosPrinter& dono);
    virtual ~TPosPrinterClass() = default;
    TPosPrinterClass(const TPosPrinterClass&) = delete;
    TPosPrinterClass& operator=(const TPosPrinterClass&) = delete;

    std::string ModeloStr = "Texto";
    TPosComandos Cmd;
    TPosRazaoColunaFonte RazaoColunaFonte{1.0, 1.0};
    TConjuntoTags TagsNaoSuportadas;
    std::vector<std::pair<std::string, std::string>> Info; // name=value pairs of the last information read

    virtual void AntesDecodificar(std::string&) {}
    virtual void AdicionarBlocoResposta(std::string_view) {}
    virtual void DepoisDecodificar(std::string&) {}
    // True with the output in saida when the model translates the tag itself.
    virtual bool TraduzirTag(const TTag&, std::string&) { return false; }
    virtual bool TraduzirTagBloco(const TTag&, std::string_view, std::string&) { return false; }
    // The code has already been adjusted to the symbology.
    virtual std::string ComandoCodBarras(TTagId, const std::string& codigo) { return codigo; }
    // Printed as text, the code ends its line: what the template puts after it starts on the next one.
    virtual std::string ComandoQrCode(std::string_view codigo) { return std::string(codigo) + Cmd.PuloDeLinha; }
    virtual std::string ComandoEspacoEntreLinhas(int espaco);
    virtual std::string ComandoPaginaCodigo(TPosPaginaCodigo) { return {}; }
    virtual std::string ComandoGaveta(int) { return {}; }
    virtual std::string ComandoInicializa();
    virtual std::string ComandoPuloLinhas(int linhas);
    virtual std::string ComandoFonte(TPosTipoFonte tipo, bool ligar);
    virtual std::string ComandoConfiguraModoPagina() { return {}; }
    virtual std::string ComandoPosicionaModoPagina(int, int) { return {}; }
    // Runs after the port opened.
    virtual void Configurar() {}
    virtual TPosStatus LerStatus() { return {}; }
    virtual void LerInfo() {}
    virtual std::string ComandoImprimirImagemRasterStr(const TImagemRaster&) { return {}; }
    virtual std::string ComandoLogo() { return {}; }

protected:
    TPosPrinter& FPosPrinter;
};

// Pieces shared by the models.
std::string Byte(int v);  // v limited to 0..255
std::string LE16(int v);  // 2-byte little-endian, limited to 0..65535
int ValorKeyCode(int kc); // an ASCII digit counts as its value
std::string ComandoCodBarrasEscPos(const TPosPrinter& p, TTagId tag, const std::string& codigo);

} // namespace tecoro
