// What a received charge's row and banner say once the bank sent money back on its own or took another amount, and
// how the bank's received payments line up with the charges.
#include "domain/TkoConciliacao.h"
#include "domain/TkoDevolucao.h"
#include "domain/TkoTransacao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tecoro {
namespace {

// Builds a refund record from an amount in cents, a status and a nature string.
TkoDevolucao Devolucao(std::int64_t centavos, std::string_view status, std::string natureza)
{
    TkoDevolucao d;
    d.Valor = TkoMoeda::DeCentavos(centavos);
    d.Status = std::string(status);
    d.Natureza = std::move(natureza);
    return d;
}

// Each case feeds charged, paid and refunds to ResumirRecebimento and checks the situation, the
// grid text, the banner and the remaining amount.
TEST(TkoConciliacaoTeste, ReturnsOfEveryNatureAndOtherAmountsAreShownWithTheirAmounts)
{
    struct Caso
    {
        const char* Nome;
        std::int64_t Cobrado, Pago; // Pago 0: the bank did not say
        // Refunds reported by the bank for the charge, in the order listed.
        std::vector<TkoDevolucao> Devolucoes;
        TkoSituacaoDevolucao Situacao;
        const char* Grade;
        const char* Banner;
        std::int64_t Restante;
    };
    // Restante here is the paid amount, or the charged one when paid is 0, minus refunds with
    // status kDevolucaoDevolvida: 1234 - 234 = 1000 for the partial operational case, 1500 - 500 =
    // 1000 for the overpaid one, and 1000 for the refused MED. Natures starting MED_, even ones
    // not listed elsewhere, read as MED; other unknown natures show as written; when ORIGINAL and
    // MED refunds mix, the whole R$ 10,00 is labelled MED.
    const Caso casos[] = {
        {"fraude",
         1234,
         1234,
         {Devolucao(1234, kDevolucaoDevolvida, "MED_FRAUDE")},
         TkoSituacaoDevolucao::sdDevolvidoBanco,
         "Devolvido (MED)",
         "Devolvido (MED): R$ 12,34",
         0},
        {"operacional parcial",
         1234,
         0,
         {Devolucao(234, kDevolucaoDevolvida, "MED_OPERACIONAL")},
         TkoSituacaoDevolucao::sdDevolvidoBanco,
         "Devolvido (MED)",
         "Devolvido (MED): R$ 2,34",
         1000},
        {"pix automático",
         1000,
         0,
         {Devolucao(1000, kDevolucaoDevolvida, "MED_PIX_AUTOMATICO")},
         TkoSituacaoDevolucao::sdDevolvidoBanco,
         "Devolvido (MED)",
         "Devolvido (MED): R$ 10,00",
         0},
        {"uma natureza MED nova conta como MED",
         1000,
         0,
         {Devolucao(500, kDevolucaoDevolvida, "MED_NOVA")},
         TkoSituacaoDevolucao::sdDevolvidoBanco,
         "Devolvido (MED)",
         "Devolvido (MED): R$ 5,00",
         500},
        {"natureza desconhecida fica como texto",
         1000,
         0,
         {Devolucao(500, kDevolucaoDevolvida, "ESTORNO_X")},
         TkoSituacaoDevolucao::sdDevolvidoBanco,
         "Devolvido (ESTORNO_X)",
         "Devolvido (ESTORNO_X): R$ 5,00",
         500},
        {"MED vence a devolução do lojista",
         1000,
         0,
         {Devolucao(300, kDevolucaoDevolvida, "ORIGINAL"), Devolucao(700, kDevolucaoDevolvida, "MED_FRAUDE")},
         TkoSituacaoDevolucao::sdDevolvidoBanco,
         "Devolvido (MED)",
         "Devolvido (MED): R$ 10,00",
         0},
        {"devolução comum continua como antes",
         1000,
         0,
         {Devolucao(1000, kDevolucaoDevolvida, "ORIGINAL")},
         TkoSituacaoDevolucao::sdDevolvido,
         "Devolvido",
         "Devolvido: R$ 10,00",
         0},
        {"MED recusado não conta",
         1000,
         0,
         {Devolucao(1000, kDevolucaoNaoRealizada, "MED_FRAUDE")},
         TkoSituacaoDevolucao::sdNaoRealizada,
         "Devolução não realizada",
         "Devolução não realizada",
         1000},
        {"pago com outro valor",
         1234,
         1,
         {},
         TkoSituacaoDevolucao::sdValorDiferente,
         "Pago com valor diferente",
         "Pago com valor diferente: cobrado R$ 12,34, pago R$ 0,01",
         1},
        {"pago a mais e devolvido",
         1000,
         1500,
         {Devolucao(500, kDevolucaoDevolvida, "ORIGINAL")},
         TkoSituacaoDevolucao::sdParcial,
         "Devolvido parcialmente",
         "Devolvido parcialmente: R$ 5,00 — cobrado R$ 10,00, pago R$ 15,00",
         1000},
        {"mesmo valor nada a dizer", 1000, 1000, {}, TkoSituacaoDevolucao::sdNenhuma, "", "", 1000},
    };
    // SCOPED_TRACE puts the case name on any failure inside the loop.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        const TkoResumoDevolucoes r =
            ResumirRecebimento(TkoMoeda::DeCentavos(c.Cobrado), TkoMoeda::DeCentavos(c.Pago), c.Devolucoes);
        EXPECT_EQ(r.Situacao, c.Situacao);
        EXPECT_EQ(TextoDaSituacao(r), c.Grade);
        EXPECT_EQ(TextoDoResumo(r), c.Banner);
        EXPECT_EQ(r.Restante, TkoMoeda::DeCentavos(c.Restante));
    }
}

// Charge with an optional end-to-end id; unpaid charges here leave it empty.
TkoTransacao Cobranca(const std::string& pk, const std::string& txid, std::int64_t centavos, int status,
                      const std::string& e2e = {})
{
    TkoTransacao t;
    t.PK = pk;
    t.TxID = txid;
    t.Valor = TkoMoeda::DeCentavos(centavos);
    t.Status = status;
    t.E2E = e2e;
    return t;
}

// Bank payment with its end-to-end id, txid, amount and any refunds.
TkoPixBanco Pix(const std::string& e2e, const std::string& txid, std::int64_t centavos,
                std::vector<TkoDevolucaoBanco> devolucoes = {})
{
    TkoPixBanco p;
    p.E2E = e2e;
    p.TxID = txid;
    p.Valor = TkoMoeda::DeCentavos(centavos);
    p.Devolucoes = std::move(devolucoes);
    return p;
}

// Matching by end-to-end id is done for all payments before any txid match: E-X carries TXA but
// comes back unmatched because E-A, later in the list, claims the charge recebida. Results follow
// the bank's order, then received charges the bank did not list (so-aqui, with 0 liquid);
// pendente-sem-pix, neither received nor in the bank, does not appear.
TEST(TkoConciliacaoTeste, PaymentsMatchChargesByEndToEndIdThenByTxid)
{
    const std::vector<TkoTransacao> cobrancas = {
        Cobranca("recebida", "TXA", 1000, kStatusRecebido, "E-A"),
        Cobranca("pendente", "TXB", 2000, kStatusPendente),
        Cobranca("expirada", "TXC", 3000, kStatusExpirado),
        Cobranca("diferente", "TXD", 1234, kStatusRecebido, "E-D"),
        Cobranca("so-aqui", "TXE", 500, kStatusRecebido, "E-E"),
        Cobranca("pendente-sem-pix", "TXF", 700, kStatusPendente),
        Cobranca("contingencia", "CTG1", 800, kStatusContingencia),
    };
    // Conciliar takes pointers into cobrancas, which stays unchanged for the whole test.
    std::vector<const TkoTransacao*> ponteiros;
    for (const auto& t : cobrancas) {
        ponteiros.push_back(&t);
    }
    // E-A carries a 400-cent MED refund, so its item's Liquido is 1000 - 400 = 600; E-T has no
    // txid and no end-to-end match, so it stays without a charge.
    const std::vector<TkoPixBanco> banco = {
        // A second payment on a txid that an earlier end-to-end match already took is somebody else's money.
        Pix("E-X", "TXA", 1000),
        Pix("E-B", "TXB", 2000),
        Pix("E-A", "TXA", 1000,
            {{"D1", "R1", "MED_FRAUDE", std::string(kDevolucaoDevolvida), "", TkoMoeda::DeCentavos(400), {}, {}}}),
        Pix("E-C", "TXC", 3000),
        Pix("E-D", "TXD", 1),
        Pix("E-T", "", 999),
        Pix("E-G", "CTG1", 800),
    };
    struct Esperado
    {
        const char* PK;
        TkoSituacaoConciliacao Situacao;
        bool Diferente;
        std::int64_t Liquido;
    };
    // Pending, expired and contingency charges paid at the bank come back as scRecuperado;
    // received ones as scConfirmado, with ValorDiferente set when the amount differs, as for TXD
    // charged 1234 but paid 1.
    const Esperado esperados[] = {
        {"", TkoSituacaoConciliacao::scSemCobranca, false, 1000},
        {"pendente", TkoSituacaoConciliacao::scRecuperado, false, 2000},
        {"recebida", TkoSituacaoConciliacao::scConfirmado, false, 600},
        {"expirada", TkoSituacaoConciliacao::scRecuperado, false, 3000},
        {"diferente", TkoSituacaoConciliacao::scConfirmado, true, 1},
        {"", TkoSituacaoConciliacao::scSemCobranca, false, 999},
        {"contingencia", TkoSituacaoConciliacao::scRecuperado, false, 800},
        {"so-aqui", TkoSituacaoConciliacao::scSoNoTecoro, false, 0},
    };
    const auto itens = Conciliar(banco, ponteiros);
    ASSERT_EQ(itens.size(), std::size(esperados));
    for (std::size_t i = 0; i < itens.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(itens[i].PK, esperados[i].PK);
        EXPECT_EQ(itens[i].Situacao, esperados[i].Situacao);
        EXPECT_EQ(itens[i].ValorDiferente, esperados[i].Diferente);
        EXPECT_EQ(itens[i].Liquido(), TkoMoeda::DeCentavos(esperados[i].Liquido));
    }
    // Naturezas reports the MED_FRAUDE refund on E-A as MED.
    EXPECT_EQ(itens[2].Pix.Naturezas(), "MED");
}

} // namespace
} // namespace tecoro
