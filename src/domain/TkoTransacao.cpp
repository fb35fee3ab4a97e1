/*
 * Gives each status code its display name and keeps the transaction list: GetPK looks a record up
 * by key and creates it when missing, GetIndice reads by position, and Adicionar is the one path
 * that appends, so the list keeps ownership and hands out raw pointers.
 */
#include "domain/TkoTransacao.h"

#include <stdexcept>

namespace tecoro {

std::string_view NomeDoStatus(int status)
{
    switch (status) {
    case kStatusPendente:
        return "Pendente";
    case kStatusRecebido:
        return "Recebido";
    case kStatusExpirado:
        return "Expirado";
    case kStatusCancelado:
        return "Cancelado";
    case kStatusNaoConfirmado:
        return "Não confirmado";
    case kStatusFalhou:
        return "Falhou";
    case kStatusContingencia:
        return "Contingência";
    default:
        return {};
    }
}

// Linear search in load order, so with duplicate keys the earliest wins; a miss appends through
// Adicionar.
TkoTransacao* TkoTransacoes::GetPK(const std::string& pk)
{
    for (const auto& t : FItens) {
        if (t->PK == pk) {
            return t.get();
        }
    }
    auto nova = std::make_unique<TkoTransacao>();
    nova->PK = pk;
    return Adicionar(std::move(nova));
}

TkoTransacao* TkoTransacoes::GetIndice(int indice) const
{
    if (indice < 0 || indice >= GetCount()) {
        throw std::out_of_range("TkoTransacoes::GetIndice");
    }
    return FItens[static_cast<std::size_t>(indice)].get();
}

TkoTransacao* TkoTransacoes::Adicionar(std::unique_ptr<TkoTransacao> transacao)
{
    if (!transacao) {
        throw std::logic_error("TkoTransacoes::Adicionar sem registro");
    }
    FItens.push_back(std::move(transacao));
    return FItens.back().get();
}

} // namespace tecoro
