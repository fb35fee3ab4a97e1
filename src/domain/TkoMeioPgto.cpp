/*
 * Lookup and ownership for the payment-method list. Records live in FItens as unique pointers, and
 * callers get raw pointers back. GetCod searches by exact code before it checks for a blank code,
 * so it both finds and creates; a created record has only Cod set and every other field at its
 * default.
 */
#include "domain/TkoMeioPgto.h"

#include "domain/TkoUtil.h"

#include <stdexcept>

namespace tecoro {

TkoMeioPgto* TkoMeios::GetCod(const std::string& cod)
{
    for (const auto& m : FItens) {
        if (m->Cod == cod) {
            return m.get();
        }
    }
    if (Aparar(cod).empty()) {
        return nullptr;
    }
    auto novo = std::make_unique<TkoMeioPgto>();
    novo->Cod = cod;
    return Adicionar(std::move(novo));
}

TkoMeioPgto* TkoMeios::GetIndice(int indice) const
{
    if (indice < 0 || indice >= GetCount()) {
        throw std::out_of_range("TkoMeios::GetIndice");
    }
    return FItens[static_cast<std::size_t>(indice)].get();
}

TkoMeioPgto* TkoMeios::Adicionar(std::unique_ptr<TkoMeioPgto> meio)
{
    if (!meio) {
        throw std::logic_error("TkoMeios::Adicionar sem registro");
    }
    FItens.push_back(std::move(meio));
    return FItens.back().get();
}

} // namespace tecoro
