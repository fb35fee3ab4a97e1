// The received payments as the bank lists them (returns of every nature kept, whatever the nature), and the static
// QR of a contingency charge read back field by field with a parser written here.
#include "pix/TPIXCobsConsultadas.h"
#include "pix/TPIXQRCodeEstatico.h"
#include "pix/TPixExcecoes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace tecoro {
namespace {

TEST(TPIXRecebidosTeste, EveryReturnNatureIsKeptAndWrittenBackAsRead)
{
    const struct
    {
        const char* Texto;
        TPIXNaturezaDevolucao Natureza;
        const char* Lida;
    } casos[] = {
        {"ORIGINAL", TPIXNaturezaDevolucao::ndORIGINAL, "ORIGINAL"},
        {"RETIRADA", TPIXNaturezaDevolucao::ndRETIRADA, "RETIRADA"},
        {"MED_OPERACIONAL", TPIXNaturezaDevolucao::ndMED_OPERACIONAL, "MED_OPERACIONAL"},
        {"MED_FRAUDE", TPIXNaturezaDevolucao::ndMED_FRAUDE, "MED_FRAUDE"},
        {"MED_PIX_AUTOMATICO", TPIXNaturezaDevolucao::ndMED_PIX_AUTOMATICO, "MED_PIX_AUTOMATICO"},
        {"NATUREZA_FUTURA", TPIXNaturezaDevolucao::ndOUTRA, "NATUREZA_FUTURA"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Texto);
        const std::string json = std::string(R"({"id":"D1","rtrId":"D0000","valor":"1.00","natureza":")") + c.Texto +
                                 R"(","status":"DEVOLVIDO"})";
        TPIXDevolucao d;
        d.AsJSON(json);
        EXPECT_EQ(d.natureza, c.Natureza);
        EXPECT_EQ(d.TextoNatureza(), c.Lida);
        TPIXDevolucao copia;
        copia.AsJSON(d.AsJSON());
        EXPECT_EQ(copia.TextoNatureza(), c.Lida);
    }
    TPIXDevolucao semNatureza;
    semNatureza.AsJSON(R"({"id":"D1","valor":"1.00"})");
    EXPECT_EQ(semNatureza.natureza, TPIXNaturezaDevolucao::ndNENHUMA);
    EXPECT_EQ(semNatureza.TextoNatureza(), "");
}

TEST(TPIXRecebidosTeste, TheListingPageCarriesItsPaymentsTheirReturnsAndPaging)
{
    TPIXPixConsultados lista;
    lista.AsJSON(R"({"parametros":{"inicio":"2026-12-13T00:00:00Z","fim":"2026-12-13T23:59:59Z",)"
                 R"("paginacao":{"paginaAtual":1,"itensPorPagina":2,"quantidadeDePaginas":3,)"
                 R"("quantidadeTotalDeItens":5}},"pix":[)"
                 R"({"endToEndId":"E1","txid":"CTGREF","valor":"12.34","horario":"2026-12-13T10:00:00Z"},)"
                 R"({"endToEndId":"E2","valor":"0.01","horario":"2026-12-13T11:00:00Z","devolucoes":[)"
                 R"({"id":"M1","valor":"0.01","natureza":"MED_FRAUDE","status":"DEVOLVIDO"}]}]})");
    EXPECT_EQ(lista.paginacao.paginaAtual, 1);
    EXPECT_EQ(lista.paginacao.quantidadeDePaginas, 3);
    ASSERT_EQ(lista.pix.Count(), 2);
    // A static QR's reference is shorter than a charge's txid: it is kept as the bank sent it.
    EXPECT_EQ(lista.pix[0].txid(), "CTGREF");
    EXPECT_EQ(lista.pix[1].txid(), "");
    ASSERT_EQ(lista.pix[1].devolucoes.Count(), 1);
    EXPECT_EQ(lista.pix[1].devolucoes[0].natureza, TPIXNaturezaDevolucao::ndMED_FRAUDE);
}

// Top-level EMV fields of a payload, parsed here independently of the builder.
std::map<std::string, std::string> Campos(const std::string& texto)
{
    std::map<std::string, std::string> campos;
    for (std::size_t i = 0; i + 4 <= texto.size();) {
        const std::size_t n = static_cast<std::size_t>(std::stoi(texto.substr(i + 2, 2)));
        campos[texto.substr(i, 2)] = texto.substr(i + 4, n);
        i += 4 + n;
    }
    return campos;
}

std::string CRC(const std::string& dados)
{
    std::uint16_t crc = 0xFFFF;
    for (unsigned char c : dados) {
        crc = static_cast<std::uint16_t>(crc ^ (c << 8));
        for (int i = 0; i < 8; ++i) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    char texto[5];
    std::snprintf(texto, sizeof texto, "%04X", crc);
    return texto;
}

TEST(TPIXRecebidosTeste, TheContingencyQRCarriesKeyAmountAndReference)
{
    TPIXQRCodeEstatico qr;
    qr.SetChave("123e4567-e89b-12d3-a456-426614174000");
    qr.SetTransactionAmount(TkoMoeda::DeCentavos(1234));
    qr.SetMerchantName("Padaria Pão Quente");
    qr.SetMerchantCity("São Paulo");
    qr.SetReferencia("CTG20261213100000ABCDEFGH");
    const std::string payload = qr.AsString();
    const auto campos = Campos(payload);
    EXPECT_EQ(campos.at("00"), "01");
    EXPECT_EQ(campos.at("54"), "12.34");
    EXPECT_EQ(campos.at("53"), "986");
    EXPECT_EQ(campos.at("58"), "BR");
    const auto conta = Campos(campos.at("26"));
    EXPECT_EQ(conta.at("00"), "br.gov.bcb.pix");
    EXPECT_EQ(conta.at("01"), "123e4567-e89b-12d3-a456-426614174000");
    EXPECT_EQ(Campos(campos.at("62")).at("05"), "CTG20261213100000ABCDEFGH");
    EXPECT_EQ(payload.substr(payload.size() - 4), CRC(payload.substr(0, payload.size() - 4)));

    for (const char* ruim : {"", "CTG20261213100000ABCDEFGHI", "CTG-1", "***"}) {
        SCOPED_TRACE(ruim);
        EXPECT_THROW(qr.SetReferencia(ruim), EPixException);
    }
    TPIXQRCodeEstatico semChave;
    semChave.SetTransactionAmount(TkoMoeda::DeCentavos(100));
    semChave.SetMerchantName("Loja");
    semChave.SetMerchantCity("Recife");
    semChave.SetReferencia("CTG1");
    EXPECT_THROW(semChave.AsString(), EPixException);
}

} // namespace
} // namespace tecoro
