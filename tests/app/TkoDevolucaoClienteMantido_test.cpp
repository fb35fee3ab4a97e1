// Refunds go through the payment method's kept client: one token serves the charges and every refund while it
// lives, and a token the bank revoked early costs one refused request, never a refund asked twice.
#include "TServicoPSPTeste.h"

#include "app/TkoDevolucaoPix.h"
#include "domain/TkoUtil.h"

#include <gtest/gtest.h>

namespace tecoro {
namespace {

class TDevolucaoClienteMantido : public teste::TServicoPSPTeste
{
protected:
    TkoTransacao Recebida(int centavos)
    {
        auto s = Servico();
        s->Valor = TkoMoeda::DeCentavos(centavos);
        EXPECT_EQ(s->CriarCobranca(), TkoDesfecho::dsCriada) << s->Motivo;
        const auto paga = FSimulador->Pagar(s->TxID);
        TkoTransacao t;
        t.PK = NovoGuid();
        t.CodMeio = FMeio.Cod;
        t.DataHora = Agora();
        t.Valor = s->Valor;
        t.TxID = s->TxID;
        t.E2E = paga["pix"][0]["endToEndId"].get<std::string>();
        t.Status = kStatusRecebido;
        TkoSQLite().GravarTransacao(t);
        return t;
    }
    std::size_t Tokens() { return Requisicoes("POST", "/oauth/token").size(); }
};

TEST_F(TDevolucaoClienteMantido, UmTokenServeAsDevolucoesEUmRevogadoNaoDuplicaNada)
{
    Iniciar("SICRED");
    const TkoTransacao a = Recebida(1000), b = Recebida(2000), c = Recebida(3000);
    FSimulador->LimparRequisicoes();

    TkoDevolucao d;
    ASSERT_EQ(DevolverTransacao(*CanalDevolucaoPSP(&FMeio), a, a.Valor, "troca", d), TkoDesfecho::dsCriada);
    ASSERT_EQ(DevolverTransacao(*CanalDevolucaoPSP(&FMeio), b, b.Valor, "troca", d), TkoDesfecho::dsCriada);
    EXPECT_EQ(Tokens(), 1u);

    // The bank drops every token before its time: the next refund is refused once with 401 (nothing done), then
    // asked again on the same id with a new token.
    FSimulador->ExpirarTokens();
    TkoDevolucao e;
    auto canal = CanalDevolucaoPSP(&FMeio);
    ASSERT_EQ(DevolverTransacao(*canal, c, c.Valor, "troca", e), TkoDesfecho::dsCriada) << canal->Motivo;
    EXPECT_EQ(Tokens(), 2u);
    const auto pedidos = Requisicoes("PUT", "/devolucao/" + e.Id);
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].Status, 401);
    EXPECT_EQ(pedidos[1].Status, 201);
    EXPECT_EQ(FSimulador->Devolucoes().size(), 3u);
}

} // namespace
} // namespace tecoro
