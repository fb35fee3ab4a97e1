// Loading what the documents print, through the store. Window thread only; store errors pass through.
#pragma once

#include "printing/ui/TkoComprovante.h"
#include "printing/ui/TkoRelLista.h"

#include <string>
#include <vector>

namespace tecoro {

class TkoSQLite;

// The transaction whose pk is pk (bound as a parameter) and the company's name (empty without a company).
// Throws ETecoro("Transação não encontrada.") when there is no such transaction.
TkoDadosComprovante CarregarDadosComprovante(TkoSQLite& banco, const std::string& pk);

// The shop as its printed documents name it: its name, its site and its contact line (see ContatoDaLoja); all
// empty without a company.
struct TkoLoja
{
    std::string Nome;
    std::string Site;
    std::string Contato;
};
TkoLoja CarregarLoja(TkoSQLite& banco);

// The transactions that match the filter, in the store's order, each with its day, its status name (its
// number when unknown) and its payment method's description (deleted methods included; empty when unknown).
// When inicio (the filter's first date; zero: none) reaches past the archive's cut, archived rows count too.
// Each received charge is followed by its refunds that are settled or in processing (see TkoLinhaLista).
std::vector<TkoLinhaLista> CarregarLinhasLista(TkoSQLite& banco, const TkoFiltroSQL& filtro, TDataHora inicio);

} // namespace tecoro
