/*
 * Builds dynamic Pix QR payloads through TPIXQRCodeDinamico and checks the text they produce. Each
 * field is a two-digit tag, a two-digit length and then the value, and the last four characters
 * are a CRC over everything before them. Gerar turns a TEntrada into a payload and ConferirCRC
 * checks its closing CRC. The tests look for expected tag-length-value runs, for text that must be
 * absent, and for the exceptions raised on missing or oversized fields. TEMVList, TTLV and TBRCode
 * limits are checked directly at the end.
 */
#include "pix/TBRCode.h"
#include "pix/TPixExcecoes.h"
#include "pix/TPixUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

namespace tecoro {
namespace {

// Defaults describe a valid payload, so each case changes only the fields it is about and the rest
// stay acceptable.
struct TEntrada
{
    std::string nome = "LOJA EXEMPLO";
    std::string cidade = "SAO PAULO";
    std::string cep;
    std::string url = "pix.example/qr/v2/9d36b84fc70b478fb95c12729b90ca25";
    std::string txid;
    TkoMoeda valor;
};

std::string Gerar(const TEntrada& e)
{
    TPIXQRCodeDinamico qr;
    qr.SetMerchantName(e.nome);
    qr.SetMerchantCity(e.cidade);
    qr.SetPostalCode(e.cep);
    qr.SetURL(e.url);
    // SetTxId is skipped for an empty txid, so the default payload carries "0503***" inside tag 62
    // instead of an identifier, as the reference example shows.
    if (!e.txid.empty()) {
        qr.SetTxId(e.txid);
    }
    qr.SetTransactionAmount(e.valor);
    return qr.AsString();
}

// The CRC closing a payload must match the bytes before it, whatever the fields.
void ConferirCRC(const std::string& payload)
{
    ASSERT_GT(payload.size(), 8u);
    // Drops the four CRC digits. The rest must end in tag 63 with length 04, because the CRC
    // covers its own tag and length.
    const std::string corpo = payload.substr(0, payload.size() - 4);
    ASSERT_TRUE(corpo.ends_with("6304"));
    char crc[8];
    // Formats the value as four uppercase hex digits with leading zeros, the same form the payload
    // ends with, such as "616A" in the reference example.
    std::snprintf(crc, sizeof crc, "%04X", static_cast<unsigned>(CalcularCRC16(corpo)));
    EXPECT_EQ(payload.substr(payload.size() - 4), crc);
}

// What a payer's app finds in the payload: the location without any scheme, names folded letter by letter
// (decomposed accents too) and only then cut to their sizes.
TEST(TPIXQRCodeDinamico, LocalSemEsquemaENomesDobrados)
{
    const struct
    {
        const char* Url;
        const char* Nome;
        const char* Cidade;
        const char* Trecho;
    } casos[] = {
        {"https://pix.example/qr/1", "LOJA", "SAO PAULO", "2516pix.example/qr/1"},
        {"HTTPS://pix.example/qr/1", "LOJA", "SAO PAULO", "2516pix.example/qr/1"},
        {"Http://pix.example/qr/1", "LOJA", "SAO PAULO", "2516pix.example/qr/1"},
        {"  pix+tls://pix.example/qr/1", "LOJA", "SAO PAULO", "2516pix.example/qr/1"},
        {"pix.example/qr/1?volta=https://x", "LOJA", "SAO PAULO", "2532pix.example/qr/1?volta=https://x"},
        {"pix.example/qr/1", "Padaria Sa\u0303o Joa\u0303o", "Sa\u0303o Paulo", "5916Padaria Sao Joao6009Sao Paulo"},
        {"pix.example/qr/1", "Große Bäckerei", "Gießen", "5915Grosse Backerei6007Giessen"},
        {"pix.example/qr/1", "Confeitaria Sa\u0303o Joa\u0303o Batista", "Jose\u0301 dos Campos",
         "5925Confeitaria Sao Joao Bati6015Jose dos Campos"},
    };
    for (const auto& c : casos) {
        TEntrada e;
        e.url = c.Url;
        e.nome = c.Nome;
        e.cidade = c.Cidade;
        const std::string p = Gerar(e);
        EXPECT_NE(p.find(c.Trecho), std::string::npos) << c.Url << " " << c.Nome << ": " << p;
        // The only "://" allowed is the one inside the query value. "volta=" is 6 characters and
        // "https" is 5, so the match plus 11 lands on it. Every other case expects none.
        EXPECT_EQ(p.find("://"),
                  p.find("volta=https://") == std::string::npos ? std::string::npos : p.find("volta=https://") + 11)
            << p;
        // From tag 52 onward no '?' may appear, so no character of the name or city was replaced
        // by a question mark while folding.
        EXPECT_EQ(p.find('?', p.find("5204")), std::string::npos) << p;
        ConferirCRC(p);
    }
}

TEST(TPIXQRCodeDinamico, ExemploDeReferencia)
{
    // Tag 26 has length 72: "0014" plus the 14-character domain is 18, tag 25 with its length adds
    // 4, and the 50-character location adds 50.
    const std::string esperado = "00020101021226720014br.gov.bcb.pix2550pix.example/qr/v2/"
                                 "9d36b84fc70b478fb95c12729b90ca255204000053039865802BR5912LOJA EXEMPLO6009SAO "
                                 "PAULO62070503***6304616A";
    EXPECT_EQ(Gerar(TEntrada{}), esperado);
    EXPECT_EQ(Gerar(TEntrada{}), esperado); // no time or random element
}

struct TCasoCampo
{
    const char* descricao;
    TEntrada entrada;
    const char* trecho;  // must appear in the payload
    const char* ausente; // must not appear ("" = no check)
};

// gtest calls this to print a parameter, so a failing case is shown by its description rather than
// by the struct's raw bytes.
void PrintTo(const TCasoCampo& c, std::ostream* os)
{
    *os << c.descricao;
}

class TCamposDoPayload : public ::testing::TestWithParam<TCasoCampo>
{
};

TEST_P(TCamposDoPayload, TagEsperada)
{
    const auto& c = GetParam();
    const std::string p = Gerar(c.entrada);
    EXPECT_NE(p.find(c.trecho), std::string::npos) << p;
    // Tests only the first character, so an empty string skips the absence check.
    if (*c.ausente) {
        EXPECT_EQ(p.find(c.ausente), std::string::npos) << p;
    }
    ConferirCRC(p);
}

// Takes a plain function pointer, so only capture-free lambdas can be passed. Each starts from the
// TEntrada defaults.
TEntrada Com(void (*ajuste)(TEntrada&))
{
    TEntrada e;
    ajuste(e);
    return e;
}

// Lengths in these cases: the 18-character location gives 18. The percent-encoded location counts
// 12 + 6 + 3 + 3 + 1 = 25. CR and LF each become one space, giving 8. The CEP loses its hyphen,
// leaving 8 digits. 10 reais is written "10.00", with length 05. A 30-character txid sits as 0530
// inside tag 62 of length 34.
INSTANTIATE_TEST_SUITE_P(
    Casos, TCamposDoPayload,
    ::testing::Values(
        TCasoCampo{"https removido", Com([](TEntrada& e) { e.url = "https://pix.example/qr/abc"; }),
                   "2518pix.example/qr/abc", "https"},
        TCasoCampo{"HTTPS removido", Com([](TEntrada& e) { e.url = "HTTPS://pix.example/qr/abc"; }),
                   "2518pix.example/qr/abc", "HTTPS"},
        TCasoCampo{"nome cortado e dobrado", Com([](TEntrada& e) { e.nome = "  Padaria São João Ltda "; }),
                   "5921Padaria Sao Joao Ltda6009", ""},
        TCasoCampo{"nome de 30 cortado a 25", Com([](TEntrada& e) { e.nome = "ÁBCDEFGHIJKLMNOPQRSTUVWXYZ1234"; }),
                   "5925ABCDEFGHIJKLMNOPQRSTUVWXY6009", ""},
        TCasoCampo{"url fora do ASCII codificada", Com([](TEntrada& e) { e.url = "pix.example/ç\x01 a"; }),
                   "2525pix.example/%C3%A7%01%20a52", ""},
        TCasoCampo{"quebra de linha no nome vira branco", Com([](TEntrada& e) { e.nome = "LOJA\r\nUM"; }),
                   "5908LOJA  UM60", ""},
        TCasoCampo{"cidade cortada", Com([](TEntrada& e) { e.cidade = "São José dos Campos"; }),
                   "6015Sao Jose dos Ca62", ""},
        TCasoCampo{"CEP entre 60 e 62", Com([](TEntrada& e) { e.cep = "01310-100"; }),
                   "6009SAO PAULO610801310100620705", ""},
        TCasoCampo{"valor 10", Com([](TEntrada& e) { e.valor = TkoMoeda::DeReais(10); }), "540510.005802BR", ""},
        TCasoCampo{"valor 0 sem tag 54", TEntrada{}, "53039865802BR", "5405"},
        TCasoCampo{"txid informado", Com([](TEntrada& e) { e.txid = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"; }),
                   "62340530ABCDEFGHIJKLMNOPQRSTUVWXYZ01236304", "***"}),
    [](const auto& info) {
        // gtest parameter names allow only letters, digits and underscores, so every other byte
        // becomes '_'. The cast keeps bytes above 127 from reaching isalnum as negative values.
        std::string n = info.param.descricao;
        for (char& c : n) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return n;
    });

struct TCasoErro
{
    TEntrada entrada;
    const char* mensagem;
};

TEST(TPIXQRCodeDinamico, ErrosDeCampo)
{
    // Tag 26 holds 18 characters for the domain and 4 for tag 25's header, plus the location. So
    // 77 characters give exactly 99, while 78 give 100, more than a two-digit length can state.
    const TCasoErro casos[] = {
        {Com([](TEntrada& e) { e.url = " "; }), "Campo obrigatório, não informado: URL"},
        {Com([](TEntrada& e) { e.nome = ""; }), "Campo obrigatório, não informado: MerchantName"},
        {Com([](TEntrada& e) { e.cidade = "   "; }), "Campo obrigatório, não informado: MerchantCity"},
        {Com([](TEntrada& e) { e.url = std::string(78, 'u'); }), "O tamanho máximo para conteúdo EMV é 99"},
        {Com([](TEntrada& e) { e.txid = std::string(20, 't'); }), "Chave TxId inferior a 26 Caracteres"},
    };
    for (const auto& c : casos) {
        try {
            Gerar(c.entrada);
            // Reached only when no exception was thrown; the expected message is printed as the
            // failure.
            ADD_FAILURE() << c.mensagem;
        }
        catch (const EPixException& e) {
            EXPECT_STREQ(e.what(), c.mensagem);
        }
    }
    EXPECT_NO_THROW(Gerar(Com([](TEntrada& e) { e.url = std::string(77, 'u'); })));
}

TEST(TPIXQRCodeDinamico, IgnoreErrorsSoPoupaCamposObrigatorios)
{
    TPIXQRCodeDinamico qr;
    // With IgnoreErrors set, the payload is built without a name or city and with a five-character
    // txid. A bad category code or a value over 99 characters still throws.
    qr.IgnoreErrors = true;
    qr.SetURL("pix.example/qr/1");
    qr.SetTxId("curto");
    const std::string p = qr.AsString();
    EXPECT_NE(p.find("62090505curto"), std::string::npos) << p;
    // "000201" and "010212" take 12 characters, then tag 26 with its length and "0014" take 8
    // more, so the domain starts at 20.
    EXPECT_EQ(p.find("br.gov.bcb.pix2516pix.example/qr/1"), 20u) << p;
    EXPECT_THROW(qr.SetMerchantCategoryCode(99), EPixException);
    EXPECT_THROW(qr.SetValueID(10, std::string(100, 'x')), EPixException);
}

TEST(TEMVList, LimitesDeTagETamanho)
{
    TEMVList l;
    try {
        l.SetValueID(100, "x");
        FAIL();
    }
    catch (const EPixException& e) {
        EXPECT_STREQ(e.what(), "O ID máximo para EMV é 99");
    }
    EXPECT_THROW(l.SetValueID(5, std::string(100, 'x')), EPixException);
    l.SetValueID(7, "b");
    l.SetValueID(3, " a ");
    l.SetValueID(9, "  ");
    // Output is ordered by tag, values are trimmed, and the whitespace-only value of tag 9 is not
    // written.
    EXPECT_EQ(l.AsString(), "0301a0701b");
    l.SetValueID(7, "");
    EXPECT_EQ(l.Count(), 2);
    // TTLV cuts a 120-character value to 99, the most a two-digit length can state.
    EXPECT_EQ(TTLV(5, std::string(120, 'z')).AsString(), "0599" + std::string(99, 'z'));
    TBRCode br;
    // Only these values are exercised: 0, 100 and 9999 are accepted, while 1, 99, 10000 and -5 are
    // refused.
    for (int mcc : {0, 100, 9999}) {
        EXPECT_NO_THROW(br.SetMerchantCategoryCode(mcc));
    }
    for (int mcc : {1, 99, 10000, -5}) {
        EXPECT_THROW(br.SetMerchantCategoryCode(mcc), EPixException) << mcc;
    }
}

} // namespace
} // namespace tecoro
