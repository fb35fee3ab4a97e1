// Payments the bank reports (in a charge's consult or in its listing of received payments) and what Tecoro keeps of
// them: the amount each one paid, and every return of it, the bank's own (MED) included, whatever its nature.
#pragma once

#include "domain/TkoConciliacao.h"
#include "pix/TPIXCob.h"

#include <map>
#include <string>
#include <vector>

namespace tecoro {

class TkoSQLite;
class TkoTransacao;

// A PSP's time on the counter's clock: its zone (minutes from local time to UTC; -1 for none) taken off.
TDataHora HoraLocalPIX(TDataHora valor, int offset);

// A refund's status as Tecoro stores it, from the PSP's: an answer without a status says nothing final, so it
// stays in processing.
std::string StatusDaDevolucao(TPIXStatusDevolucao status);

// The payment as Tecoro keeps it: times local, natures as the bank wrote them, statuses by name.
TkoPixBanco PixDoBanco(const TPIX& pix);

// Records what the bank said of a payment of the charge pk: its amount (table "recebimentos", by end-to-end id;
// origem says who told it: "consulta", "conciliacao") and each of its returns (table "devolucoes", by id: a refund
// made here gets its nature and final status, one the bank made on its own is added). Answers how many returns were
// new or changed. Store errors pass through.
int RegistrarPixDoBanco(TkoSQLite& banco, const std::string& pk, const TkoPixBanco& pix, const std::string& origem);

// The amounts recorded here are read back with ValoresPagos (storage/TkoSQLite.h).

} // namespace tecoro
