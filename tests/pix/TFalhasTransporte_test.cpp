// Every way a bank can fail to answer, met for real (a name that does not resolve, a closed port, a peer that
// never answers, an untrusted server, bad client credentials), and what the operator and logPix.txt read.
#include "pix/TPSPComCertificado.h"
#include "pix/TPSPSantander.h"
#include "pix/TPSPSicoob.h"
#include "pix/TPixExcecoes.h"
#include "support/TPortaLoopback.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <httplib.h>
#include <memory>
#include <thread>

namespace tecoro {
namespace {

using teste::PortaFechada;
using teste::TPKITeste;
using teste::TPortaLoopback;
using teste::TRespostaForcada;
using teste::TSimuladorPSP;

// An HTTPS server whose certificate nobody vouches for.
class TServidorAutoassinado
{
public:
    // Uses the self-signed certificate and key from the test PKI, so a client trusting only the
    // test authority must refuse the handshake.
    explicit TServidorAutoassinado(const TPKITeste& pki)
        : FServidor(pki.ArquivoServidorAutoassinadoCertificado().c_str(),
                    pki.ArquivoServidorAutoassinadoChave().c_str())
    {
        // Any POST that got past the handshake would receive a token, so a failure here can only
        // come from the certificate check.
        FServidor.Post(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"access_token":"x"})", "application/json");
        });
        // The OS picks a free loopback port. Listening runs on its own thread, and the constructor
        // waits until the server reports running, so no case connects before it serves.
        FPorta = FServidor.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServidor.listen_after_bind(); });
        while (!FServidor.is_running()) {
            std::this_thread::yield();
        }
    }
    ~TServidorAutoassinado()
    {
        // stop has to come before join, since listen_after_bind returns only once the server is
        // stopped.
        FServidor.stop();
        FThread.join();
    }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(FPorta); }

private:
    httplib::SSLServer FServidor;
    int FPorta = 0;
    std::thread FThread;
};

class TFalhasTransporte : public ::testing::Test
{
protected:
    // One temporary folder and one PKI serve every test in the suite. They are raw statics created
    // here and deleted in reverse order, the PKI before the folder that holds its files.
    static void SetUpTestSuite()
    {
        FPasta = new teste::TPastaTemporaria();
        FPKI = new TPKITeste(FPasta->Caminho());
    }
    static void TearDownTestSuite()
    {
        delete FPKI;
        delete FPasta;
    }

    // Collects what a failed create leaves behind: the exception text, the failure kind and status
    // recorded by the PSP's HTTP client, and the log written during the call.
    struct TResultado
    {
        std::string Mensagem; // of the exception the create raised
        TFalhaTransporte Falha = TFalhaTransporte::ftNenhuma;
        int Status = 0;
        std::string Log;
    };

    // A create through a fresh PSP (its token request goes first) with every host at `url`.
    // "SICOOB" presents the client certificate and key files, "SANTAN" the PFX with its password.
    static TResultado Criar(const std::string& codigo, const std::string& url,
                            const std::function<void(TPSPComCertificado&)>& ajuste = {}, int tempoLimite = 10000)
    {
        const std::string log = FPasta->Arquivo("logPix.txt");
        // Removes any earlier case's log, so Log holds only this call's lines.
        std::filesystem::remove(log);
        TPixCD pix;
        pix.Ambiente = TPixCDAmbiente::ambProducao;
        pix.TimeOut = tempoLimite;
        pix.ArqLOG = log;
        pix.NivelLog = 2;
        // Points every configured endpoint at the same URL through its member pointer, so the
        // token request and the create both go to the host under test.
        for (const auto& c : ChavesConfiguracaoPix()) {
            pix.Configuracao.*c.Campo = url;
        }
        pix.Configuracao.ArquivoCA = FPKI->ArquivoCA();
        std::unique_ptr<TPSPComCertificado> psp;
        if (codigo == "SANTAN") {
            auto p = std::make_unique<TPSPSantander>();
            p->SetArquivoPFX(FPKI->ArquivoClientePFX());
            p->SetSenhaPFX(TPKITeste::SenhaPFX());
            p->SetClientSecret("segredo");
            psp = std::move(p);
        }
        else {
            psp = std::make_unique<TPSPSicoob>();
            psp->SetArquivoCertificado(FPKI->ArquivoClienteCertificado());
            psp->SetArquivoChavePrivada(FPKI->ArquivoClienteChave());
        }
        psp->SetClientID("cid");
        // Applied after the defaults, so a case can swap one credential while keeping the rest.
        if (ajuste) {
            ajuste(*psp);
        }
        pix.SetPSP(psp.get());
        TPIXCobSolicitada& cob = psp->epCob().CobSolicitada;
        cob.valor.original = TkoMoeda::DeCentavos(2550);
        cob.SetChave("123e4567-e89b-12d3-a456-426614174000");

        TResultado r;
        try {
            // The token request goes first and the transport fails there, so reaching the next
            // line is itself a failure. Only EPixHttpException is caught here; any other exception
            // leaves Criar and fails the test.
            psp->epCob().CriarCobrancaImediata();
            ADD_FAILURE() << "a cobrança foi criada";
        }
        catch (const EPixHttpException& e) {
            r.Mensagem = e.what();
        }
        // Falha and Status are read from the PSP's client after the exception, while the PSP still
        // exists.
        r.Falha = psp->Http().Falha;
        r.Status = psp->Http().Status;
        // pix is declared before psp and outlives it, so it is unhooked here before psp is
        // destroyed.
        pix.SetPSP(nullptr);
        std::error_code ec;
        // The error_code overload keeps a failing check from throwing. A missing log leaves Log
        // empty, and the log check in ConferirMensagem then fails.
        if (std::filesystem::exists(log, ec)) {
            r.Log = TPKITeste::LerArquivo(log);
        }
        return r;
    }

    // The operator reads the cause first and the request that failed after it; the log has the cause on its
    // status line; the status stays 500 for callers that branch on it.
    static void ConferirMensagem(const TResultado& r, const std::string& inicio, const std::string& url)
    {
        EXPECT_TRUE(r.Mensagem.starts_with(inicio)) << r.Mensagem;
        EXPECT_NE(r.Mensagem.find("\r\nErro HTTP: 500, Metodo: POST, URL: " + url), std::string::npos) << r.Mensagem;
        EXPECT_EQ(r.Status, 500);
        EXPECT_NE(r.Log.find("ResultCode: 500 - " + inicio), std::string::npos) << r.Log;
    }

    static inline teste::TPastaTemporaria* FPasta = nullptr;
    static inline TPKITeste* FPKI = nullptr;
};

TEST_F(TFalhasTransporte, SemConexaoDizPorQue)
{
    // As the expected failures show, a Mudo port leaves HTTPS stuck in the handshake and HTTP
    // waiting for an answer. A Lotado port never finishes connecting.
    TPortaLoopback mudo(TPortaLoopback::TModo::Mudo);
    TPortaLoopback lotado(TPortaLoopback::TModo::Lotado);
    const std::string fechada = std::to_string(PortaFechada());
    const std::string portaMuda = std::to_string(mudo.Porta());
    const struct
    {
        std::string Url;
        int TempoLimite;
        TFalhaTransporte Falha;
        std::string Inicio;
    } casos[] = {
        {"https://api.banco.invalid", 10000, TFalhaTransporte::ftEnderecoDesconhecido,
         "Sem conexão com o banco: não foi possível encontrar o endereço api.banco.invalid ("},
        {"https://127.0.0.1:" + fechada, 10000, TFalhaTransporte::ftConexaoRecusada,
         "Sem conexão com o banco: conexão recusada por 127.0.0.1:" + fechada + " ("},
        {"https://127.0.0.1:" + std::to_string(lotado.Porta()), 800, TFalhaTransporte::ftTempoConexao,
         "Sem conexão com o banco: tempo esgotado ao conectar em 127.0.0.1 ("},
        {"https://127.0.0.1:" + portaMuda, 800, TFalhaTransporte::ftTempoNegociacao,
         "Sem conexão com o banco: tempo esgotado ao negociar a conexão segura com 127.0.0.1 ("},
        {"http://127.0.0.1:" + portaMuda, 800, TFalhaTransporte::ftTempoResposta,
         "Sem conexão com o banco: tempo esgotado aguardando a resposta de 127.0.0.1 ("},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Url);
        const TResultado r = Criar("SICOOB", c.Url, {}, c.TempoLimite);
        // The path added is the Sicoob token endpoint, the first request every create makes
        // through a fresh PSP.
        ConferirMensagem(r, c.Inicio, c.Url + "/auth/realms/cooperado/protocol/openid-connect/token");
        EXPECT_EQ(r.Falha, c.Falha);
    }
}

TEST_F(TFalhasTransporte, CertificadosDizemOQueEstaErrado)
{
    TSimuladorPSP::TOpcoes estranho;
    estranho.ServidorEstranho = true;
    TSimuladorPSP simEstranho("SICOOB", *FPKI, estranho);
    TSimuladorPSP sicoob("SICOOB", *FPKI);
    TSimuladorPSP santander("SANTAN", *FPKI);
    TServidorAutoassinado autoassinado(*FPKI);
    const std::string tokenSicoob = "/auth/realms/cooperado/protocol/openid-connect/token";
    const std::string tokenSantander = "/oauth/token?grant_type=client_credentials";
    // These paths sit under a folder that is never created, so each one names a missing file.
    const std::string semChave = (FPasta->Caminho() / "nao-existe" / "chave.pem").string();
    const std::string semPFX = (FPasta->Caminho() / "nao-existe" / "conta.pfx").string();
    const std::string semCertificado = (FPasta->Caminho() / "nao-existe" / "certificado.pem").string();
    const struct
    {
        const char* Nome;
        std::string Codigo, Url, CaminhoToken;
        // The Ajuste lambdas capture the paths by reference; they run inside the loop below, while
        // those locals still exist.
        std::function<void(TPSPComCertificado&)> Ajuste;
        TFalhaTransporte Falha;
        std::string Inicio;
    } casos[] = {
        {"servidor de autoridade desconhecida",
         "SICOOB",
         simEstranho.URL(),
         tokenSicoob,
         {},
         TFalhaTransporte::ftServidorNaoConfiavel,
         "Certificado do servidor do banco não é confiável ("},
        {"servidor autoassinado",
         "SICOOB",
         autoassinado.Url(),
         tokenSicoob,
         {},
         TFalhaTransporte::ftServidorNaoConfiavel,
         "Certificado do servidor do banco não é confiável ("},
        {"senha do PFX errada", "SANTAN", santander.URL(), tokenSantander,
         [](TPSPComCertificado& p) { p.SetSenhaPFX("senha-errada"); }, TFalhaTransporte::ftCredencialCliente,
         "Senha do certificado PFX incorreta\r\n"},
        {"PFX ausente", "SANTAN", santander.URL(), tokenSantander,
         [&](TPSPComCertificado& p) { p.SetArquivoPFX(semPFX); }, TFalhaTransporte::ftCredencialCliente,
         "Arquivo do certificado PFX não encontrado: " + semPFX},
        {"certificado vencido", "SICOOB", sicoob.URL(), tokenSicoob,
         [&](TPSPComCertificado& p) {
             p.SetArquivoCertificado(FPKI->ArquivoClienteVencidoCertificado());
             p.SetArquivoChavePrivada(FPKI->ArquivoClienteVencidoChave());
         },
         TFalhaTransporte::ftCertificadoClienteVencido, "Certificado do cliente vencido em 10/03/2026"},
        {"chave ausente", "SICOOB", sicoob.URL(), tokenSicoob,
         [&](TPSPComCertificado& p) { p.SetArquivoChavePrivada(semChave); }, TFalhaTransporte::ftCredencialCliente,
         "Arquivo da chave privada não encontrado: " + semChave},
        {"certificado ausente", "SICOOB", sicoob.URL(), tokenSicoob,
         [&](TPSPComCertificado& p) { p.SetArquivoCertificado(semCertificado); }, TFalhaTransporte::ftCredencialCliente,
         "Arquivo do certificado do cliente não encontrado: " + semCertificado},
        {"chave de outro certificado", "SICOOB", sicoob.URL(), tokenSicoob,
         [&](TPSPComCertificado& p) { p.SetArquivoChavePrivada(FPKI->ArquivoClienteEstranhoChave()); },
         TFalhaTransporte::ftCredencialCliente, "A chave privada não corresponde ao certificado do cliente ("},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        // Both simulators' records are cleared before each case, so the emptiness checks at the
        // end cover only this case's create.
        sicoob.LimparRequisicoes();
        santander.LimparRequisicoes();
        const TResultado r = Criar(c.Codigo, c.Url, c.Ajuste);
        ConferirMensagem(r, c.Inicio, c.Url + c.CaminhoToken);
        EXPECT_EQ(r.Falha, c.Falha);
        // Refused at the handshake or before it: the bank never saw a request.
        EXPECT_TRUE(sicoob.Requisicoes().empty());
        EXPECT_TRUE(santander.Requisicoes().empty());
    }
}

TEST_F(TFalhasTransporte, RespostaQueNaoEJSONDizIssoEmPortugues)
{
    // Each case forces one HTML answer. On "/token" with 200 the token reply cannot be read. On
    // "/cob" with 201 the token succeeds and the create reply fails. Both must give the same
    // Portuguese message.
    TSimuladorPSP sim("SICOOB", *FPKI);
    const struct
    {
        const char* Caminho;
        int Status;
    } casos[] = {{"/token", 200}, {"/cob", 201}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caminho);
        TRespostaForcada pagina;
        pagina.Status = c.Status;
        pagina.Corpo = "<html><body>Manutenção</body></html>";
        pagina.TipoConteudo = "text/html";
        pagina.Caminho = c.Caminho;
        sim.ResponderProxima(pagina);

        TPixCD pix;
        pix.Ambiente = TPixCDAmbiente::ambProducao;
        for (const auto& k : ChavesConfiguracaoPix()) {
            pix.Configuracao.*k.Campo = sim.URL();
        }
        pix.Configuracao.ArquivoCA = FPKI->ArquivoCA();
        // psp is declared after pix, so it is destroyed first. Unhooking it at the end of each
        // pass keeps pix from holding its address.
        TPSPSicoob psp;
        psp.SetArquivoCertificado(FPKI->ArquivoClienteCertificado());
        psp.SetArquivoChavePrivada(FPKI->ArquivoClienteChave());
        psp.SetClientID("cid");
        pix.SetPSP(&psp);
        psp.epCob().CobSolicitada.valor.original = TkoMoeda::DeCentavos(100);
        psp.epCob().CobSolicitada.SetChave("123e4567-e89b-12d3-a456-426614174000");
        try {
            psp.epCob().CriarCobrancaImediata();
            ADD_FAILURE() << "sem exceção";
        }
        catch (const EPixException& e) {
            const std::string m = e.what();
            EXPECT_TRUE(m.starts_with("Resposta inválida do banco: o conteúdo recebido não é um JSON válido (")) << m;
            EXPECT_NE(m.find("line 1, column 1"), std::string::npos) << m; // where the reader stopped
            // The JSON parser's own exception tag must not leak into the operator's message.
            EXPECT_EQ(m.find("[json.exception"), std::string::npos) << m;
        }
        pix.SetPSP(nullptr);
    }
}

} // namespace
} // namespace tecoro
