// Refunding a received PIX exactly once. The refund is stored, with an id of Tecoro's own and as in processing,
// before its request goes out; the PSP takes the refund on that id, so when the answer does not come (a
// time-out, a dropped connection, a 5xx, the program killed) the refund is looked up by the same id, right away
// and then by the charge monitor, and never asked for a second time. Window thread or monitor thread; every
// function opens its own store.
#pragma once

#include "app/TkoServicoCobranca.h"
#include "domain/TkoDevolucao.h"
#include "domain/TkoTransacao.h"

#include <functional>
#include <memory>
#include <string>

namespace tecoro {

class TkoMeioPgto;

// Where refunds are made: a PSP, or the demonstration service.
class TkoCanalDevolucao
{
public:
    virtual ~TkoCanalDevolucao() = default;
    // Throws ETecoro (in Portuguese) when the channel cannot refund t at all, before anything is stored or sent.
    virtual void Conferir(const TkoTransacao& t) const = 0;
    // Asks for the refund d (Id, E2E, Valor, Motivo) of t. dsCriada: the PSP took it and d holds what it said
    // (Status, RtrId, Solicitacao, Liquidacao, MotivoRecusa; Confirmada true). dsRecusada: refused; Motivo says
    // why in Portuguese with the PSP's detail, and d.MotivoRecusa holds that detail. dsIncerta: no clear answer
    // (Motivo says why). Throws only when the request surely did not go out (configuration, token).
    virtual TkoDesfecho Solicitar(const TkoTransacao& t, TkoDevolucao& d) = 0;
    // Looks the refund d.Id of t up: dsCriada fills d as Solicitar does; dsRecusada when the PSP does not have it;
    // dsIncerta for anything else (Motivo says why). Never throws for the PSP's or the connection's failures.
    virtual TkoDesfecho Consultar(const TkoTransacao& t, TkoDevolucao& d) = 0;

    // Who takes the refunds, as the operator's messages name it: "o banco" or "o serviço de demonstração".
    virtual std::string Par() const { return "o banco"; }

    std::string Motivo; // why the last Solicitar or Consultar was not dsCriada
};

// The PSP's channel for a payment method (not owned); each request waits tempoLimiteMs for the answer.
std::unique_ptr<TkoCanalDevolucao> CanalDevolucaoPSP(TkoMeioPgto* meio, int tempoLimiteMs = 10000);
// The demonstration service's channel.
std::unique_ptr<TkoCanalDevolucao> CanalDevolucaoDemonstracao();
// Makes the channel for a transaction's payment method (null when the method is unknown).
using TkoFabricaCanalDevolucao = std::function<std::unique_ptr<TkoCanalDevolucao>(TkoMeioPgto* meio)>;
// CanalDevolucaoDemonstracao in demonstration mode, else CanalDevolucaoPSP.
TkoFabricaCanalDevolucao FabricaCanalDevolucao(bool demo);

// A new refund id: 32 upper-case letters and digits.
std::string NovoIdDevolucao();

// The stored refunds of a transaction, oldest first, and their summary against its amount.
std::vector<TkoDevolucao> DevolucoesDaTransacao(const std::string& pk);
TkoResumoDevolucoes ResumoDevolucoes(const TkoTransacao& t);

// Refunds valor of the received transaction t with the operator's reason motivo (up to 140 characters, sent as
// "descricao", nature ORIGINAL). Before anything is stored: t must be received, valor above zero and not above
// what remains refundable (refunds in processing count as made), motivo within 140 characters and the channel
// able to refund t; otherwise ETecoro with the reason in Portuguese. What remains is worked out after the earlier
// refunds still in processing were settled with ConferirDevolucoesAnteriores (one the PSP does not have is asked
// for again on its own id, never on a new one). Then d (Id new) is stored as in processing, and the request goes
// out:
// - dsCriada: d holds the PSP's answer (in processing, refunded, or not made), stored;
// - dsRecusada: d is stored as not made with the PSP's detail; canal.Motivo is the message for the operator
//   (over the limit, after the allowed period, no balance, or the PSP's own words);
// - dsIncerta: the refund is looked up by its id at once; still unclear, it is left in processing for the
//   monitor and canal.Motivo says so.
// A channel failure before the request went out stores d as not made and throws.
TkoDesfecho DevolverTransacao(TkoCanalDevolucao& canal, const TkoTransacao& t, TkoMoeda valor,
                              const std::string& motivo, TkoDevolucao& d);

// Settles the refund d (in processing) of t by looking it up by its id, and stores what changed. A refund the
// PSP does not have stays in processing however long ago it was asked for: no timer decides that a request never
// arrived. With reenviar, such a refund (never confirmed by the PSP) is asked for again on its own id, and what
// the PSP answers is stored. True when d changed.
bool AcompanharDevolucao(TkoCanalDevolucao& canal, const TkoTransacao& t, TkoDevolucao& d, bool reenviar = false);

// Settles every refund of t still in processing as AcompanharDevolucao with reenviar does: what the operator
// sees as refundable, and a new refund, start from the PSP's word on the earlier ones. Answers how many changed.
// Store failures throw.
int ConferirDevolucoesAnteriores(TkoCanalDevolucao& canal, const TkoTransacao& t);

// The charge monitor's pass over the refunds in processing: each is settled with AcompanharDevolucao through a
// channel from fabrica. parar is asked between refunds; log receives one line per refund. Answers how many
// changed (the window reloads when any did). Store failures throw; a failing refund is logged and skipped.
int AcompanharDevolucoesPendentes(const TkoFabricaCanalDevolucao& fabrica, const std::function<bool()>& parar,
                                  const std::function<void(const std::string&)>& log);

} // namespace tecoro
