// The printer tag language: the known tags and the scanner that replaces them in a text.
#pragma once

#include <bitset>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tecoro {

// Every tag the printer registers, in registration order.
enum class TTagId {
    tgExpandidoLiga,
    tgExpandidoDesliga,
    tgAlturaDuplaLiga,
    tgAlturaDuplaDesliga,
    tgNegritoLiga,
    tgNegritoDesliga,
    tgSublinhadoLiga,
    tgSublinhadoDesliga,
    tgCondensadoLiga,
    tgCondensadoDesliga,
    tgItalicoLiga,
    tgItalicoDesliga,
    tgFonteNormal,
    tgFonteA,
    tgFonteB,
    tgInvertidoLiga,
    tgInvertidoDesliga,
    tgAlinhadoEsquerda,
    tgAlinhadoCentro,
    tgAlinhadoDireita,
    tgLinhaSimples,
    tgLinhaDupla,
    tgPularLinhas,
    tgLogo,
    tgCorte,
    tgCorteParcial,
    tgCorteTotal,
    tgAbreGaveta,
    tgBeep,
    tgZera,
    tgLF,
    tgCR,
    tgReset,
    tgBlocoDireita,
    tgBlocoEsquerda,
    tgBlocoCentro,
    tgEAN8,
    tgEAN13,
    tgStd,
    tgInter,
    tgCode11,
    tgCode39,
    tgCode93,
    tgCode128,
    tgUPCA,
    tgUPCE,
    tgCodaBar,
    tgMSI,
    tgCode128a,
    tgCode128b,
    tgCode128c,
    tgQRCode,
    tgAbreGavetaBloco,
    tgBarraMostrar,
    tgBarraLargura,
    tgBarraAltura,
    tgQRCodeTipo,
    tgQRCodeLargura,
    tgQRCodeError,
    tgBMP,
    tgModoPaginaLiga,
    tgModoPaginaDesliga,
    tgModoPaginaImprimir,
    tgModoPaginaDirecao,
    tgModoPaginaEsquerda,
    tgModoPaginaTopo,
    tgModoPaginaLargura,
    tgModoPaginaAltura,
    tgModoPaginaEspaco,
    tgModoPaginaConfigurar,
    tgModoPaginaPosicao,
    tgLogoImprimir,
    tgLogoKC1,
    tgLogoKC2,
    tgLogoFatorX,
    tgLogoFatorY,
    tgIgnorarTags,
    tgQuantidade
};
inline constexpr std::size_t kQuantidadeDeTags = static_cast<std::size_t>(TTagId::tgQuantidade);
using TConjuntoTags = std::bitset<kQuantidadeDeTags>;

bool EhCodigoDeBarras(TTagId id);

struct TTag
{
    // Stores the name trimmed and lower-case, with "<" and ">" added when missing.
    TTag(TTagId id, std::string_view nome, std::string ajuda, bool ehBloco, int sequencia);
    TTagId Id;
    std::string Nome;
    std::string Ajuda;
    bool EhBloco = false;
    int Sequencia = 0; // 1-based position in the list
};

class TTags
{
public:
    // Adds a tag unless one of that name exists (the first registration wins).
    void Adicionar(TTagId id, std::string_view nome, std::string ajuda, bool ehBloco);
    // The first tag named as the argument (compared lower-cased); nullptr when unknown.
    const TTag* AcharTag(std::string_view nome) const;
    const std::vector<TTag>& Itens() const { return FItens; }

private:
    std::vector<TTag> FItens;
    std::unordered_map<std::string, std::size_t> FIndice;
};

// What the processor asks of the printer.
class TTagTradutor
{
public:
    virtual ~TTagTradutor() = default;
    virtual std::string TraduzirTag(const TTag& tag) = 0;
    virtual std::string TraduzirBloco(const TTag& tag, std::string_view conteudo) = 0;
    // Each piece of the outermost result, as it is added.
    virtual void BlocoAdicionado(std::string_view) {}
};

class TTagProcessor
{
public:
    explicit TTagProcessor(TTagTradutor& tradutor) : FTradutor(tradutor) {}
    TTags Tags;
    bool TraduzirTags = true;
    bool IgnorarTags = false;

    // Replaces every known tag of the text by its translation; unknown tags stay (lower-cased).
    std::string DecodificarTagsFormatacao(std::string_view texto);

private:
    void Adicionar(std::string& resultado, std::string_view pedaco);
    TTagTradutor& FTradutor;
    int FNivel = 0;
};

} // namespace tecoro
