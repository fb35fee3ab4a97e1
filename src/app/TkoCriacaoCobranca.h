// Creating a charge so that it is never lost nor made twice. The transaction is stored as "Não confirmado"
// before the request goes out, on a txid of Tecoro's own, and the PSP is asked to create the charge on that txid
// (an idempotent PUT). When the answer does not come (a time-out, a dropped connection, a 5xx, the program
// killed), the charge is looked up by its txid, by the operator's retry and by the charge monitor, and is then
// adopted or the attempt marked failed. Window thread or monitor thread; the two never work on the same
// transaction at once (the window pauses the monitor around a create).
#pragma once

#include "app/TkoServicoCobranca.h"
#include "domain/TkoTransacao.h"
#include "pix/THttpCliente.h"

#include <functional>
#include <memory>
#include <string>

namespace tecoro {

class TkoMeioPgto;

// Where charges are made: a PSP through the charge service, or the demonstration service.
class TkoCanalCobranca
{
public:
    virtual ~TkoCanalCobranca() = default;
    // Whether the charge's txid is chosen here (false: the PSP gives it in its answer, and an unanswered create
    // cannot be looked up).
    virtual bool TxIDProprio() const = 0;
    // A new txid for a transaction (only when TxIDProprio).
    virtual std::string NovoTxID() const = 0;
    // Lifetime of a new charge in minutes.
    virtual int Minutos() const = 0;
    // Creates the charge of t on t.TxID (or lets the PSP choose it). dsCriada fills t.TxID, CopiaECola and qrCode.
    // Throws only when the request surely did not go out.
    virtual TkoDesfecho Criar(TkoTransacao& t) = 0;
    // Looks t.TxID up: dsCriada fills t.CopiaECola and qrCode; dsRecusada when there is no such charge.
    virtual TkoDesfecho Procurar(TkoTransacao& t) = 0;

    std::string Motivo; // why the last Criar or Procurar was not dsCriada, for the operator or the log
    // The last dsRecusada is final although the PSP holds the charge (it was cancelled there: its answer could
    // not be shown to the customer); t.TxID names it.
    bool Definitivo = false;
    // How the last Criar's request failed to get an answer (ftNenhuma when an answer came, or it was not tried).
    TFalhaTransporte Falha = TFalhaTransporte::ftNenhuma;
};

// A PSP channel for one payment method (not owned) with the company's name and city as receiver; a create waits
// tempoLimiteMs milliseconds for the PSP's answer.
std::unique_ptr<TkoCanalCobranca> CanalPSP(TkoMeioPgto* meio, const std::string& nome, const std::string& cidade,
                                           int tempoLimiteMs = 10000);
// The demonstration service's channel; the method only gives the lifetime.
std::unique_ptr<TkoCanalCobranca> CanalDemonstracao(TkoMeioPgto* meio);
// Makes the channel for a payment method, receiver name and city (the charge monitor's maker).
using TkoFabricaCanal = std::function<std::unique_ptr<TkoCanalCobranca>(TkoMeioPgto* meio, const std::string& nome,
                                                                        const std::string& cidade)>;

// Gives t (PK, CodMeio, DataHora, Valor, Comentario filled) a txid, stores it as not confirmed and asks for the
// charge. dsCriada: stored as pending with the PSP's payload. dsRecusada: stored as failed (canal.Motivo says
// why); a refusal of a charge on our own txid is first settled by looking that txid up (the PSP may refuse a txid
// because an earlier try of ours did land), and a charge found is adopted. dsIncerta: left not confirmed, for
// RetomarTransacao. A channel whose txid comes from the PSP cannot look
// an unanswered create up: the attempt is stored as failed and answered dsRecusada with a message saying so.
// A store failure before the request throws and nothing was sent; a channel failure (nothing sent) stores the
// attempt as failed and throws.
TkoDesfecho CriarTransacao(TkoCanalCobranca& canal, TkoTransacao& t);

// Settles a not-confirmed transaction by looking its txid up. Found: stored as pending with the payload found
// (dsCriada). Not found: with reenviar (the operator's retry) the charge is asked for again on the same txid, as
// CriarTransacao does; without it dsRecusada is answered and the row left for the caller. Found but unusable
// (canal.Definitivo): stored as failed with its txid, dsRecusada. No clear answer: dsIncerta, the row left as it
// is. A transaction without txid (its PSP chooses it) is stored as failed.
TkoDesfecho RetomarTransacao(TkoCanalCobranca& canal, TkoTransacao& t, bool reenviar);

// Stores t as failed.
void MarcarFalha(TkoTransacao& t);

} // namespace tecoro
