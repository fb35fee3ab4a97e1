/*
 * Checks ResumirDevolucoes, which sums a charge's refunds by status into refunded, in-processing
 * and remaining amounts and picks a situation. It also checks NomeDaSituacao, which gives the text
 * shown for that situation. A table of cases runs against one charge of R$ 100,00.
 */
#include "domain/TkoDevolucao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tecoro {
namespace {

// Builds a refund with only its value and status set; the test needs nothing else.
TkoDevolucao Devolucao(std::int64_t centavos, std::string_view status)
{
    TkoDevolucao d;
    d.Valor = TkoMoeda::DeCentavos(centavos);
    d.Status = std::string(status);
    return d;
}

TEST(TkoDevolucaoTeste, ResumoDizQuantoFoiDevolvidoQuantoRestaEOQueMostrar)
{
    struct Caso
    {
        const char* Nome;
        std::vector<TkoDevolucao> Devolucoes;
        std::int64_t Devolvido, EmProcessamento, Restante;
        TkoSituacaoDevolucao Situacao;
        const char* Texto;
    };
    // Charges of R$ 100,00 each.
    const Caso casos[] = {
        {"nenhuma", {}, 0, 0, 10000, TkoSituacaoDevolucao::sdNenhuma, ""},
        {"total", {Devolucao(10000, kDevolucaoDevolvida)}, 10000, 0, 0, TkoSituacaoDevolucao::sdDevolvido, "Devolvido"},
        {"total em duas",
         {Devolucao(3000, kDevolucaoDevolvida), Devolucao(7000, kDevolucaoDevolvida)},
         10000,
         0,
         0,
         TkoSituacaoDevolucao::sdDevolvido,
         "Devolvido"},
        {"parcial",
         {Devolucao(2500, kDevolucaoDevolvida), Devolucao(5000, kDevolucaoNaoRealizada)},
         2500,
         0,
         7500,
         TkoSituacaoDevolucao::sdParcial,
         "Devolvido parcialmente"},
        {"em processamento reserva o valor",
         {Devolucao(2500, kDevolucaoDevolvida), Devolucao(6000, kDevolucaoEmProcessamento)},
         2500,
         6000,
         1500,
         TkoSituacaoDevolucao::sdEmProcessamento,
         "Devolução em processamento"},
        {"status desconhecido conta como em processamento",
         {Devolucao(1000, "")},
         0,
         1000,
         9000,
         TkoSituacaoDevolucao::sdEmProcessamento,
         "Devolução em processamento"},
        {"só recusadas",
         {Devolucao(10000, kDevolucaoNaoRealizada)},
         0,
         0,
         10000,
         TkoSituacaoDevolucao::sdNaoRealizada,
         "Devolução não realizada"},
    };
    // Per the cases, refused refunds count toward nothing, while in-processing and unknown
    // statuses hold their value back. Restante is the charge minus Devolvido minus
    // EmProcessamento, e.g. 100,00 - 25,00 - 60,00 = 15,00. Any refund still in processing
    // outranks a partial refund, and only refused refunds give sdNaoRealizada.
    for (const auto& c : casos) {
        // Names the case in any failure message, since all cases share one loop.
        SCOPED_TRACE(c.Nome);
        const auto r = ResumirDevolucoes(TkoMoeda::DeReais(100), c.Devolucoes);
        EXPECT_EQ(r.Devolvido, TkoMoeda::DeCentavos(c.Devolvido));
        EXPECT_EQ(r.EmProcessamento, TkoMoeda::DeCentavos(c.EmProcessamento));
        EXPECT_EQ(r.Restante, TkoMoeda::DeCentavos(c.Restante));
        EXPECT_EQ(r.Situacao, c.Situacao);
        // With no refunds the situation text is empty.
        EXPECT_EQ(NomeDaSituacao(r.Situacao), c.Texto);
    }
}

} // namespace
} // namespace tecoro
