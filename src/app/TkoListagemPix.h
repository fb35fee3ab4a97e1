// Where the listing of payments received on the key comes from: the PSP of a payment method (GET "/pix"), or the
// demonstration service in demonstration mode. Every page is read; a listing is whole or it failed.
#pragma once

#include "app/TkoServicoCobranca.h"
#include "domain/TkoConciliacao.h"

#include <functional>
#include <string>
#include <vector>

namespace tecoro {

class TkoMeioPgto;

// Lists into pix every payment the method's account received from inicio to fim (local times). Never throws:
// lsFalhou or lsNaoSuportada with motivo when the listing cannot be had (pix then holds nothing).
using TkoFonteListagemPix = std::function<TkoListagem(TkoMeioPgto& meio, TDataHora inicio, TDataHora fim,
                                                      std::vector<TkoPixBanco>& pix, std::string& motivo)>;

// The system's source: the calling thread's warm service of the method, or the demonstration service.
TkoFonteListagemPix FonteListagemPix(bool demo);

// Every page of the demonstration service's listing. Never throws.
TkoListagem ListarPixDemonstracao(TDataHora inicio, TDataHora fim, std::vector<TkoPixBanco>& pix, std::string& motivo);

} // namespace tecoro
