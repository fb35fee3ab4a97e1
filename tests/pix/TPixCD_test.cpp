/*
 * Checks the parts of the Pix facade and PSP base class that need no network. Covered are URL
 * building and encoding, the two-way link between facade and PSP, key and credential handling,
 * receiver field rules, dynamic BR Code generation and log writing, with masking and file
 * permissions. TPSPFixo supplies the one method the base class cannot, a base URL, so endpoints
 * can be computed without a server.
 */
#include "pix/TPSP.h"
#include "pix/TPixCD.h"
#include "pix/TPixExcecoes.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tecoro {
namespace {

// A PSP whose API lives at a fixed base, to watch URL building without traffic.
class TPSPFixo : public TPSP
{
public:
    // Public so a test can change it, for instance adding trailing slashes.
    std::string Base = "https://psp.example/api/";
    std::string NomeClasse() const override { return "TPSPFixo"; }

protected:
    // The base TPSP throws from this step, which is why TPSPFixo exists.
    std::string ObterURLAmbiente(TPixCDAmbiente) override { return Base; }
};

TEST(TPSP, URLComSegmentosCodificadosEConsulta)
{
    TPixCD pix;
    TPSPFixo psp;
    pix.SetPSP(&psp);
    // Path segments are percent-encoded, including '/' and the UTF-8 bytes of 'ç'. A query pair
    // with an empty name is dropped. The endpoint " /cob " is trimmed.
    psp.URLPathParams = {"a b/c", "ç@x"};
    psp.URLQueryParams.Values("revisao", "2");
    psp.URLQueryParams.Values("", "ignorado");
    psp.URLQueryParams.Values("nome com espaço", "a&b=c");
    EXPECT_EQ(psp.CalcularURLEndPoint("GET", " /cob "),
              "https://psp.example/api/cob/a%20b%2Fc/%C3%A7%40x?revisao=2&nome%20com%20espa%C3%A7o=a%26b%3Dc");
    psp.URLPathParams.clear();
    psp.URLQueryParams.Clear();
    // Extra trailing slashes on the base collapse into one separator.
    psp.Base = "https://psp.example/api///";
    EXPECT_EQ(psp.CalcularURLEndPoint("GET", "/cob"), "https://psp.example/api/cob");
    // Unreserved and sub-delimiter characters pass through unchanged; only the space becomes %20.
    EXPECT_EQ(CodificarElementoURL("!$'()*,-._~Az09 "), "!$'()*,-._~Az09%20");
}

// Throws without a facade, without a URL method, and for an endpoint built on no PSP.
TEST(TPSP, SemFacadeOuSemURLLevanta)
{
    TPSP semFacade;
    EXPECT_THROW(semFacade.PrepararHTTP(), EPixException);
    TPixCD pix;
    TPSP base;
    pix.SetPSP(&base);
    try {
        base.CalcularURLEndPoint("GET", "/cob");
        FAIL();
    }
    catch (const EPixHttpException& e) {
        EXPECT_STREQ(e.what(), "Método ObterURLAmbiente não implementado na Classe TPSP");
    }
    EXPECT_THROW(TPixEndPointCob(nullptr), EPixException);
}

// The link is kept on both sides. Attaching b moves the facade off a, destroying a linked PSP
// clears the facade's pointer, and a facade going out of scope clears its PSP's pointer.
TEST(TPSP, LigacaoMutuaEntreFacadeEPSP)
{
    TPixCD pix;
    auto a = std::make_unique<TPSPFixo>();
    TPSPFixo b;
    pix.SetPSP(a.get());
    EXPECT_EQ(a->PixCD(), &pix);
    b.SetPixCD(&pix);
    EXPECT_EQ(pix.PSP(), &b);
    EXPECT_EQ(a->PixCD(), nullptr);
    pix.SetPSP(a.get());
    a.reset();
    EXPECT_EQ(pix.PSP(), nullptr);
    {
        TPixCD outra;
        outra.SetPSP(&b);
        EXPECT_EQ(pix.PSP(), nullptr);
    }
    EXPECT_EQ(b.PixCD(), nullptr);
}

TEST(TPSP, ChavePIXECredenciaisMascaradas)
{
    TPSPFixo psp;
    // The key is trimmed and its type inferred, here a mobile number.
    psp.SetChavePIX(" +5511987654321 ");
    EXPECT_EQ(psp.ChavePIX(), "+5511987654321");
    EXPECT_EQ(psp.TipoChave(), TPIXTipoChave::tchCelular);
    try {
        psp.SetChavePIX("11987654321"); // not a valid CPF
        FAIL();
    }
    catch (const EPixException& e) {
        EXPECT_STREQ(e.what(), "Chave Inválida: 11987654321");
    }
    // A rejected key leaves the previous key in place.
    EXPECT_EQ(psp.ChavePIX(), "+5511987654321");
    psp.SetClientID("id-do-cliente");
    psp.SetClientSecret("segredo");
    EXPECT_EQ(psp.ClientID(), "id-do-cliente");
    EXPECT_EQ(psp.ClientSecret(), "segredo");
    const std::string chave = "123456789";
    // Masking twice with the same key gives the original text back, while a single pass changes
    // it.
    EXPECT_EQ(MascararTexto(MascararTexto("s3nh@ 1", chave), chave), "s3nh@ 1");
    EXPECT_NE(MascararTexto("segredo", chave), "segredo");
}

TEST(TPixRecebedor, RegrasDosCampos)
{
    TPixRecebedor r;
    r.SetNome("  José da Silva Comércio de Alimentos ");
    // Accents are removed and the name trimmed, then cut to 25 characters. The city is cut to 15
    // and the CEP keeps only its digits.
    EXPECT_EQ(r.Nome(), "Jose da Silva Comercio de");
    r.SetCidade("São José dos Campos");
    EXPECT_EQ(r.Cidade(), "Sao Jose dos Ca");
    r.SetCEP("01310-100");
    EXPECT_EQ(r.CEP(), "01310100");
    r.SetUF(" SP ");
    EXPECT_EQ(r.UF(), "SP");
    EXPECT_THROW(r.SetUF("ZZ"), EPixException);
    // 1 and 99 fall below the accepted range, and 10000 falls above it.
    for (int mcc : {1, 99, 10000}) {
        try {
            r.SetCodCategoriaComerciante(mcc);
            ADD_FAILURE() << mcc;
        }
        catch (const EPixException& e) {
            EXPECT_STREQ(e.what(), "MCC fora da Faixa, 0100-9999");
        }
    }
    r.SetCodCategoriaComerciante(5812);
    EXPECT_EQ(r.CodCategoriaComerciante(), 5812);
}

TEST(TPixCD, BRCodeDinamicoRegistraNoLog)
{
    teste::TPastaTemporaria pasta;
    // The fake clock is fixed at one instant, so every log line carries the same timestamp.
    teste::TRelogioFalso relogio(TDataHora::Criar(2026, 12, 13, 10, 5, 7, 42));
    TPixCD pix;
    pix.ArqLOG = pasta.Arquivo("logPix.txt");
    try {
        pix.GerarQRCodeDinamico("pix.example/qr/1");
        FAIL();
    }
    catch (const EPixException& e) {
        // All missing receiver fields are reported together, one per line.
        EXPECT_STREQ(e.what(), "Nome do Recebedor não informado\r\nCidade do Recebedor não informada\r\n");
    }
    pix.Recebedor.SetNome("LOJA EXEMPLO");
    pix.Recebedor.SetCidade("SAO PAULO");
    const std::string payload =
        pix.GerarQRCodeDinamico("pix.example/qr/v2/9d36b84fc70b478fb95c12729b90ca25", "", TkoMoeda());
    // Ends with the CRC field of the BR Code payload.
    EXPECT_TRUE(payload.ends_with("6304616A")) << payload;
    const std::string comValor = pix.GerarQRCodeDinamico("pix.example/qr/1", "", TkoMoeda::DeReais(10));
    // With an amount, the payload carries the amount field, id 54 with length 05 and value
    // "10.00".
    EXPECT_NE(comValor.find("540510.00"), std::string::npos);
    // A failed call logs the call and then the exception; a successful one logs the call and then
    // the payload.
    EXPECT_EQ(pasta.Ler("logPix.txt"),
              "13/12/26 10:05:07:042 - GerarQRCodeDinamico( pix.example/qr/1 )\r\n"
              "13/12/26 10:05:07:042 - EPixException: Nome do Recebedor não informado\r\n"
              "Cidade do Recebedor não informada\r\n\r\n"
              "13/12/26 10:05:07:042 - GerarQRCodeDinamico( pix.example/qr/v2/9d36b84fc70b478fb95c12729b90ca25 )\r\n"
              "13/12/26 10:05:07:042 -    " +
                  payload +
                  "\r\n"
                  "13/12/26 10:05:07:042 - GerarQRCodeDinamico( pix.example/qr/1, 10.00 )\r\n"
                  "13/12/26 10:05:07:042 -    " +
                  comValor + "\r\n");
}

TEST(TPixCD, NivelDoLogESegredosMascarados)
{
    teste::TPastaTemporaria pasta;
    TPixCD pix;
    // With no log file set, logging does nothing and does not fail.
    pix.RegistrarLog("sem arquivo"); // nothing, and no failure
    pix.ArqLOG = pasta.Arquivo("logPix.txt");
    pix.NivelLog = 2;
    pix.RegistrarLog("nivel 2", 2);
    // Above NivelLog 2, so this line is dropped.
    pix.RegistrarLog("nivel 3", 3);
    pix.RegistrarLog("Authorization:Bearer abc.def-123\r\nAuthorization: Basic Y2lkOnNlZ3JlZG8=", 2);
    // Logged at the default level, which level 2 still writes.
    pix.RegistrarLog(R"(grant_type=client_credentials&client_id=x&client_secret=s3gr3do&scope=a)");
    pix.RegistrarLog(R"({"access_token" : "tk9\"x","expires_in":300,"refresh_token":"rt"})");
    const std::string log = pasta.Ler("logPix.txt");
    EXPECT_NE(log.find("nivel 2"), std::string::npos);
    EXPECT_EQ(log.find("nivel 3"), std::string::npos);
    // Bearer and Basic credentials, client_secret and token values are replaced by "***", and the
    // rest of each line is kept.
    for (const char* segredo : {"abc.def", "Y2lkOnNlZ3JlZG8", "s3gr3do", "tk9", "\"rt\""}) {
        EXPECT_EQ(log.find(segredo), std::string::npos) << segredo;
    }
    EXPECT_NE(log.find("Authorization:Bearer ***"), std::string::npos);
    EXPECT_NE(log.find("client_secret=***&scope=a"), std::string::npos);
    EXPECT_NE(log.find(R"("access_token" : "***","expires_in":300)"), std::string::npos) << log;
}

// The log file is created with owner-only permissions despite umask 022, and tightened again on
// the next write after being opened up.
TEST(TPixCD, LogSoParaODono)
{
    teste::TPastaTemporaria pasta;
    const mode_t anterior = ::umask(022);
    TPixCD pix;
    pix.ArqLOG = pasta.Arquivo("logPix.txt");
    pix.RegistrarLog("primeira");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(pix.ArqLOG.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::chmod(pix.ArqLOG.c_str(), 0644), 0); // left readable by an older version
    pix.RegistrarLog("segunda");
    ASSERT_EQ(::stat(pix.ArqLOG.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::umask(anterior);
    EXPECT_NE(pasta.Ler("logPix.txt").find("segunda"), std::string::npos);
}

} // namespace
} // namespace tecoro
