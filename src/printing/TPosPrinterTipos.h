// Types of the receipt-printer component: models, fonts, code pages, settings records and the command table.
#pragma once

#include "domain/TkoExcecao.h"

#include <cstdint>
#include <string>

namespace tecoro {

// Every failure of the printer component: a Portuguese message.
class EPosPrinterException : public ETecoro
{
public:
    using ETecoro::ETecoro;
};

// The numeric values are those of the USB identification table's protocol column.
enum class TPosPrinterModelo {
    // Order matters: ppTexto is 0, which is also the protocol a USB product line gets when it
    // leaves that field out, so such a device reads as ppTexto.
    ppTexto,
    ppEscPosEpson,
    ppEscBematech,
    ppEscDaruma,
    ppEscVox,
    ppEscDiebold,
    ppEscEpsonP2,
    ppCustomPos,
    ppEscPosStar,
    ppEscZJiang,
    ppEscGPrinter,
    ppEscDatecs,
    ppEscSunmi,
    ppExterno
};

enum class TPosTipoCorte { ctTotal, ctParcial };

enum class TPosPaginaCodigo { pcNone, pc437, pc850, pc852, pc860, pcUTF8, pc1252 };

// Each value is a bit position in TPosFonte, so the set can hold at most 16 kinds; the nine here
// use bits 0 to 8.
enum class TPosTipoFonte : std::uint16_t {
    ftNormal,
    ftCondensado,
    ftExpandido,
    ftNegrito,
    ftSublinhado,
    ftInvertido,
    ftItalico,
    ftFonteB,
    ftAlturaDupla
};

// A set of TPosTipoFonte.
class TPosFonte
{
public:
    bool Tem(TPosTipoFonte t) const { return (FBits & Bit(t)) != 0; }
    void Incluir(TPosTipoFonte t) { FBits |= Bit(t); }
    // The complement is computed on a promoted int, so it is cast back to 16 bits; removing
    // ftNegrito (bit 3) from 0b1001 leaves 0b0001.
    void Excluir(TPosTipoFonte t) { FBits &= static_cast<std::uint16_t>(~Bit(t)); }
    void Definir(TPosTipoFonte t, bool ligado) { ligado ? Incluir(t) : Excluir(t); }
    // Two sets are equal when they hold the same kinds, compared through the bit field.
    bool operator==(const TPosFonte&) const = default;

private:
    static std::uint16_t Bit(TPosTipoFonte t) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(t)); }
    // A new set already holds ftNormal (value 1), so it is not empty and equals only another set
    // that holds exactly ftNormal.
    std::uint16_t FBits = Bit(TPosTipoFonte::ftNormal);
};

enum class TPosTipoAlinhamento { alEsquerda, alCentro, alDireita };

enum class TPosDirecao { dirEsquerdaParaDireita, dirBaixoParaCima, dirDireitaParaEsquerda, dirCimaParaBaixo };

// QR settings; each setter clamps its value.
class TConfigQRCode
{
public:
    int Tipo() const { return FTipo; }
    int LarguraModulo() const { return FLarguraModulo; }
    int ErrorLevel() const { return FErrorLevel; }
    // Only two kinds exist: any value above 1 gives 2, and everything else, zero and negatives
    // included, gives 1.
    void SetTipo(int v) { FTipo = v > 1 ? 2 : 1; }
    // Range 1 to 16: 20 gives 16, 0 or 1 gives 1, and 7 stays 7.
    void SetLarguraModulo(int v) { FLarguraModulo = v > 15 ? 16 : (v < 2 ? 1 : v); }
    // Range 0 to 3: 5 gives 3, -1 gives 0, and 2 stays 2.
    void SetErrorLevel(int v) { FErrorLevel = v > 2 ? 3 : (v <= 0 ? 0 : v); }

private:
    // The defaults skip the setters but already lie inside their ranges.
    int FTipo = 2;
    int FLarguraModulo = 4;
    int FErrorLevel = 0;
};

// Barcode settings; 0 means the model's default.
struct TECFConfigBarras
{
    bool MostrarCodigo = false;
    int LarguraLinha = 0;
    int Altura = 0;
    int Margem = 0;
};

struct TConfigLogo
{
    bool IgnorarLogo = false;
    int KeyCode1 = 32;
    int KeyCode2 = 32;
    int FatorX = 1;
    int FatorY = 1;
};

struct TConfigGaveta
{
    int TempoON = 50;
    int TempoOFF = 200;
    bool SinalInvertido = false;
};

struct TConfigModoPagina
{
    TPosDirecao Direcao = TPosDirecao::dirEsquerdaParaDireita;
    int EspacoEntreLinhas = 0;
    int Largura = 0;
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
};

// The fixed commands of a model, as byte strings.
struct TPosComandos
{
    std::string Zera;
    // Only these two commands start filled, with the line feed and form feed bytes; the others
    // stay empty until a model sets them.
    std::string PuloDeLinha = "\x0A";
    std::string PuloDePagina = "\x0C";
    std::string EspacoEntreLinhasPadrao;
    std::string EspacoEntreLinhas;
    std::string FonteNormal;
    std::string FonteA;
    std::string FonteB;
    std::string LigaNegrito;
    std::string DesligaNegrito;
    std::string LigaExpandido;
    std::string DesligaExpandido;
    std::string LigaAlturaDupla;
    std::string DesligaAlturaDupla;
    std::string LigaSublinhado;
    std::string DesligaSublinhado;
    std::string LigaItalico;
    std::string DesligaItalico;
    std::string LigaInvertido;
    std::string DesligaInvertido;
    std::string LigaCondensado;
    std::string DesligaCondensado;
    std::string AlinhadoEsquerda;
    std::string AlinhadoCentro;
    std::string AlinhadoDireita;
    std::string CorteTotal;
    std::string CorteParcial;
    std::string Beep;
    std::string LigaModoPagina;
    std::string DesligaModoPagina;
    std::string ImprimePagina;
};

struct TPosRazaoColunaFonte
{
    double Condensada = 0.75;
    double Expandida = 2.0;
};

} // namespace tecoro
