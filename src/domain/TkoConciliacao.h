// What the bank says it received on the merchant's key, and how it lines up with the charges Tecoro made: the
// matching behind "Conciliação com o banco" and the records a consult or a listing of received payments fills.
#pragma once

#include "domain/TDataHora.h"
#include "domain/TkoMoeda.h"

#include <string>
#include <vector>

namespace tecoro {

class TkoTransacao;

// A return of a received payment as the bank reports it: a refund the merchant asked for, or money the bank sent
// back on its own (MED). Natureza as the bank wrote it, unknown ones included.
struct TkoDevolucaoBanco
{
    std::string Id, RtrId, Natureza, Status, Descricao;
    TkoMoeda Valor;
    TDataHora Solicitacao, Liquidacao; // local times; zero when not told
};

// A payment the bank received on the key. TxID is the charge's (or a static QR's reference); empty for a plain
// transfer.
struct TkoPixBanco
{
    std::string E2E, TxID, InfoPagador;
    TkoMoeda Valor;
    TDataHora Horario; // local time
    std::vector<TkoDevolucaoBanco> Devolucoes;

    // Settled returns ("DEVOLVIDO") summed.
    TkoMoeda Devolvido() const;
    // The natures of the settled returns, "MED" for any of the MED ones, joined by ", " without repeats.
    std::string Naturezas() const;
};

// A payment's amount as the bank told it, kept by end-to-end id (table "recebimentos").
struct TkoRecebimento
{
    std::string E2E, PKTransacao, TxID;
    TkoMoeda Valor;
    TDataHora Horario;
    std::string Origem; // "consulta", "conciliacao"
};

enum class TkoSituacaoConciliacao {
    scConfirmado,  // received at the bank and in Tecoro
    scRecuperado,  // received at the bank; Tecoro had the charge as not received (to record now)
    scSemCobranca, // received at the bank without any charge of Tecoro (a transfer to the key, a static QR)
    scSoNoTecoro,  // received in Tecoro, absent from the bank's listing of the period
};

// "Confirmado", "Recebido no banco", "Sem cobrança no Tecoro", "Não consta no banco".
std::string NomeDaConciliacao(TkoSituacaoConciliacao situacao);

// One line of the reconciliation: a payment at the bank, a charge of Tecoro, or both.
struct TkoItemConciliacao
{
    TkoSituacaoConciliacao Situacao = TkoSituacaoConciliacao::scConfirmado;
    TkoPixBanco Pix;      // empty for scSoNoTecoro
    std::string PK;       // the charge's; empty for scSemCobranca
    int StatusTecoro = 0; // the charge's status before the reconciliation
    TkoMoeda ValorCobranca;
    std::string Comentario, CodMeio;
    TDataHora DataHora;          // the payment's time at the bank, or the charge's time for scSoNoTecoro
    bool ValorDiferente = false; // the bank received another amount than the charge's
    // What stays with the merchant: the amount received less the settled returns (0 for scSoNoTecoro).
    TkoMoeda Liquido() const;
};

// Matches the bank's payments with the charges: by end-to-end id first, then by txid. Payments come out in the
// bank's order; received charges the bank did not list follow, in the order given. Charges must be those of the
// period (and of the method) that the listing covers.
std::vector<TkoItemConciliacao> Conciliar(const std::vector<TkoPixBanco>& banco,
                                          const std::vector<const TkoTransacao*>& cobrancas);

} // namespace tecoro
