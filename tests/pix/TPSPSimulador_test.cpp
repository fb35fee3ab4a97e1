// The six PSP classes against the PSP simulator over HTTPS with mutual TLS; assertions are on what the
// simulator received as well as on what the client returns.
#include "pix/TPSPBancoDoBrasil.h"
#include "pix/TPSPItau.h"
#include "pix/TPSPPagSeguro.h"
#include "pix/TPSPSantander.h"
#include "pix/TPSPSicoob.h"
#include "pix/TPSPSicredi.h"
#include "pix/TPixExcecoes.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace tecoro {
namespace {

using teste::TPKITeste;
using teste::TRequisicaoSimulador;
using teste::TRespostaForcada;
using teste::TSimuladorPSP;

const char* const kChave = "123e4567-e89b-12d3-a456-426614174000";
const char* const kEscopo = "cob.read%20cob.write%20pix.read%20pix.write";

// One row per PSP: what the simulator must see on the token request and on the API requests. The
// same rows drive both the charge suite and the refund suite.
struct TCasoPSP
{
    const char* codigo;
    // Expected path, query string and body of the token POST; an empty string means the request
    // carries none.
    const char* caminhoToken;
    const char* consultaToken;
    const char* corpoToken;
    bool basic;       // credentials as "Authorization: Basic"
    bool certificado; // client certificate presented
    // HTTP method of the create request, which differs between PSPs (PUT or POST).
    const char* metodoCriar;
    // Prefix of every charge and refund path at this PSP, compared with the paths the simulator
    // records.
    const char* baseAPI;
    bool txidNoCriar; // the create carries a txid of ours in the path
    // Expected query string on every API request; only the BB row has one, carrying its
    // application key.
    const char* consultaAPI;
};

// Lets gtest print a parameter by its code, so a failing case shows "BB" rather than raw struct
// bytes.
void PrintTo(const TCasoPSP& c, std::ostream* os)
{
    *os << c.codigo;
}

// Order matters elsewhere: index 4 is the SICOOB row, used directly by the token-lifetime test. As
// examples, BB sends Basic credentials with no client certificate, and Santander puts grant_type
// in the query with id and secret in the form body.
const TCasoPSP kCasos[] = {
    {"BB", "/oauth/token", "", "grant_type=client_credentials&scope=cob.read%20cob.write%20pix.read%20pix.write", true,
     false, "PUT", "/pix/v1", false, "gw-dev-app-key=chave-app"},
    {"ITAU", "/as/token.oauth2", "", "grant_type=client_credentials&client_id=cid&client_secret=segredo", false, true,
     "POST", "/pix_recebimentos/v2", false, ""},
    {"SANTAN", "/oauth/token", "grant_type=client_credentials", "client_id=cid&client_secret=segredo", false, true,
     "PUT", "/api/v1", true, ""},
    {"SICRED", "/oauth/token", "", "grant_type=client_credentials&scope=cob.read%20cob.write%20pix.read%20pix.write",
     true, true, "POST", "/api", false, ""},
    {"SICOOB", "/auth/realms/cooperado/protocol/openid-connect/token", "",
     "grant_type=client_credentials&client_id=cid&scope=cob.read%20cob.write%20pix.read%20pix.write%20cobv.read%"
     "20cobv.write",
     false, true, "POST", "/pix/api/v2", false, ""},
    {"PAGSEG", "/secure/pix/oauth2", "",
     R"({"grant_type":"client_credentials","scope":"cob.read cob.write pix.read pix.write"})", true, true, "PUT",
     "/secure/instant-payments", true, ""},
};

// The temporary folder and PKI are shared by the whole suite. Each test builds its own simulator,
// facade configuration and PSP through Iniciar, which must run before any PSP call.
class TPSPContraSimulador : public ::testing::Test
{
protected:
    // The folder has to exist first because the PKI writes its certificate and key files into it.
    static void SetUpTestSuite()
    {
        FPasta = new teste::TPastaTemporaria();
        FPKI = new TPKITeste(FPasta->Caminho());
    }
    // Deletes in reverse order of creation, the PKI before the folder that holds its files.
    static void TearDownTestSuite()
    {
        delete FPKI;
        delete FPasta;
    }

    // One simulator for the PSP, a facade pointing every host at it, and a PSP with its credentials.
    void Iniciar(const std::string& codigo, TSimuladorPSP::TOpcoes opcoes = {})
    {
        // Applies only when the caller chose no base path, so the PagSeguro paths in its row
        // ("/secure/...") are the ones served.
        if (codigo == "PAGSEG" && opcoes.BasePath.empty()) {
            opcoes.BasePath = "/secure";
        }
        // Replacing FSim destroys the previous simulator, so each Iniciar starts with an empty
        // request record.
        FSim = std::make_unique<TSimuladorPSP>(codigo, *FPKI, opcoes);
        FPix.Ambiente = TPixCDAmbiente::ambProducao;
        FPix.TimeOut = 10000;
        FPix.ArqLOG = FPasta->Arquivo("logPix-" + codigo + ".txt");
        // Level 4 is used so the tests can find call traces and masked headers in the log.
        FPix.NivelLog = 4;
        // Points every configured URL field at the simulator through pointer-to-member, so
        // whichever host a PSP picks for production reaches it.
        for (const auto& c : ChavesConfiguracaoPix()) {
            FPix.Configuracao.*c.Campo = FSim->URL();
        }
        // Trusting the test CA lets the simulator's server certificate verify; the
        // untrusted-server case depends on this being the only CA.
        FPix.Configuracao.ArquivoCA = FPKI->ArquivoCA();
        // The PSP is created before being attached; FPSP owns it while the facade only holds the
        // pointer.
        FPSP = CriarPSP(codigo);
        FPix.SetPSP(FPSP.get());
    }

    // Gives each PSP its credentials in that PSP's own form: PEM files for Itau and Sicoob, a PFX
    // for Santander, DER files for Sicredi, and in-memory PEM and DER for PagSeguro. BB gets only
    // its application key and no certificate. Any code not listed falls into the PagSeguro branch.
    std::unique_ptr<TPSP> CriarPSP(const std::string& codigo)
    {
        std::unique_ptr<TPSP> psp;
        // Shared by the PSPs that take PEM certificate and key file paths.
        auto certificados = [&](TPSPCertificate& c) {
            c.SetArquivoCertificado(FPKI->ArquivoClienteCertificado());
            c.SetArquivoChavePrivada(FPKI->ArquivoClienteChave());
        };
        if (codigo == "BB") {
            auto bb = std::make_unique<TPSPBancoDoBrasil>();
            bb->DeveloperApplicationKey = "chave-app";
            psp = std::move(bb);
        }
        else if (codigo == "ITAU") {
            auto p = std::make_unique<TPSPItau>();
            certificados(*p);
            psp = std::move(p);
        }
        else if (codigo == "SANTAN") {
            auto p = std::make_unique<TPSPSantander>();
            // The path is padded with spaces, and the handshake still succeeding shows the path is
            // trimmed before use.
            p->SetArquivoPFX(" " + FPKI->ArquivoClientePFX() + " ");
            p->SetSenhaPFX(TPKITeste::SenhaPFX());
            psp = std::move(p);
        }
        else if (codigo == "SICRED") {
            auto p = std::make_unique<TPSPSicredi>();
            p->SetArquivoCertificado(FPKI->ArquivoClienteCertificadoDER());
            p->SetArquivoChavePrivada(FPKI->ArquivoClienteChaveDER());
            psp = std::move(p);
        }
        else if (codigo == "SICOOB") {
            auto p = std::make_unique<TPSPSicoob>();
            certificados(*p);
            psp = std::move(p);
        }
        else {
            auto p = std::make_unique<TPSPPagSeguro>();
            p->SetCertificado(TPKITeste::LerArquivo(FPKI->ArquivoClienteCertificado())); // PEM content
            p->SetChavePrivada(TPKITeste::LerArquivo(FPKI->ArquivoClienteChaveDER()));   // DER content
            psp = std::move(p);
        }
        psp->SetClientID("cid");
        // SICOOB gets no secret, matching its token row, which has no client_secret in the body.
        psp->SetClientSecret(codigo == "SICOOB" ? "" : "segredo");
        return psp;
    }

    // Must run before every create, because a successful create empties CobSolicitada. Here 2550
    // centavos appears as "25.50" and the expiry as 900 in the request body.
    void PreencherCobranca()
    {
        TPIXCobSolicitada& cob = FPSP->epCob().CobSolicitada;
        cob.valor.original = TkoMoeda::DeCentavos(2550);
        cob.calendario.expiracao = 900;
        cob.SetChave(kChave);
        auto& info = cob.infoAdicionais.New();
        info.SetNome("comentario");
        info.SetValor("Mesa 12");
    }

    // Reads the whole log in binary mode so the \r\n line ends stay as written.
    std::string Log() const
    {
        std::ifstream f(FPix.ArqLOG, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Counts token requests by path. For example, token, create, two consults, create and revise
    // give 1.
    static int ContarTokens(const std::vector<TRequisicaoSimulador>& rs, const std::string& caminhoToken)
    {
        int n = 0;
        for (const auto& r : rs) {
            n += r.Caminho == caminhoToken ? 1 : 0;
        }
        return n;
    }

    // The members are inline statics, so they need no definition outside the class.
    static inline teste::TPastaTemporaria* FPasta = nullptr;
    static inline TPKITeste* FPKI = nullptr;
    std::unique_ptr<TSimuladorPSP> FSim;
    TPixCD FPix;
    std::unique_ptr<TPSP> FPSP;
};

class TCadaPSP : public TPSPContraSimulador, public ::testing::WithParamInterface<TCasoPSP>
{
};

// The full path of one charge: token, create, consult before and after payment, then a second
// charge revised to removed, with checks on the wire, the token reuse and the log.
TEST_P(TCadaPSP, TokenCriacaoConsultaERevisao)
{
    const TCasoPSP& c = GetParam();
    Iniciar(c.codigo);
    PreencherCobranca();
    // On failure, the problem JSON and the transport error are streamed to show why.
    ASSERT_TRUE(FPSP->epCob().CriarCobrancaImediata())
        << FPSP->epCob().Problema.AsJSON() << FPSP->Http().ErroTransferencia;
    const std::string txid = FPSP->epCob().CobGerada.txId();
    EXPECT_FALSE(txid.empty());
    EXPECT_FALSE(FPSP->epCob().CobGerada.pixCopiaECola.empty());
    EXPECT_TRUE(FPSP->epCob().CobSolicitada.IsEmpty()); // the caller fills it anew before each call

    auto rs = FSim->Requisicoes();
    // Exactly two requests are expected: the token first, then the create.
    ASSERT_EQ(rs.size(), 2u);
    const TRequisicaoSimulador& token = rs[0];
    EXPECT_EQ(token.Metodo, "POST");
    EXPECT_EQ(token.Caminho, c.caminhoToken);
    EXPECT_EQ(token.Consulta, c.consultaToken);
    EXPECT_EQ(token.Corpo, c.corpoToken);
    EXPECT_EQ(token.CertificadoCliente, c.certificado);
    // The Authorization header is present on the token request only for PSPs that send Basic
    // credentials.
    EXPECT_EQ(token.Cabecalho("Authorization").has_value(), c.basic);
    if (c.basic) {
        EXPECT_EQ(*token.Cabecalho("Authorization"), "Basic " + CodificarBase64Padrao("cid:segredo"));
    }
    const TRequisicaoSimulador& criar = rs[1];
    EXPECT_EQ(criar.Metodo, c.metodoCriar);
    EXPECT_EQ(criar.CertificadoCliente, c.certificado);
    if (c.txidNoCriar) {
        // The PSPs that put our own txid in the create path generate a fresh 32-character one.
        EXPECT_EQ(criar.Caminho, std::string(c.baseAPI) + "/cob/" + txid);
        EXPECT_EQ(txid.size(), 32u);
    }
    else {
        // BB creates with a PUT on "/cob/" and a trailing slash and no txid; the other POST rows
        // use "/cob".
        EXPECT_EQ(criar.Caminho, std::string(c.baseAPI) + (std::string(c.codigo) == "BB" ? "/cob/" : "/cob"));
    }
    EXPECT_EQ(criar.Consulta, c.consultaAPI);
    // The fields must appear in this exact order, and the amount is formatted with two decimals.
    EXPECT_EQ(criar.Corpo, R"({"calendario":{"expiracao":900},"valor":{"original":"25.50"},"chave":")" +
                               std::string(kChave) +
                               R"(","infoAdicionais":[{"nome":"comentario","valor":"Mesa 12"}]})");
    // The bearer token sent must be the one the PSP holds, proving the token answer was stored.
    EXPECT_EQ(criar.Cabecalho("Authorization"), "Bearer " + FPSP->Token());
    EXPECT_EQ(criar.Cabecalho("Content-Type"), "application/json");
    EXPECT_EQ(criar.Cabecalho("Accept-Encoding"), "gzip, compress, deflate");

    // Consult before and after payment: no new token within its lifetime.
    ASSERT_TRUE(FPSP->epCob().ConsultarCobrancaImediata(txid));
    EXPECT_EQ(FPSP->epCob().CobCompleta.status, TPIXStatusCobranca::stcATIVA);
    // The simulator marks the charge as paid with this payer text, so the next consult sees it as
    // concluded with one pix.
    FSim->Pagar(txid, "Obrigado");
    ASSERT_TRUE(FPSP->epCob().ConsultarCobrancaImediata(txid));
    const TPIXCobCompleta& completa = FPSP->epCob().CobCompleta;
    EXPECT_EQ(completa.status, TPIXStatusCobranca::stcCONCLUIDA);
    ASSERT_EQ(completa.pix.Count(), 1);
    EXPECT_EQ(completa.pix[0].infoPagador(), "Obrigado");
    EXPECT_EQ(completa.pix[0].endToEndId().size(), 32u);

    // Revise a second charge to removed.
    PreencherCobranca();
    ASSERT_TRUE(FPSP->epCob().CriarCobrancaImediata());
    const std::string txid2 = FPSP->epCob().CobGerada.txId();
    if (c.txidNoCriar) {
        // Only asserted for PSPs that generate the txid; the others get it from the simulator.
        EXPECT_NE(txid2, txid);
    }
    FPSP->epCob().CobRevisada.status = TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR;
    ASSERT_TRUE(FPSP->epCob().RevisarCobrancaImediata(txid2)) << FPSP->epCob().Problema.AsJSON();
    EXPECT_EQ(FPSP->epCob().CobGerada.status, TPIXStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR);

    rs = FSim->Requisicoes();
    // Six requests: token, create, two GETs, create, PATCH. ContarTokens equal to 1 proves the
    // token was reused.
    ASSERT_EQ(rs.size(), 6u);
    EXPECT_EQ(ContarTokens(rs, c.caminhoToken), 1);
    // The first consult must be a GET on the txid path with no body.
    EXPECT_EQ(rs[2].Metodo, "GET");
    EXPECT_EQ(rs[2].Caminho, std::string(c.baseAPI) + "/cob/" + txid);
    EXPECT_EQ(rs[2].Consulta, c.consultaAPI);
    EXPECT_EQ(rs[2].Corpo, "");
    // The last request is the revise, a PATCH carrying only the new status.
    EXPECT_EQ(rs[5].Metodo, "PATCH");
    EXPECT_EQ(rs[5].Caminho, std::string(c.baseAPI) + "/cob/" + txid2);
    EXPECT_EQ(rs[5].Corpo, R"({"status":"REMOVIDA_PELO_USUARIO_RECEBEDOR"})");
    for (const auto& r : rs) {
        EXPECT_EQ(r.CertificadoCliente, c.certificado) << r.Caminho;
        // HTTP/1.1 for every PSP: the connection is kept for the next request.
        EXPECT_EQ(r.Versao, "HTTP/1.1") << r.Caminho;
    }

    // Secrets never reach the diagnostic log.
    const std::string log = Log();
    // The log records calls with their arguments in parentheses; a create has none.
    EXPECT_NE(log.find("CriarCobrancaImediata(  )"), std::string::npos);
    EXPECT_NE(log.find("Bearer ***"), std::string::npos);
    // The bearer token, the secret and the Base64 form of "cid:segredo" must all be absent from
    // the log.
    for (const std::string& segredo : {FPSP->Token(), std::string("segredo"), CodificarBase64Padrao("cid:segredo")}) {
        EXPECT_EQ(log.find(segredo), std::string::npos) << segredo;
    }
}

// Two ways a token is renewed: after a 401, and after its lifetime passes on the fake clock.
TEST_P(TCadaPSP, NovoTokenDepoisDe401EDaValidade)
{
    const TCasoPSP& c = GetParam();
    // The fake clock is in effect for the whole test, so token validity is measured on it rather
    // than on wall time.
    teste::TRelogioFalso relogio;
    Iniciar(c.codigo);
    PreencherCobranca();
    ASSERT_TRUE(FPSP->epCob().CriarCobrancaImediata());
    const std::string txid = FPSP->epCob().CobGerada.txId();

    // After this the stored token is rejected. The next consult fails with 401 and drops the
    // authentication, and the one after fetches a second token.
    FSim->ExpirarTokens();
    EXPECT_FALSE(FPSP->epCob().ConsultarCobrancaImediata(txid));
    EXPECT_EQ(FPSP->epCob().Problema.status, 401);
    EXPECT_FALSE(FPSP->Autenticado());
    EXPECT_TRUE(FPSP->epCob().ConsultarCobrancaImediata(txid));
    EXPECT_EQ(ContarTokens(FSim->Requisicoes(), c.caminhoToken), 2);

    // 301 s is past the 300 s lifetime, so a third token is fetched before the request goes out,
    // with no 401 needed.
    relogio.Avancar(std::chrono::seconds(301)); // past the simulator's 300 s
    EXPECT_TRUE(FPSP->epCob().ConsultarCobrancaImediata(txid));
    EXPECT_EQ(ContarTokens(FSim->Requisicoes(), c.caminhoToken), 3);
}

// The name generator turns each row's code into the test suffix, e.g.
// Seis/TCadaPSP.TokenCriacaoConsultaERevisao/BB.
INSTANTIATE_TEST_SUITE_P(Seis, TCadaPSP, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.codigo); });

// With a token validity of zero, the PSP keeps the token however much time passes; only a 401
// would replace it.
TEST_F(TPSPContraSimulador, TokenSemValidadeSoRenovaDepoisDe401)
{
    teste::TRelogioFalso relogio;
    Iniciar("SICOOB");
    FSim->DefinirValidadeToken(0);
    // The txid is unknown, so the consult returns false rather than throwing.
    ASSERT_TRUE(FPSP->epCob().ConsultarCobrancaImediata("naoexiste0000000000000000000") == false);
    EXPECT_TRUE(FPSP->ValidadeToken().Zero());
    // Ten hours on the fake clock would expire any token that had a lifetime.
    relogio.Avancar(std::chrono::hours(10));
    FPSP->epCob().ConsultarCobrancaImediata("naoexiste0000000000000000000");
    // kCasos[4] is the SICOOB row.
    EXPECT_EQ(ContarTokens(FSim->Requisicoes(), kCasos[4].caminhoToken), 1);
    // the 404 carries the simulator's problem document
    const TPIXProblema& p = FPSP->epCob().Problema;
    EXPECT_EQ(p.status, 404);
    EXPECT_FALSE(p.title.empty());
    EXPECT_FALSE(p.detail.empty());
}

// Argument errors throw EPixException before any request leaves; the empty request record at the
// end proves no traffic.
TEST_F(TPSPContraSimulador, ErrosDeArgumentoAntesDeQualquerTrafego)
{
    Iniciar("ITAU");
    try {
        FPSP->epCob().CriarCobrancaImediata();
        FAIL();
    }
    catch (const EPixException& e) {
        EXPECT_STREQ(e.what(), "Objeto CobSolicitada não preenchido");
    }
    // Both an empty and an all-blank txid are rejected, by the consult and by the revise.
    for (const char* txid : {"", "   "}) {
        try {
            FPSP->epCob().ConsultarCobrancaImediata(txid);
            FAIL();
        }
        catch (const EPixException& e) {
            EXPECT_STREQ(e.what(), "Parâmetros txid inválido ou não informado");
        }
        EXPECT_THROW(FPSP->epCob().RevisarCobrancaImediata(txid), EPixException);
    }
    try {
        // A non-blank txid passes the txid check, so the error now comes from the empty
        // CobRevisada.
        FPSP->epCob().RevisarCobrancaImediata("abc");
        FAIL();
    }
    catch (const EPixException& e) {
        EXPECT_STREQ(e.what(), "Objeto CobRevisada não preenchido");
    }
    EXPECT_TRUE(FSim->Requisicoes().empty());
}

TEST_F(TPSPContraSimulador, ProblemaDeRespostasQueNaoSaoJSON)
{
    Iniciar("SICRED");
    PreencherCobranca();
    // A 503 answered with HTML: the title is the HTTP reason phrase, and the detail is the body
    // unchanged.
    TRespostaForcada html;
    html.Status = 503;
    html.Corpo = "<html><body>Servico indisponivel</body></html>";
    html.TipoConteudo = "text/html";
    // Ties the forced answer to the charge path, so the token request before it is answered
    // normally.
    html.Caminho = "/cob";
    FSim->ResponderProxima(html);
    EXPECT_FALSE(FPSP->epCob().CriarCobrancaImediata());
    const TPIXProblema& p = FPSP->epCob().Problema;
    EXPECT_EQ(p.status, 503);
    EXPECT_EQ(p.title, "Service Unavailable");
    EXPECT_EQ(p.detail, *html.Corpo);

    // The simulator closes the connection without answering, which the client reports as status
    // 500.
    TRespostaForcada derrubar;
    derrubar.Derrubar = true;
    derrubar.Caminho = "/cob";
    FSim->ResponderProxima(derrubar);
    PreencherCobranca();
    EXPECT_FALSE(FPSP->epCob().CriarCobrancaImediata());
    // p refers to Problema, which each call fills again, so it holds the second failure here.
    EXPECT_EQ(p.status, 500);
    EXPECT_EQ(p.title, "Sem conexão com o banco: a conexão com 127.0.0.1 foi encerrada sem resposta");
    EXPECT_FALSE(p.detail.empty()); // the library's own words

    TRespostaForcada criadoCom200;
    criadoCom200.Status = 200;
    criadoCom200.Caminho = "/cob";
    FSim->ResponderProxima(criadoCom200);
    PreencherCobranca();
    EXPECT_FALSE(FPSP->epCob().CriarCobrancaImediata()); // only BB and Santander take 200 as created
}

// Consults succeed with each compression type the simulator offers. The ASSERT stops at the first
// type that fails.
TEST_F(TPSPContraSimulador, RespostasComprimidas)
{
    Iniciar("SANTAN");
    PreencherCobranca();
    ASSERT_TRUE(FPSP->epCob().CriarCobrancaImediata());
    const std::string txid = FPSP->epCob().CobGerada.txId();
    for (const char* tipo : {"gzip", "deflate", "zip"}) {
        FSim->Comprimir(tipo);
        ASSERT_TRUE(FPSP->epCob().ConsultarCobrancaImediata(txid)) << tipo;
        EXPECT_EQ(FPSP->epCob().CobCompleta.txId(), txid) << tipo;
    }
    // A compressed error: the inflated text is read, a missing detail gets the bytes as they came.
    FSim->Comprimir("gzip");
    TRespostaForcada erro;
    erro.Status = 400;
    erro.Corpo = R"({"title":"Falhou","status":400})";
    erro.Caminho = "/cob";
    FSim->ResponderProxima(erro);
    EXPECT_FALSE(FPSP->epCob().ConsultarCobrancaImediata(txid));
    const TPIXProblema& p = FPSP->epCob().Problema;
    EXPECT_EQ(p.title, "Falhou");
    EXPECT_EQ(p.status, 400);
    // The first two detail bytes are the gzip header, showing the detail holds the compressed
    // bytes as received.
    ASSERT_GE(p.detail.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(p.detail[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(p.detail[1]), 0x8B);
}

// BB error bodies in both shapes are mapped into the problem record, followed by the handling of
// the application key.
TEST_F(TPSPContraSimulador, FormasDeErroDoBB)
{
    Iniciar("BB");
    struct TCaso
    {
        int status;
        const char* corpo;
        const char* titulo;
        int codigo;
        const char* detalhe;
    };
    // The "erros" shape takes the title from ocorrencia, the status from codigo, or -1 when codigo
    // is not numeric as in "x1", and the detail from mensagem. The gateway shape takes them from
    // error, statusCode and message.
    const TCaso casos[] = {
        {400, R"({"erros":[{"codigo":"4769515","ocorrencia":"CE0000","mensagem":"Txid inválido"}]})", "CE0000", 4769515,
         "Txid inválido"},
        {400, R"({"erros":[{"codigo":"x1","ocorrencia":"CE0001","mensagem":"m"}]})", "CE0001", -1, "m"},
        {401, R"({"statusCode":401,"error":"Unauthorized","message":"Token inválido"})", "Unauthorized", 401,
         "Token inválido"},
    };
    for (const auto& c : casos) {
        TRespostaForcada r;
        r.Status = c.status;
        r.Corpo = c.corpo;
        r.Caminho = "/cob";
        FSim->ResponderProxima(r);
        EXPECT_FALSE(FPSP->epCob().ConsultarCobrancaImediata("abcdefghijabcdefghijabcdef1"));
        const TPIXProblema& p = FPSP->epCob().Problema;
        EXPECT_EQ(p.title, c.titulo);
        EXPECT_EQ(p.status, c.codigo);
        EXPECT_EQ(p.detail, c.detalhe);
    }
    EXPECT_FALSE(FPSP->Autenticado()); // the 401 asks for a new token
    // An unknown txid at BB: false with BB's problem record, not an exception.
    EXPECT_FALSE(FPSP->epCob().ConsultarCobrancaImediata("naoexiste0000000000000000000"));
    EXPECT_FALSE(FPSP->epCob().Problema.title.empty());

    // Without an application key no query string at all.
    static_cast<TPSPBancoDoBrasil&>(*FPSP).DeveloperApplicationKey.clear();
    // Clears the record so rs.back() is this consult's last request.
    FSim->LimparRequisicoes();
    EXPECT_FALSE(FPSP->epCob().ConsultarCobrancaImediata("abcdefghijabcdefghijabcdef1"));
    const auto rs = FSim->Requisicoes();
    ASSERT_FALSE(rs.empty());
    EXPECT_EQ(rs.back().Consulta, "");
    EXPECT_EQ(FPSP->epCob().Problema.status, 401); // the simulator demands the key
}

// One TLS failure case. The ajuste function spoils a credential after Iniciar, and
// servidorEstranho makes the simulator present a certificate the test CA did not sign.
struct TCasoFalhaTLS
{
    const char* descricao;
    const char* codigo;
    void (*ajuste)(TPSP&, const TPKITeste&);
    bool servidorEstranho;
};

// In each case the token request fails at TLS, so no charge call is made and the PSP stays
// unauthenticated.
TEST_F(TPSPContraSimulador, FalhasDeTLSImpedemOToken)
{
    const TCasoFalhaTLS casos[] = {
        {"senha do PFX errada", "SANTAN",
         [](TPSP& p, const TPKITeste&) { dynamic_cast<TPSPSantander&>(p).SetSenhaPFX("errada"); }, false},
        {"arquivo de chave ausente", "SICOOB",
         [](TPSP& p, const TPKITeste& pki) {
             dynamic_cast<TPSPSicoob&>(p).SetArquivoChavePrivada(pki.Pasta().string() + "/nao-existe.pem");
         },
         false},
        {"certificado do servidor nao confiavel", "ITAU", [](TPSP&, const TPKITeste&) {}, true},
        {"certificado de cliente de outra CA", "SICRED",
         [](TPSP& p, const TPKITeste& pki) {
             auto& s = dynamic_cast<TPSPSicredi&>(p);
             s.SetArquivoCertificado(pki.ArquivoClienteEstranhoCertificado());
             s.SetArquivoChavePrivada(pki.ArquivoClienteEstranhoChave());
         },
         false},
    };
    for (const auto& c : casos) {
        // Labels every failure with the case it came from.
        SCOPED_TRACE(c.descricao);
        TSimuladorPSP::TOpcoes opcoes;
        opcoes.ServidorEstranho = c.servidorEstranho;
        // Detaches the previous case's PSP from the facade before Iniciar replaces it.
        FPix.SetPSP(nullptr);
        Iniciar(c.codigo, opcoes);
        // Must run after Iniciar, because CriarPSP installs working credentials that this step
        // then spoils.
        c.ajuste(*FPSP, *FPKI);
        PreencherCobranca();
        try {
            FPSP->epCob().CriarCobrancaImediata();
            ADD_FAILURE() << "sem exceção";
        }
        catch (const EPixHttpException& e) {
            // The cause first, then the request that got no answer.
            EXPECT_NE(std::string(e.what()).find("\r\nErro HTTP: 500, Metodo: POST, URL: " + FSim->URL()),
                      std::string::npos)
                << e.what();
        }
        // The PSP must remain unauthenticated after the failed handshake.
        EXPECT_FALSE(FPSP->Autenticado());
        // Any request that did arrive must be the token request, never a charge path.
        for (const auto& r : FSim->Requisicoes()) {
            EXPECT_EQ(r.Caminho.find("/cob"), std::string::npos); // the API call never ran
        }
        EXPECT_NE(Log().find("Erro HTTP: 500"), std::string::npos);
    }
}

// Token answers the client must refuse: a different client_id, a blank token, and a 401 from a
// simulator expecting another client.
TEST_F(TPSPContraSimulador, RespostasDeTokenRecusadas)
{
    Iniciar("SANTAN");
    TRespostaForcada outroCliente;
    // The token answer names another client, so the PSP throws before using the token.
    outroCliente.Corpo = R"({"access_token":"t","expires_in":300,"client_id":"outro"})";
    FSim->ResponderProxima(outroCliente);
    PreencherCobranca();
    try {
        FPSP->epCob().CriarCobrancaImediata();
        FAIL();
    }
    catch (const EPixHttpException& e) {
        EXPECT_STREQ(e.what(), "Cliente_Id diferente do Informado");
    }
    EXPECT_TRUE(FPSP->Token().empty());
    // Only the token request was made; no charge call followed the refused answer.
    EXPECT_EQ(FSim->Requisicoes().size(), 1u);

    TRespostaForcada semToken;
    // A token of only spaces counts as no token at all.
    semToken.Corpo = R"({"access_token":"  ","client_id":"cid"})";
    FSim->ResponderProxima(semToken);
    PreencherCobranca();
    try {
        FPSP->epCob().CriarCobrancaImediata();
        FAIL();
    }
    catch (const EPixHttpException& e) {
        EXPECT_STREQ(e.what(), "Erro de Autenticação");
    }

    FPix.SetPSP(nullptr);
    // The simulator expects client "outro", so the "cid" request gets a 401. The exception names
    // the token URL.
    Iniciar("SICOOB", {.ClientId = "outro"});
    PreencherCobranca();
    try {
        FPSP->epCob().CriarCobrancaImediata();
        FAIL();
    }
    catch (const EPixHttpException& e) {
        EXPECT_EQ(std::string(e.what()), "Erro HTTP: 401, Metodo: POST, URL: " + FSim->URL() +
                                             "/auth/realms/cooperado/protocol/openid-connect/token");
    }
    const auto rs = FSim->Requisicoes();
    ASSERT_EQ(rs.size(), 1u);
    // SICOOB sends client_id as a header, and with no secret configured no client_secret goes in
    // the body.
    EXPECT_EQ(rs[0].Cabecalho("client_id"), "cid");
    EXPECT_EQ(rs[0].Corpo.find("client_secret"), std::string::npos);
}

// Itau sends a separate correlation id on each request and sends no sandbox header in production.
TEST_F(TPSPContraSimulador, ItauCorrelacaoPorRequisicaoESemSandboxEmProducao)
{
    Iniciar("ITAU");
    PreencherCobranca();
    ASSERT_TRUE(FPSP->epCob().CriarCobrancaImediata());
    const auto rs = FSim->Requisicoes();
    ASSERT_EQ(rs.size(), 2u);
    const auto a = rs[0].Cabecalho("x-correlationID"), b = rs[1].Cabecalho("x-correlationID");
    ASSERT_TRUE(a && b);
    // 38 characters with a leading brace, and different on the token and create requests.
    EXPECT_EQ(a->size(), 38u);
    EXPECT_EQ(a->front(), '{');
    EXPECT_NE(*a, *b);
    EXPECT_FALSE(rs[1].Cabecalho("x-sandbox-token").has_value());
}

// Refunds: a charge made and paid at the simulator, then refunded on an id of the caller's own.
class TDevolucaoCadaPSP : public TCadaPSP
{
protected:
    // Creates and pays a charge, then clears the request record so refund tests count only their
    // own requests. Returns the endToEndId from the simulator's paid record.
    std::string PagamentoRecebido()
    {
        PreencherCobranca();
        EXPECT_TRUE(FPSP->epCob().CriarCobrancaImediata()) << FPSP->epCob().Problema.AsJSON();
        const auto paga = FSim->Pagar(FPSP->epCob().CobGerada.txId());
        FSim->LimparRequisicoes();
        return paga["pix"][0]["endToEndId"].get<std::string>();
    }
    // Fills the refund request; for example, 1000 centavos is sent as "10.00".
    void PreencherDevolucao(int centavos)
    {
        auto& pedido = FPSP->epPix().DevolucaoSolicitada;
        pedido.valor = TkoMoeda::DeCentavos(centavos);
        pedido.natureza = TPIXNaturezaDevolucao::ndORIGINAL;
        pedido.SetDescricao("Troca");
    }
};

// Requests a refund on a chosen id, consults it by the same id, then checks that a repeat of that
// id is refused.
TEST_P(TDevolucaoCadaPSP, PedidaEConsultadaPeloIdERecusadaNoMesmoId)
{
    const TCasoPSP& c = GetParam();
    Iniciar(c.codigo);
    const std::string e2e = PagamentoRecebido();
    FSim->RegraDevolucoes(60000);
    auto& ep = FPSP->epPix();
    PreencherDevolucao(1000);
    ASSERT_TRUE(ep.SolicitarDevolucao(e2e, "Dev01")) << ep.Problema.AsJSON();
    EXPECT_EQ(ep.Devolucao.id(), "Dev01");
    EXPECT_EQ(ep.Devolucao.status, TPIXStatusDevolucao::stdEM_PROCESSAMENTO);
    EXPECT_EQ(ep.Devolucao.valor, TkoMoeda::DeCentavos(1000));
    EXPECT_EQ(ep.Devolucao.rtrId.size(), 32u);
    // The refund request is emptied once it is sent, like CobSolicitada after a create.
    EXPECT_TRUE(ep.DevolucaoSolicitada.IsEmpty());

    auto rs = FSim->Requisicoes();
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].Metodo, "PUT");
    // The caller's refund id is the last path segment, under the payment's endToEndId.
    EXPECT_EQ(rs[0].Caminho, std::string(c.baseAPI) + "/pix/" + e2e + "/devolucao/Dev01");
    EXPECT_EQ(rs[0].Consulta, c.consultaAPI);
    // The body fields appear in alphabetical order.
    EXPECT_EQ(rs[0].Corpo, R"({"descricao":"Troca","natureza":"ORIGINAL","valor":"10.00"})");
    EXPECT_EQ(rs[0].CertificadoCliente, c.certificado);

    ASSERT_TRUE(ep.ConsultarDevolucao(e2e, "Dev01")) << ep.Problema.AsJSON();
    EXPECT_EQ(ep.Devolucao.id(), "Dev01");
    EXPECT_EQ(ep.Devolucao.status, TPIXStatusDevolucao::stdEM_PROCESSAMENTO);
    rs = FSim->Requisicoes();
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[1].Metodo, "GET");
    EXPECT_EQ(rs[1].Caminho, rs[0].Caminho);

    // The same id again is another request for the same refund: the PSP refuses it, and nothing is refunded twice.
    PreencherDevolucao(1000);
    // The repeat is refused with a detail containing "utilizado".
    EXPECT_FALSE(ep.SolicitarDevolucao(e2e, "Dev01"));
    EXPECT_NE(ep.Problema.detail.find("utilizado"), std::string::npos) << ep.Problema.AsJSON();
    // An unknown refund id yields false with HTTP status 404.
    EXPECT_FALSE(ep.ConsultarDevolucao(e2e, "Outra1"));
    EXPECT_EQ(FPSP->Http().Status, 404);
    // The simulator holds one refund, so the refused repeat refunded nothing.
    EXPECT_EQ(FSim->Devolucoes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Seis, TDevolucaoCadaPSP, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.codigo); });

// Bad endToEndId or refund id values throw before any request, for both request and consult.
TEST_F(TPSPContraSimulador, DevolucaoComArgumentosInvalidosNaoSaiDaqui)
{
    Iniciar("SICOOB");
    const std::string e2e = "E00000000202612131000abcdefghijk";
    auto& ep = FPSP->epPix();
    const struct
    {
        std::string E2E, Id;
    } casos[] = {
        {"", "D1"}, {"E123", "D1"}, {e2e, ""}, {e2e, "D-1"}, {e2e, " D1"}, {e2e, std::string(36, 'a')},
    };
    for (const auto& c : casos) {
        // A value is set so the throw comes from the arguments, not from an empty request.
        ep.DevolucaoSolicitada.valor = TkoMoeda::DeCentavos(100);
        EXPECT_THROW(ep.SolicitarDevolucao(c.E2E, c.Id), EPixException) << c.E2E << " / " << c.Id;
        EXPECT_THROW(ep.ConsultarDevolucao(c.E2E, c.Id), EPixException) << c.E2E << " / " << c.Id;
    }
    // With valid arguments and an emptied request, the error names DevolucaoSolicitada.
    ep.DevolucaoSolicitada.Clear();
    try {
        ep.SolicitarDevolucao(e2e, "D1");
        FAIL();
    }
    catch (const EPixException& e) {
        EXPECT_STREQ(e.what(), "Objeto DevolucaoSolicitada não preenchido");
    }
    EXPECT_TRUE(FSim->Requisicoes().empty());
}

} // namespace
} // namespace tecoro
