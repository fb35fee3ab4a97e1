/*
 * Sums and describes a bank payment's returns, names reconciliation outcomes, and pairs the bank's
 * received payments with the program's charges. Conciliar indexes the charges by end-to-end id and
 * by txid, then pairs payments in two passes that share one set of already-paired charges. It
 * emits one item per bank payment, followed by received charges that nothing paired.
 * TkoItemConciliacao::Liquido uses TkoPixBanco::Devolvido so that only settled returns are
 * subtracted.
 */
#include "domain/TkoConciliacao.h"

#include "domain/TkoDevolucao.h"
#include "domain/TkoTransacao.h"

#include <map>
#include <set>

namespace tecoro {

TkoMoeda TkoPixBanco::Devolvido() const
{
    TkoMoeda total;
    for (const auto& d : Devolucoes) {
        if (d.Status == kDevolucaoDevolvida) {
            total += d.Valor;
        }
    }
    return total;
}

// Only settled returns count. Natures starting with 'MED_' collapse to 'MED' and an empty one to
// 'ORIGINAL', in order of first appearance: 'ORIGINAL', '' and 'RETIRADA' give 'ORIGINAL,
// RETIRADA'.
std::string TkoPixBanco::Naturezas() const
{
    std::string texto;
    std::set<std::string> vistas;
    for (const auto& d : Devolucoes) {
        if (d.Status != kDevolucaoDevolvida) {
            continue;
        }
        const std::string n =
            NaturezaMED(d.Natureza) ? std::string("MED") : (d.Natureza.empty() ? "ORIGINAL" : d.Natureza);
        if (vistas.insert(n).second) {
            texto += (texto.empty() ? "" : ", ") + n;
        }
    }
    return texto;
}

std::string NomeDaConciliacao(TkoSituacaoConciliacao situacao)
{
    switch (situacao) {
    case TkoSituacaoConciliacao::scConfirmado:
        return "Confirmado";
    case TkoSituacaoConciliacao::scRecuperado:
        return "Recebido no banco";
    case TkoSituacaoConciliacao::scSemCobranca:
        return "Sem cobrança no Tecoro";
    case TkoSituacaoConciliacao::scSoNoTecoro:
        return "Não consta no banco";
    }
    // Reached only for a value outside the four enumerators, giving an empty name.
    return {};
}

TkoMoeda TkoItemConciliacao::Liquido() const
{
    if (Situacao == TkoSituacaoConciliacao::scSoNoTecoro) {
        return {};
    }
    // 100.00 received with a settled return of 30.00 and a pending one gives 70.00; pending
    // returns are not subtracted.
    return Pix.Valor - Pix.Devolvido();
}

std::vector<TkoItemConciliacao> Conciliar(const std::vector<TkoPixBanco>& banco,
                                          const std::vector<const TkoTransacao*>& cobrancas)
{
    // emplace keeps the first charge for a repeated id, so only the earlier of two charges sharing
    // a txid can pair by txid. Every pointer in cobrancas is dereferenced.
    std::map<std::string, const TkoTransacao*> porE2E, porTxID;
    for (const TkoTransacao* t : cobrancas) {
        if (!t->E2E.empty()) {
            porE2E.emplace(t->E2E, t);
        }
        if (!t->TxID.empty()) {
            porTxID.emplace(t->TxID, t);
        }
    }
    // The end-to-end id names one payment: those matches come first, so a second payment on a txid already paid
    // (a static QR paid twice) is not taken for the charge's own.
    std::vector<const TkoTransacao*> par(banco.size(), nullptr);
    // Each charge pairs at most once across both passes; within a pass the earlier bank payment
    // wins.
    std::set<const TkoTransacao*> achadas;
    for (std::size_t i = 0; i < banco.size(); ++i) {
        if (auto it = porE2E.find(banco[i].E2E);
            !banco[i].E2E.empty() && it != porE2E.end() && achadas.insert(it->second).second) {
            par[i] = it->second;
        }
    }
    // Take a charge with txid 'abc' and end-to-end id E2, and two payments with txid 'abc'
    // carrying E1 and E2. Pass one pairs the second payment; pass two finds the charge taken, so
    // the first becomes scSemCobranca.
    for (std::size_t i = 0; i < banco.size(); ++i) {
        if (par[i] != nullptr || banco[i].TxID.empty()) {
            continue;
        }
        if (auto it = porTxID.find(banco[i].TxID); it != porTxID.end() && achadas.insert(it->second).second) {
            par[i] = it->second;
        }
    }
    std::vector<TkoItemConciliacao> itens;
    for (std::size_t i = 0; i < banco.size(); ++i) {
        TkoItemConciliacao item;
        item.Pix = banco[i];
        item.DataHora = banco[i].Horario;
        if (const TkoTransacao* t = par[i]; t == nullptr) {
            item.Situacao = TkoSituacaoConciliacao::scSemCobranca;
        }
        else {
            item.Situacao = t->Status == kStatusRecebido ? TkoSituacaoConciliacao::scConfirmado
                                                         : TkoSituacaoConciliacao::scRecuperado;
            item.PK = t->PK;
            item.StatusTecoro = t->Status;
            item.ValorCobranca = t->Valor;
            item.Comentario = t->Comentario;
            item.CodMeio = t->CodMeio;
            item.ValorDiferente = banco[i].Valor != t->Valor;
        }
        itens.push_back(std::move(item));
    }
    // Paired charges and charges not marked received are skipped; a received charge the bank did
    // not list becomes scSoNoTecoro with its own time.
    for (const TkoTransacao* t : cobrancas) {
        if (t->Status != kStatusRecebido || achadas.count(t) != 0) {
            continue;
        }
        TkoItemConciliacao item;
        item.Situacao = TkoSituacaoConciliacao::scSoNoTecoro;
        item.PK = t->PK;
        item.StatusTecoro = t->Status;
        item.ValorCobranca = t->Valor;
        item.Comentario = t->Comentario;
        item.CodMeio = t->CodMeio;
        item.DataHora = t->DataHora;
        itens.push_back(std::move(item));
    }
    return itens;
}

} // namespace tecoro
