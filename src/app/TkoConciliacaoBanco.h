// "Conciliação com o banco": what the bank received on the key in a period, from its listing of received payments,
// matched with Tecoro's charges. A charge the bank received while Tecoro had it as not received is recorded as
// received (with a line in the monitor's log saying the reconciliation found it); what the bank said of each
// payment's amount and returns is kept. Any thread; one store object per call.
#pragma once

#include "app/TkoListagemPix.h"
#include "domain/TkoConciliacao.h"

#include <functional>
#include <string>
#include <vector>

namespace tecoro {

struct TkoResultadoConciliacao
{
    // Matched, recovered and unmatched payments, then charges received only in Tecoro; each method's in turn.
    std::vector<TkoItemConciliacao> Itens;
    // One line per method whose listing could not be had ("Meio: motivo"): its payments are not in Itens.
    std::vector<std::string> Falhas;
    int Registradas = 0; // charges recorded as received by this reconciliation
};

// Reconciles the days from dataIni to dataFin (whole days, local) for the payment method codMeio, or every method
// not deleted when it is blank. Store errors pass through; a failed listing is reported in Falhas.
TkoResultadoConciliacao ConciliarComBanco(TDataHora dataIni, TDataHora dataFin, const std::string& codMeio,
                                          const TkoFonteListagemPix& fonte,
                                          const std::function<void(const std::string&)>& log);

// The monitor's log line (without its time stamp) for a charge recorded from the reconciliation.
std::string LinhaDeRegistroConciliado(const TkoItemConciliacao& item);

} // namespace tecoro
