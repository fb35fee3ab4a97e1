/*
 * Exercises tecoro-psp-simulator through TSimuladorPSP and real HTTPS clients from httplib. A
 * shared PKI, built once per suite, supplies the CA, the client and server certificates and their
 * foreign counterparts. A parameterized test replays each PSP's token and charge dialect and
 * checks what the simulator recorded. The other tests cover refusals in each PSP's error shape,
 * control-port instructions and state changes, TLS trust failures, optional client certificates
 * and the base-path prefix.
 */
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TPKITeste.h"
#include "support/pki/TSimuladorPSP.h"

#include <gtest/gtest.h>

#include <chrono>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <zlib.h>

namespace tecoro::teste {
namespace {

using json = nlohmann::json;

// Used as the txid in the create path of PSPs whose create route names it, and as an unknown
// charge in the refusal cases.
constexpr const char* kTxId = "TECORO0123456789ABCDEFGHIJKLMNOP"; // 32 letters and digits
// A charge for 25.50 with a 900 s expiry; the tests compare the echoed amount and the recorded
// body against it byte for byte.
constexpr const char* kCob =
    R"({"calendario":{"expiracao":900},"valor":{"original":"25.50"},"chave":"123e4567-e89b-12d3-a456-426614174000",)"
    R"("infoAdicionais":[{"nome":"comentario","valor":"Mesa 12"}]})";
constexpr const char* kRemover = R"({"status":"REMOVIDA_PELO_USUARIO_RECEBEDOR"})";

// Inflates a gzip or zlib stream, or the first entry of a ZIP archive; empty on any fault.
std::string Inflar(const std::string& dados, bool zip)
{
    // Without zip the whole input goes to zlib. With zip, the 30-byte ZIP local header plus the
    // name length (offset 26) and extra-field length (offset 28) are skipped to reach the raw
    // deflate data.
    std::string entrada = dados;
    if (zip) {
        const auto u16 = [&](size_t i) {
            return static_cast<unsigned char>(dados[i]) | static_cast<unsigned char>(dados[i + 1]) << 8;
        };
        if (dados.size() < 30) {
            return "";
        }
        entrada = dados.substr(30 + u16(26) + u16(28));
    }
    z_stream z{};
    // A window of -15 means raw deflate, as stored inside a ZIP entry; 15 + 32 lets zlib detect
    // either a gzip or a zlib header itself.
    if (inflateInit2(&z, zip ? -15 : 15 + 32) != Z_OK) {
        return "";
    }
    // Output is capped at 64 KiB. A larger payload leaves inflate short of Z_STREAM_END and the
    // function returns an empty string.
    std::string saida(64 * 1024, '\0');
    z.next_in = reinterpret_cast<Bytef*>(entrada.data());
    z.avail_in = static_cast<uInt>(entrada.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    // Z_FINISH asks for the whole stream in one call; anything other than Z_STREAM_END, including
    // truncated or corrupt input, yields an empty string.
    const int r = inflate(&z, Z_FINISH);
    saida.resize(z.total_out);
    inflateEnd(&z);
    return r == Z_STREAM_END ? saida : "";
}

class TSimuladorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FPasta = new TPastaTemporaria();
        FPKI = new TPKITeste(FPasta->Caminho());
    }
    static void TearDownTestSuite()
    {
        delete FPKI;
        delete FPasta;
    }

    // An HTTPS client that trusts the test CA and, when asked, presents `certificado`/`chave`.
    static std::unique_ptr<httplib::SSLClient> Cliente(const TSimuladorPSP& sim, bool comCertificado = true,
                                                       const std::string& ca = "")
    {
        // With a certificate, the client offers the suite's trusted client pair; without one it
        // sends none, which lets tests probe PSPs that require mutual TLS.
        auto c = comCertificado
                     ? std::make_unique<httplib::SSLClient>("127.0.0.1", sim.Porta(), FPKI->ArquivoClienteCertificado(),
                                                            FPKI->ArquivoClienteChave())
                     : std::make_unique<httplib::SSLClient>("127.0.0.1", sim.Porta());
        // An empty `ca` means the test CA; passing the foreign CA lets a test trust a simulator
        // started with ServidorEstranho.
        c->set_ca_cert_path((ca.empty() ? FPKI->ArquivoCA() : ca).c_str());
        c->enable_server_certificate_verification(true);
        // The 10 s read timeout is the default; the delay test shortens it to 200 ms and restores
        // it.
        c->set_read_timeout(10);
        return c;
    }

    static TPastaTemporaria* FPasta;
    static TPKITeste* FPKI;
};
TPastaTemporaria* TSimuladorTest::FPasta = nullptr;
TPKITeste* TSimuladorTest::FPKI = nullptr;

// How each PSP's client asks for a token and reaches "/cob" in production.
struct TCasoPSP
{
    const char* Psp;
    const char* CaminhoToken; // with the query, if any
    const char* TipoToken;
    const char* CorpoToken;
    bool Basic;              // credentials as basic authentication
    const char* CabecalhoId; // header carrying the client id, or null
    const char* MembroExtra; // member the token answer adds, or null
    const char* Base;
    const char* MetodoCriacao;
    const char* CaminhoCriacao; // after the base
    const char* Consulta;       // query every API call carries
    int StatusCriacao, StatusRevisao;
    bool ExigeCertificado;
};

const char* const kForm = "application/x-www-form-urlencoded";
const char* const kEscopo = "grant_type=client_credentials&scope=cob.read%20cob.write%20pix.read%20pix.write";

// The rows are indexed elsewhere by position: 0 BB, 1 ITAU, 3 SICRED, 4 SICOOB and 5 PAGSEG.
const TCasoPSP kCasos[] = {
    {"BB", "/oauth/token", kForm, kEscopo, true, nullptr, nullptr, "/pix/v1", "PUT", "/cob/", "?gw-dev-app-key=k1", 200,
     201, false},
    {"ITAU", "/as/token.oauth2", kForm, "grant_type=client_credentials&client_id=cli&client_secret=seg", false, nullptr,
     "refresh_token", "/pix_recebimentos/v2", "POST", "/cob", "", 201, 200, true},
    {"SANTAN", "/oauth/token?grant_type=client_credentials", kForm, "client_id=cli&client_secret=seg", false, nullptr,
     "client_id", "/api/v1", "PUT", "/cob/TECORO0123456789ABCDEFGHIJKLMNOP", "", 201, 200, true},
    {"SICRED", "/oauth/token", kForm, kEscopo, true, nullptr, nullptr, "/api", "POST", "/cob", "", 201, 200, true},
    {"SICOOB", "/auth/realms/cooperado/protocol/openid-connect/token", kForm,
     "grant_type=client_credentials&client_id=cli&scope=cob.read%20cob.write%20pix.read%20pix.write%20cobv.read%"
     "20cobv.write",
     false, "client_id", nullptr, "/pix/api/v2", "POST", "/cob", "", 201, 200, true},
    {"PAGSEG", "/pix/oauth2", "application/json",
     R"({"grant_type":"client_credentials","scope":"cob.read cob.write pix.read pix.write"})", true, nullptr,
     "refresh_token", "/instant-payments", "PUT", "/cob/TECORO0123456789ABCDEFGHIJKLMNOP", "", 201, 200, true},
};

// gtest calls this to print a parameter, so failure messages name the PSP instead of dumping the
// struct's bytes.
void PrintTo(const TCasoPSP& caso, std::ostream* os)
{
    *os << caso.Psp;
}

class TSimuladorPorPSP : public TSimuladorTest, public ::testing::WithParamInterface<TCasoPSP>
{
};

// `validade` is the expected "expires_in". The default of 300 matches a fresh simulator. After
// DefinirValidadeToken(0) the member is absent, j.value yields 0, and callers pass 0.
std::string PedirToken(httplib::SSLClient& c, const TCasoPSP& caso, int validade = 300)
{
    httplib::Headers h;
    if (caso.CabecalhoId) {
        h.emplace(caso.CabecalhoId, "cli");
    }
    if (caso.Basic) {
        // Basic credentials are set only for the token request and cleared right after, so later
        // API calls carry only the Bearer header the test builds.
        c.set_basic_auth("cli", "seg");
    }
    auto r = c.Post(caso.CaminhoToken, h, caso.CorpoToken, caso.TipoToken);
    c.set_basic_auth("", "");
    // A missing or non-200 answer is reported as a non-fatal failure and yields "", which callers
    // assert against before using the token.
    if (!r || r->status != 200) {
        ADD_FAILURE() << caso.Psp << " token: " << (r ? std::to_string(r->status) + " " + r->body : "sem resposta");
        return "";
    }
    const json j = json::parse(r->body);
    EXPECT_EQ(j.value("expires_in", 0), validade);
    if (caso.MembroExtra) {
        EXPECT_EQ(j.value(caso.MembroExtra, std::string()).empty(), false) << caso.MembroExtra;
    }
    return j.at("access_token");
}

TEST_P(TSimuladorPorPSP, SpeaksThePspsTokenAndChargeDialect)
{
    const TCasoPSP& caso = GetParam();
    TSimuladorPSP sim(caso.Psp, *FPKI);
    if (caso.ExigeCertificado) {
        auto semCertificado = Cliente(sim, false);
        // A PSP that requires a certificate must fail the handshake itself, so no response object
        // comes back at all.
        EXPECT_FALSE(semCertificado->Post(caso.CaminhoToken, caso.CorpoToken, caso.TipoToken))
            << "aceitou sem certificado";
    }
    // Banco do Brasil's clients never present a certificate; the simulator asks but must not insist.
    auto cli = Cliente(sim, caso.ExigeCertificado);
    // BB's client goes without a certificate (ExigeCertificado false); every other PSP's client
    // presents one.
    const std::string token = PedirToken(*cli, caso);
    ASSERT_FALSE(token.empty());
    httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    if (caso.CabecalhoId) {
        auth.emplace(caso.CabecalhoId, "cli");
    }
    const std::string base = caso.Base;
    const std::string consulta = caso.Consulta;

    auto criar = [&](const std::string& caminho) {
        const std::string url = base + caminho + consulta;
        return caso.MetodoCriacao == std::string("PUT") ? cli->Put(url.c_str(), auth, kCob, "application/json")
                                                        : cli->Post(url.c_str(), auth, kCob, "application/json");
    };
    auto criada = criar(caso.CaminhoCriacao);
    ASSERT_TRUE(criada);
    ASSERT_EQ(criada->status, caso.StatusCriacao) << criada->body;
    const json cob = json::parse(criada->body);
    const std::string txid = cob.at("txid");
    // Only a lower bound on the txid length is checked; the Santander and PagSeguro rows supply
    // kTxId in the path.
    EXPECT_GE(txid.size(), 26u);
    EXPECT_EQ(cob.at("status"), "ATIVA");
    EXPECT_EQ(cob.at("valor").at("original"), "25.50");
    EXPECT_EQ(cob.at("pixCopiaECola").get<std::string>().rfind("000201", 0), 0u);

    const std::string urlCob = base + "/cob/" + txid + consulta;
    auto consultada = cli->Get(urlCob.c_str(), auth);
    ASSERT_TRUE(consultada);
    EXPECT_EQ(consultada->status, 200);
    EXPECT_FALSE(json::parse(consultada->body).contains("pix"));

    // Payment goes through the control port, so it does not appear among the requests recorded for
    // the PSP side.
    sim.Pagar(txid, "obrigado");
    consultada = cli->Get(urlCob.c_str(), auth);
    ASSERT_TRUE(consultada);
    const json paga = json::parse(consultada->body);
    EXPECT_EQ(paga.at("status"), "CONCLUIDA");
    ASSERT_EQ(paga.at("pix").size(), 1u);
    EXPECT_EQ(paga["pix"][0].at("infoPagador"), "obrigado");
    // The payment's endToEndId must be exactly 32 characters.
    EXPECT_EQ(paga["pix"][0].at("endToEndId").get<std::string>().size(), 32u);

    // A paid charge cannot be removed; the refusal comes in the PSP's own error shape.
    auto recusada = cli->Patch(urlCob.c_str(), auth, kRemover, "application/json");
    ASSERT_TRUE(recusada);
    EXPECT_EQ(recusada->status, 400);
    const json erro = json::parse(recusada->body);
    if (caso.Psp == std::string("BB")) {
        EXPECT_FALSE(erro.at("erros").at(0).at("mensagem").get<std::string>().empty());
    }
    else {
        // All PSPs but BB answer errors as problem+json carrying the numeric status; BB uses its
        // "erros" array instead.
        EXPECT_EQ(erro.at("status"), 400);
        EXPECT_EQ(recusada->get_header_value("Content-Type"), "application/problem+json");
    }

    // Santander and PagSeguro pick the txid themselves: the second create needs another one.
    auto outra =
        criar(std::string(caso.CaminhoCriacao) == "/cob/" + std::string(kTxId) ? "/cob/TECORO9876543210ABCDEFGHIJKLMNOP"
                                                                               : std::string(caso.CaminhoCriacao));
    ASSERT_TRUE(outra);
    const std::string txid2 = json::parse(outra->body).at("txid");
    const std::string urlCob2 = base + "/cob/" + txid2 + consulta;
    auto removida = cli->Patch(urlCob2.c_str(), auth, kRemover, "application/json");
    ASSERT_TRUE(removida);
    EXPECT_EQ(removida->status, caso.StatusRevisao);
    EXPECT_EQ(json::parse(removida->body).at("status"), "REMOVIDA_PELO_USUARIO_RECEBEDOR");
    // The removed charge's "revisao" must have gone from none to 1.
    EXPECT_EQ(json::parse(removida->body).at("revisao"), 1);

    const auto recebidas = sim.Requisicoes();
    // Seven requests reached the PSP routes: token, create, two consults, refused removal, second
    // create, removal. The failed handshake without a certificate is not among them.
    ASSERT_EQ(recebidas.size(), 7u);
    const auto& pedidoToken = recebidas[0];
    EXPECT_EQ(pedidoToken.Metodo, "POST");
    // Caminho and Consulta are recorded apart, so the query is rejoined before comparing with
    // CaminhoToken, which includes it for Santander.
    EXPECT_EQ(pedidoToken.Caminho + (pedidoToken.Consulta.empty() ? "" : "?" + pedidoToken.Consulta),
              caso.CaminhoToken);
    EXPECT_EQ(pedidoToken.Corpo, caso.CorpoToken);
    EXPECT_EQ(pedidoToken.Cabecalho("authorization").has_value(), caso.Basic);
    for (const auto& r : recebidas) {
        // Every request, not only the token request, must show the same certificate state, so the
        // check runs over all seven.
        EXPECT_EQ(r.CertificadoCliente, caso.ExigeCertificado) << r.Caminho;
        EXPECT_EQ(r.TitularCertificado, caso.ExigeCertificado ? TPKITeste::NomeCliente() : "");
    }
    EXPECT_EQ(recebidas[1].Metodo, caso.MetodoCriacao);
    EXPECT_EQ(recebidas[1].Caminho, base + caso.CaminhoCriacao);
    EXPECT_EQ(recebidas[1].Corpo, kCob);
    EXPECT_EQ(recebidas[1].Status, caso.StatusCriacao);
}

// The generator names each instance after its PSP, for example
// SeisPSPs/TSimuladorPorPSP.SpeaksThePspsTokenAndChargeDialect/BB.
INSTANTIATE_TEST_SUITE_P(SeisPSPs, TSimuladorPorPSP, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.Psp); });

TEST_F(TSimuladorTest, RefusesWhatThePspWouldRefuseInItsOwnShape)
{
    TSimuladorPSP itau("ITAU", *FPKI);
    // The fields are, in order, ClientId, ClientSecret, BasePath, CertificadoOpcional and
    // ServidorEstranho, so BB accepts only "cli"/"seg" and the wrong-secret check at the end is
    // meaningful.
    TSimuladorPSP bb("BB", *FPKI, {"cli", "seg", "", false, false});
    TSimuladorPSP sicoob("SICOOB", *FPKI);
    auto cItau = Cliente(itau);
    auto cBB = Cliente(bb, false);
    auto cSicoob = Cliente(sicoob);
    // The token rows are taken from kCasos by position: 1 is ITAU, 0 is BB and 4 is SICOOB.
    const std::string tItau = PedirToken(*cItau, kCasos[1]);
    const std::string tBB = PedirToken(*cBB, kCasos[0]);
    const std::string tSicoob = PedirToken(*cSicoob, kCasos[4]);

    enum TQual { Itau, BB, Sicoob };
    const struct
    {
        TQual Psp;
        const char* Metodo;
        std::string Caminho;
        const char* Corpo;
        bool ComToken;
        int Status;
        const char* Membro; // member the error document must carry
    } casos[] = {
        {Itau, "PUT", "/pix_recebimentos/v2/cob/curto", kCob, true, 400, "violacoes"},
        {Itau, "POST", "/pix_recebimentos/v2/cob", R"({"valor":{"original":"25,50"},"chave":"x"})", true, 400,
         "violacoes"},
        {Itau, "GET", "/pix_recebimentos/v2/cob/" + std::string(kTxId), "", true, 404, "detail"},
        {Itau, "GET", "/pix_recebimentos/v2/cob/" + std::string(kTxId), "", false, 401, "title"},
        {BB, "GET", "/pix/v1/cob/" + std::string(kTxId) + "?gw-dev-app-key=k1", "", true, 404, "erros"},
        {BB, "PUT", "/pix/v1/cob/?gw-dev-app-key=k1", R"({"valor":{}})", true, 400, "erros"},
        {BB, "GET", "/pix/v1/cob/" + std::string(kTxId) + "?gw-dev-app-key=k1", "", false, 401, "statusCode"},
        {BB, "GET", "/pix/v1/cob/" + std::string(kTxId), "", true, 401, "statusCode"},
        {Sicoob, "POST", "/pix/api/v2/cob", kCob, true, 401, "title"}, // without its client_id header
    };
    for (const auto& c : casos) {
        // Each row is sent through the client and token of its own PSP, since tokens are per
        // simulator.
        httplib::SSLClient& cli = c.Psp == BB ? *cBB : c.Psp == Sicoob ? *cSicoob : *cItau;
        httplib::Headers h;
        if (c.ComToken) {
            h.emplace("Authorization", "Bearer " + (c.Psp == BB ? tBB : c.Psp == Sicoob ? tSicoob : tItau));
        }
        httplib::Request req;
        req.method = c.Metodo;
        req.path = c.Caminho;
        req.headers = h;
        req.body = c.Corpo;
        // `*c.Corpo` is false for the empty string, so GET rows carry no Content-Type.
        if (*c.Corpo) {
            req.set_header("Content-Type", "application/json");
        }
        auto r = cli.send(req);
        ASSERT_TRUE(r) << c.Caminho;
        EXPECT_EQ(r->status, c.Status) << c.Metodo << " " << c.Caminho << ": " << r->body;
        // Besides the status, the error body must be JSON carrying the member typical of that
        // PSP's error format.
        EXPECT_TRUE(json::parse(r->body).contains(c.Membro)) << r->body;
    }

    // Configured credentials: anything else is an unknown client.
    cBB->set_basic_auth("cli", "outro");
    // The basic credentials still apply to this request, so the simulator sees "cli" with the
    // wrong secret.
    auto recusado = cBB->Post("/oauth/token", kEscopo, kForm);
    ASSERT_TRUE(recusado);
    EXPECT_EQ(recusado->status, 401);
    EXPECT_EQ(json::parse(recusado->body).at("error"), "invalid_client");
}

TEST_F(TSimuladorTest, ControlPortShapesTheNextAnswersAndTheState)
{
    TSimuladorPSP sim("SICRED", *FPKI);
    auto cli = Cliente(sim);
    std::string token = PedirToken(*cli, kCasos[3]);
    httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    auto criada = cli->Post("/api/cob", auth, kCob, "application/json");
    ASSERT_TRUE(criada);
    const std::string cob = "/api/cob/" + json::parse(criada->body).at("txid").get<std::string>();

    // Status alone: served as usual, only the status differs.
    sim.ResponderProxima({.Status = 200, .Caminho = "/cob"});
    auto r = cli->Get(cob.c_str(), auth);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(json::parse(r->body).at("status"), "ATIVA");

    // Because a Corpo is given, the charge is not served at all; the status, body and content type
    // come only from the instruction.
    sim.ResponderProxima({.Status = 502, .Corpo = "<html>falhou</html>", .TipoConteudo = "text/html"});
    r = cli->Get(cob.c_str(), auth);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 502);
    EXPECT_EQ(r->body, "<html>falhou</html>");
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html");

    // Compression only when asked for, even though the client always offers it.
    cli->set_decompress(false);
    httplib::Headers comOferta = auth;
    comOferta.emplace("Accept-Encoding", "gzip, compress, deflate");
    r = cli->Get(cob.c_str(), comOferta);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->has_header("Content-Encoding"));
    const json simples = json::parse(r->body);
    const struct
    {
        const char* Tipo;
        const char* Cabecalho;
        unsigned char Assinatura;
    } compressoes[] = {{"gzip", "gzip", 0x1F}, {"deflate", "deflate", 0x78}, {"zip", "compress", 0x50}};
    for (const auto& c : compressoes) {
        sim.Comprimir(c.Tipo);
        r = cli->Get(cob.c_str(), comOferta);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->get_header_value("Content-Encoding"), c.Cabecalho);
        ASSERT_FALSE(r->body.empty());
        EXPECT_EQ(static_cast<unsigned char>(r->body[0]), c.Assinatura) << c.Tipo;
        // Each decoded body must equal the uncompressed consult captured just before, so
        // compression changes only the transport.
        EXPECT_EQ(json::parse(Inflar(r->body, c.Tipo == std::string("zip"))), simples) << c.Tipo;
    }
    sim.Comprimir("");
    cli->set_decompress(true);

    // Any bytes can be the body, compressed or not.
    const std::string binario("\x1F\x8B\x08\x00\xFF", 5);
    // Compression is off again and the instruction names none, so these bytes must reach the
    // client exactly as given.
    sim.ResponderProxima({.Corpo = binario, .TipoConteudo = "application/octet-stream"});
    r = cli->Get(cob.c_str(), auth);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, binario);

    const auto antes = std::chrono::steady_clock::now();
    sim.ResponderProxima({.AtrasoMs = 300});
    ASSERT_TRUE(cli->Get(cob.c_str(), auth));
    // The elapsed time must be at least the instructed 300 ms delay.
    EXPECT_GE(std::chrono::steady_clock::now() - antes, std::chrono::milliseconds(300));

    // A client that gives up before a delayed answer still finds its request recorded, unanswered.
    sim.ResponderProxima({.AtrasoMs = 800});
    // The 200 ms timeout expires before the 800 ms delay ends, so the Get fails while the
    // simulator has recorded the request with Status 0.
    cli->set_read_timeout(0, 200 * 1000);
    EXPECT_FALSE(cli->Get(cob.c_str(), auth));
    EXPECT_EQ(sim.Requisicoes().back().Status, 0);
    cli->set_read_timeout(10);

    sim.ResponderProxima({.Derrubar = true});
    // With Derrubar the connection closes unanswered; the client gets no response and the record
    // keeps Status 0.
    EXPECT_FALSE(cli->Get(cob.c_str(), auth));
    EXPECT_EQ(sim.Requisicoes().back().Status, 0);

    sim.ExpirarTokens();
    r = cli->Get(cob.c_str(), auth);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);
    sim.DefinirValidadeToken(0);
    // After DefinirValidadeToken(0) the token answer omits "expires_in", so PedirToken is told to
    // expect 0.
    token = PedirToken(*cli, kCasos[3], 0);
    auth = {{"Authorization", "Bearer " + token}};
    r = cli->Get(cob.c_str(), auth);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);

    const std::string txid = json::parse(r->body).at("txid");
    EXPECT_EQ(sim.Expirar(txid).at("status"), "REMOVIDA_PELO_PSP");
    // After Expirar the charge is no longer active, so Pagar is refused and the control call
    // throws.
    EXPECT_THROW(sim.Pagar(txid), std::runtime_error);
    sim.Excluir(txid);
    r = cli->Get(cob.c_str(), auth);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    // The list is empty because this simulator held only the one charge, and Excluir removed it.
    EXPECT_TRUE(sim.Cobrancas().empty());
}

TEST_F(TSimuladorTest, UntrustedPeersFailTheHandshake)
{
    TSimuladorPSP estranho("ITAU", *FPKI, {.ServidorEstranho = true});
    // Without the foreign CA the client cannot verify the foreign server certificate, so the
    // handshake fails and no response comes back.
    EXPECT_FALSE(Cliente(estranho)->Post("/as/token.oauth2", kCasos[1].CorpoToken, kForm));
    EXPECT_TRUE(
        Cliente(estranho, true, FPKI->ArquivoCAEstranha())->Post("/as/token.oauth2", kCasos[1].CorpoToken, kForm));

    TSimuladorPSP sim("ITAU", *FPKI);
    // This client presents the certificate signed by the foreign CA; ITAU requires a certificate
    // from the test CA.
    httplib::SSLClient intruso("127.0.0.1", sim.Porta(), FPKI->ArquivoClienteEstranhoCertificado(),
                               FPKI->ArquivoClienteEstranhoChave());
    intruso.set_ca_cert_path(FPKI->ArquivoCA().c_str());
    EXPECT_FALSE(intruso.Post("/as/token.oauth2", kCasos[1].CorpoToken, kForm));
    // A handshake refused at the TLS level records nothing.
    EXPECT_TRUE(sim.Requisicoes().empty());
}

TEST_F(TSimuladorTest, OptionalClientCertificateIsRecordedNotRequired)
{
    TSimuladorPSP sim("ITAU", *FPKI, {.CertificadoOpcional = true});
    for (const bool comCertificado : {false, true}) {
        auto r = Cliente(sim, comCertificado)->Post("/as/token.oauth2", kCasos[1].CorpoToken, kForm);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        // With CertificadoOpcional the token request succeeds both ways, and the record reflects
        // whether a certificate was presented.
        EXPECT_EQ(sim.Requisicoes().back().CertificadoCliente, comCertificado);
    }
}

TEST_F(TSimuladorTest, BasePathPrefixesEveryRoute)
{
    TSimuladorPSP sim("PAGSEG", *FPKI, {.BasePath = "/secure"});
    EXPECT_NE(sim.URL().find("/secure"), std::string::npos);
    auto cli = Cliente(sim);
    // PAGSEG's token row uses basic authentication, so credentials are set before both calls.
    cli->set_basic_auth("cli", "seg");
    auto semPrefixo = cli->Post("/pix/oauth2", kCasos[5].CorpoToken, "application/json");
    ASSERT_TRUE(semPrefixo);
    // With BasePath set, routes exist only under the prefix; the unprefixed token path is not
    // found.
    EXPECT_EQ(semPrefixo->status, 404);
    auto comPrefixo = cli->Post("/secure/pix/oauth2", kCasos[5].CorpoToken, "application/json");
    ASSERT_TRUE(comPrefixo);
    EXPECT_EQ(comPrefixo->status, 200);
}

} // namespace
} // namespace tecoro::teste
