/*
 * Checks the record lists and their rules. TkoMeioPgto raises a stored timeout to at least five
 * only when it is read. TkoMeios GetCod ignores blank codes but adds a default record for any
 * unknown code. TkoTransacoes GetPK always returns a record. NomeDoStatus gives the display name
 * of each transaction status.
 */
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTransacao.h"

#include <gtest/gtest.h>

namespace tecoro {
namespace {

TEST(TkoMeioPgto, TimeOutLidoNuncaAbaixoDeCinco)
{
    // A new payment method reads a timeout of 7.
    EXPECT_EQ(TkoMeioPgto().GetTimeOut(), 7);
    // Values below five read as five, but TimeOutGravado returns the raw value, so saving keeps
    // what was stored.
    const std::pair<int, int> casos[] = {{0, 5}, {3, 5}, {4, 5}, {-1, 5}, {5, 5}, {7, 7}, {60, 60}};
    for (const auto& [gravado, lido] : casos) {
        TkoMeioPgto m;
        m.SetTimeOut(gravado);
        EXPECT_EQ(m.GetTimeOut(), lido) << gravado;
        EXPECT_EQ(m.TimeOutGravado(), gravado);
    }
}

TEST(TkoMeios, GetCodBrancoNaoCriaNada)
{
    TkoMeios meios;
    meios.GetCod("abc");
    // Blank or whitespace-only codes return nullptr and add nothing, so the count stays at the one
    // real entry.
    for (const char* cod : {"", " ", "  \t", "\r\n"}) {
        EXPECT_EQ(meios.GetCod(cod), nullptr) << '"' << cod << '"';
    }
    EXPECT_EQ(meios.GetCount(), 1);
}

TEST(TkoMeios, GetCodDesconhecidoAcrescentaRegistroPadrao)
{
    TkoMeios meios;
    // An unknown code creates a record with that code, defaults elsewhere and timeout 7.
    auto* a = meios.GetCod("a1");
    a->Descricao = "Caixa";
    auto* b = meios.GetCod("b2");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(meios.GetCount(), 2);
    EXPECT_EQ(b->Cod, "b2");
    EXPECT_EQ(b->Descricao, "");
    EXPECT_EQ(b->Convenio, "");
    EXPECT_EQ(b->GetTimeOut(), 7);
    EXPECT_EQ(meios.GetCod("b2"), b);
    // The first record's pointer stays valid and unchanged after another record is added.
    EXPECT_EQ(meios.GetCod("a1"), a);
    // Exact match: case and spaces count.
    EXPECT_NE(meios.GetCod("A1"), a);
    EXPECT_NE(meios.GetCod(" a1"), a);
    // "A1" and " a1" each added a new record: 2 + 2 = 4.
    EXPECT_EQ(meios.GetCount(), 4);
    EXPECT_EQ(meios.GetIndice(0), a);
    // GetIndice checks bounds: index 4 of 4 records throws std::out_of_range.
    EXPECT_THROW(meios.GetIndice(4), std::out_of_range);
    meios.Limpar();
    EXPECT_EQ(meios.GetCount(), 0);
}

TEST(TkoTransacoes, GetPKSempreDevolveRegistro)
{
    TkoTransacoes lista;
    auto* t = lista.GetPK("pk-1");
    EXPECT_EQ(t->PK, "pk-1");
    EXPECT_EQ(t->Status, 0);
    EXPECT_EQ(t->Valor, TkoMoeda());
    EXPECT_TRUE(t->DataHora.Zero());
    EXPECT_TRUE(t->DataExpiracao.Zero());
    EXPECT_EQ(t->CopiaECola, "");
    t->Status = kStatusPendente;
    EXPECT_EQ(lista.GetPK("pk-1"), t);
    // Unlike TkoMeios, an empty PK still creates and returns a record.
    auto* vazia = lista.GetPK("");
    ASSERT_NE(vazia, nullptr);
    EXPECT_EQ(vazia->PK, "");
    EXPECT_EQ(lista.GetCount(), 2);
    EXPECT_EQ(lista.GetIndice(1), vazia);
}

TEST(TkoTransacao, NomesDosStatus)
{
    EXPECT_EQ(NomeDoStatus(kStatusPendente), "Pendente");
    EXPECT_EQ(NomeDoStatus(kStatusRecebido), "Recebido");
    EXPECT_EQ(NomeDoStatus(kStatusExpirado), "Expirado");
    EXPECT_EQ(NomeDoStatus(kStatusCancelado), "Cancelado");
    EXPECT_EQ(NomeDoStatus(kStatusNaoConfirmado), "Não confirmado");
    EXPECT_EQ(NomeDoStatus(kStatusFalhou), "Falhou");
    EXPECT_EQ(NomeDoStatus(kStatusContingencia), "Contingência");
    // Numbers with no known status give an empty name.
    EXPECT_EQ(NomeDoStatus(0), "");
    EXPECT_EQ(NomeDoStatus(8), "");
}

} // namespace
} // namespace tecoro
