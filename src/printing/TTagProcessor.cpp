#include "printing/TTagProcessor.h"

#include "domain/TkoUtil.h"

#include <cctype>

namespace tecoro {

namespace {

// The next tag at or after pos: from a "<" to the first ">" after it; when another "<" lies between
// them the tag starts at the last one. False when no ">" follows.
bool AcharProximaTag(std::string_view t, std::size_t pos, std::size_t& inicio, std::size_t& fim)
{
    const std::size_t menor = t.find('<', pos);
    if (menor == std::string_view::npos) {
        return false;
    }
    fim = t.find('>', menor + 1);
    if (fim == std::string_view::npos) {
        return false;
    }
    inicio = t.rfind('<', fim);
    return true;
}

// Where the text after a literal block's opening tag at pos resumes: after its closing tag, or pos when
// the block is never closed (its opening tag is then dropped and the rest read as usual).
std::size_t FimDoLiteral(std::string_view t, std::size_t pos)
{
    static const std::string kFecha = "</ignorar_tags>";
    std::size_t inicio = 0;
    std::size_t fim = 0;
    for (std::size_t busca = pos; AcharProximaTag(t, busca, inicio, fim); busca = fim + 1) {
        if (Minusculas(t.substr(inicio, fim - inicio + 1)) == kFecha) {
            return fim + 1;
        }
    }
    return pos;
}

} // namespace

bool EhCodigoDeBarras(TTagId id)
{
    return id >= TTagId::tgEAN8 && id <= TTagId::tgCode128c;
}

TTag::TTag(TTagId id, std::string_view nome, std::string ajuda, bool ehBloco, int sequencia)
    : Id(id), Ajuda(std::move(ajuda)), EhBloco(ehBloco), Sequencia(sequencia)
{
    const auto i = nome.find_first_not_of(" \t");
    nome = i == std::string_view::npos ? std::string_view() : nome.substr(i, nome.find_last_not_of(" \t") - i + 1);
    Nome = Minusculas(nome);
    if (Nome.empty() || Nome.front() != '<') {
        Nome.insert(Nome.begin(), '<');
    }
    if (Nome.back() != '>') {
        Nome.push_back('>');
    }
}

void TTags::Adicionar(TTagId id, std::string_view nome, std::string ajuda, bool ehBloco)
{
    TTag tag(id, nome, std::move(ajuda), ehBloco, static_cast<int>(FItens.size()) + 1);
    if (FIndice.count(tag.Nome) > 0) {
        return;
    }
    FIndice.emplace(tag.Nome, FItens.size());
    FItens.push_back(std::move(tag));
}

const TTag* TTags::AcharTag(std::string_view nome) const
{
    const auto i = FIndice.find(Minusculas(nome));
    return i == FIndice.end() ? nullptr : &FItens[i->second];
}

void TTagProcessor::Adicionar(std::string& resultado, std::string_view pedaco)
{
    if (pedaco.empty()) {
        return;
    }
    resultado.append(pedaco);
    if (FNivel == 1) {
        FTradutor.BlocoAdicionado(pedaco);
    }
}

std::string TTagProcessor::DecodificarTagsFormatacao(std::string_view texto)
{
    if (!TraduzirTags) {
        return std::string(texto);
    }
    struct TNivel
    {
        int& n;
        explicit TNivel(int& v) : n(v) { ++n; }
        ~TNivel() { --n; }
        TNivel(const TNivel&) = delete;
        TNivel& operator=(const TNivel&) = delete;
    } nivel(FNivel);

    std::string resultado;
    resultado.reserve(texto.size() + texto.size() / 4);
    std::size_t pos = 0;
    std::size_t inicio = 0;
    std::size_t fim = 0;
    while (AcharProximaTag(texto, pos, inicio, fim)) {
        Adicionar(resultado, texto.substr(pos, inicio - pos));
        const std::string nome = Minusculas(texto.substr(inicio, fim - inicio + 1));
        const TTag* tag = Tags.AcharTag(nome);
        pos = fim + 1;
        if (tag == nullptr) {
            Adicionar(resultado, nome);
            continue;
        }
        if (!tag->EhBloco) {
            Adicionar(resultado, FTradutor.TraduzirTag(*tag));
            continue;
        }
        // Blocks do not nest: the first closing tag of the same name ends the content. A literal block
        // inside is passed over whole, so outside text in it cannot close the block around it.
        const std::string fechamento = "</" + tag->Nome.substr(1);
        std::size_t i2 = 0;
        std::size_t f2 = 0;
        std::size_t busca = pos;
        bool achou = false;
        while (AcharProximaTag(texto, busca, i2, f2)) {
            const std::string nome2 = Minusculas(texto.substr(i2, f2 - i2 + 1));
            if (nome2 == fechamento) {
                achou = true;
                break;
            }
            busca = f2 + 1;
            const TTag* interno = tag->Id == TTagId::tgIgnorarTags ? nullptr : Tags.AcharTag(nome2);
            if (interno != nullptr && interno->Id == TTagId::tgIgnorarTags) {
                busca = FimDoLiteral(texto, busca);
            }
        }
        if (!achou) {
            continue; // an unclosed block loses its opening tag; the rest reads as plain text
        }
        Adicionar(resultado, FTradutor.TraduzirBloco(*tag, texto.substr(pos, i2 - pos)));
        pos = f2 + 1;
    }
    Adicionar(resultado, texto.substr(pos));
    return resultado;
}

} // namespace tecoro
