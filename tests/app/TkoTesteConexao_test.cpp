// The set-up check of a payment method against the PSP simulator: every layer's failure stops the walk at that
// layer with its own words, earlier layers stay OK; and "tecoro --verificar-meios" prints the same lines and says
// in its exit status whether every method passed.
#include "app/TkoPixDinCriarCobranca.h"
#include "app/TkoTesteConexao.h"
#include "domain/TkoClients.h"
#include "domain/TkoMeioPgto.h"
#include "domain/TkoTabela.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tecoro {
namespace {

using teste::TPastaTemporaria;
using teste::TPKITeste;
using teste::TRespostaForcada;
using teste::TSimuladorPSP;
using C = TkoCamadaConexao;
using S = TkoSituacaoEtapa;

// Key in UUID form written into every PSP's PIX-key field. Only the ChavePixInvalida case replaces
// it, to make the PIX-key layer fail.
const std::string kChave = "123e4567-e89b-42d3-a456-426614174000";

// A loopback port nobody listens on.
int PortaFechada()
{
    // Binding to port 0 on loopback lets the kernel pick a free port, which getsockname reads
    // back. Closing the socket leaves nothing listening there, so a connection is refused (the
    // ccTCP case).
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// A method of every PSP with the test PKI's client certificate (a PFX for Santander).
TkoMeioPgto Meio(const std::string& convenio, const TPKITeste& pki)
{
    // Fills the fields of every PSP at once, so one function serves any convenio, and only the
    // fields matching m.Convenio are read. Cod and Descricao derive from the convenio, which the
    // first line checked in TodasAsCamadasEmOrdemComSeusTempos relies on.
    TkoMeioPgto m;
    m.Cod = "m-" + convenio;
    m.Descricao = "Caixa " + convenio;
    m.Convenio = convenio;
    m.bb_ChavePIX = m.PagSeguroChavePix = m.SicrediChavePix = m.SantanderChavePix = m.SicoobChavePix = m.ItauChavePix =
        kChave;
    m.bb_ClientID = m.PagSeguroClientID = m.SicrediClientID = m.SantanderConsumerKey = m.SicoobClientID =
        m.ItauClientID = "cliente";
    m.bb_ClientSecret = m.PagSeguroClientSecret = m.SicrediClientSecret = m.SantanderConsumerSecret =
        m.ItauClientSecret = "segredo";
    m.PagSeguroCertificado = m.SicrediCertificado = m.SicoobArquivoCertificado = m.ItauArquivoCertificado =
        pki.ArquivoClienteCertificado();
    m.PagSeguroArquivoChavePrivada = m.SicrediArquivoChavePrivada = m.SicoobArquivoChavePrivada =
        m.ItauArquivoChavePrivada = pki.ArquivoClienteChave();
    m.SantanderArquivoPFX = pki.ArquivoClientePFX();
    m.SantanderSenhaPFX = TPKITeste::SenhaPFX();
    return m;
}

// "config.ini" with every PSP host at url (PagSeguro's through "secure.localhost").
void ApontarHosts(const TPastaTemporaria& pasta, const TPKITeste& pki, const std::string& url, int porta)
{
    // Opening the file truncates it, so each call replaces the whole [PSP] section. The PagSeguro
    // entry always gets its own host at porta, so overriding url does not move it.
    std::ofstream(pasta.Arquivo("config.ini"))
        << "[PSP]\r\nArquivoCA=" << pki.ArquivoCA() << "\r\nBBOAuth=" << url << "\r\nBBApi=" << url
        << "\r\nItauToken=" << url << "\r\nItauApi=" << url << "\r\nSantander=" << url << "\r\nSicredi=" << url
        << "\r\nSicoobAuth=" << url << "\r\nSicoobApi=" << url << "\r\nPagSeguro=https://secure.localhost:" << porta
        << "\r\n";
}

// Joins the result's lines with newlines, only for assertion messages.
std::string Descrever(const TkoResultadoConexao& r)
{
    std::string t;
    for (const auto& l : r.Linhas()) {
        t += l + "\n";
    }
    return t;
}

class TTesteConexao : public ::testing::Test
{
protected:
    // The PKI is generated once and shared by every test in the suite, since building it is
    // costly. Teardown deletes it before the folder it lives in.
    static void SetUpTestSuite()
    {
        FPastaPKI = new TPastaTemporaria();
        FPKI = new TPKITeste(FPastaPKI->Caminho());
    }
    static void TearDownTestSuite()
    {
        delete FPKI;
        delete FPastaPKI;
    }

    // Replacing FSim destroys any earlier simulator first. config.ini is then pointed at the new
    // one, so this must run before TestarConexao.
    void Iniciar(const std::string& psp, TSimuladorPSP::TOpcoes opcoes = {})
    {
        FSim = std::make_unique<TSimuladorPSP>(psp, *FPKI, opcoes);
        ApontarHosts(FPasta, *FPKI, FSim->URL(), FSim->Porta());
    }

    static TPastaTemporaria* FPastaPKI;
    static TPKITeste* FPKI;
    TPastaTemporaria FPasta;
    std::unique_ptr<TSimuladorPSP> FSim;
};

TPastaTemporaria* TTesteConexao::FPastaPKI = nullptr;
TPKITeste* TTesteConexao::FPKI = nullptr;

class TTesteConexaoCadaPSP : public TTesteConexao, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(TTesteConexaoCadaPSP, TodasAsCamadasEmOrdemComSeusTempos)
{
    const std::string psp = GetParam();
    Iniciar(psp);
    const TkoResultadoConexao r = TestarConexao(Meio(psp, *FPKI));
    ASSERT_TRUE(r.Ok()) << Descrever(r);
    // Eight layers, numbered 1 to 8 in this order. That is why Etapas[Camada - 1] reaches a given
    // layer below.
    ASSERT_EQ(r.Etapas.size(), 8u) << Descrever(r);
    for (std::size_t i = 0; i < r.Etapas.size(); ++i) {
        EXPECT_EQ(static_cast<int>(r.Etapas[i].Camada), static_cast<int>(i) + 1);
        EXPECT_EQ(r.Etapas[i].Situacao, S::seOk);
    }
    // The network steps carry their time.
    for (C c : {C::ccNome, C::ccTCP, C::ccServidor, C::ccToken, C::ccLeitura}) {
        EXPECT_GE(r.Etapas[static_cast<int>(c) - 1].Ms, 0) << NomeDaCamada(c);
    }
    // Index 3 is layer 4, whose text differs for the one PSP that does not ask for a client
    // certificate.
    const std::string certificado = r.Etapas[3].Texto;
    EXPECT_NE(certificado.find(psp == "BB" ? "não pede certificado" : "aceito pelo banco"), std::string::npos)
        << certificado;
    // Only reads went out: a token and the listing of the last minute; nothing was created.
    for (const auto& q : FSim->Requisicoes()) {
        // A request is allowed only if it is a GET or goes to a token-like path, so any charge
        // creation would fail this check.
        EXPECT_TRUE(q.Metodo == "GET" || q.Caminho.find("oauth") != std::string::npos ||
                    q.Caminho.find("token") != std::string::npos || q.Caminho.find("jwt") != std::string::npos)
            << q.Metodo << " " << q.Caminho;
    }
    EXPECT_TRUE(FSim->Cobrancas().empty());
    const auto linhas = r.Linhas();
    EXPECT_EQ(linhas.front(), "Meio de pagamento Caixa " + psp + " (" + psp + ")");
    EXPECT_EQ(linhas.back(), "  Resultado: conexão com o banco OK");
}

INSTANTIATE_TEST_SUITE_P(Seis, TTesteConexaoCadaPSP,
                         ::testing::Values("BB", "ITAU", "SANTAN", "SICRED", "SICOOB", "PAGSEG"));

struct TCasoFalha
{
    const char* nome;
    C camada;           // the layer that fails
    const char* trecho; // in its text
    // Sets the failure up: the simulator (already running unless the case starts its own) and the method.
    std::function<void(TTesteConexao&, TSimuladorPSP::TOpcoes&, TkoMeioPgto&)> antes;
    std::function<void(const TSimuladorPSP&)> depois = {};
    // The reset and mismatched-key cases expect the layer just before to end as seNaoVerificada,
    // not seOk.
    S anterior = S::seOk; // what the layer just before the failing one says
};

class TTesteConexaoFalhas : public TTesteConexao, public ::testing::WithParamInterface<TCasoFalha>
{
public:
    using TTesteConexao::FPasta;
    using TTesteConexao::FPKI;
};

// gtest prints the parameter by this name instead of dumping its bytes.
void PrintTo(const TCasoFalha& c, std::ostream* os)
{
    *os << c.nome;
}

const TCasoFalha kFalhas[] = {
    {"NomeQueNaoResolve", C::ccNome, "não foi possível encontrar o endereço nao-existe.invalid",
     [](TTesteConexao&, TSimuladorPSP::TOpcoes&, TkoMeioPgto&) {}},
    {"PortaFechada", C::ccTCP, "conexão recusada", [](TTesteConexao&, TSimuladorPSP::TOpcoes&, TkoMeioPgto&) {}},
    {"ServidorNaoConfiavel", C::ccServidor, "não é confiável",
     [](TTesteConexao&, TSimuladorPSP::TOpcoes& o, TkoMeioPgto&) { o.ServidorEstranho = true; }},
    {"CertificadoRecusadoPeloBanco", C::ccCertificado, "recusou o certificado do cliente",
     [](TTesteConexao&, TSimuladorPSP::TOpcoes&, TkoMeioPgto&) {},
     [](const TSimuladorPSP& s) {
         s.SimularFalhas({{"certificadoClienteRecusado", true}});
     }},
    {"ResetLogoAposOHello", C::ccCertificado, "IP deste computador não está liberado",
     [](TTesteConexao&, TSimuladorPSP::TOpcoes&, TkoMeioPgto&) {},
     [](const TSimuladorPSP& s) {
         s.SimularFalhas({{"resetAposHello", true}});
     },
     S::seNaoVerificada},
    {"ChaveDeOutroCertificado",
     C::ccCertificado,
     "Exporte de novo o certificado",
     [](TTesteConexao& t, TSimuladorPSP::TOpcoes&, TkoMeioPgto& m) {
         // The cast reaches FPKI through TTesteConexaoFalhas, whose public using-declaration
         // exposes it. The fixture running these cases is always that class.
         m.SicrediArquivoChavePrivada = static_cast<TTesteConexaoFalhas&>(t).FPKI->ArquivoClienteEstranhoChave();
     },
     {},
     S::seNaoVerificada},
    {"CertificadoVencido", C::ccCertificado, "venceu em",
     [](TTesteConexao& t, TSimuladorPSP::TOpcoes&, TkoMeioPgto& m) {
         const auto& pki = *static_cast<TTesteConexaoFalhas&>(t).FPKI;
         m.SicrediCertificado = pki.ArquivoClienteVencidoCertificado();
         m.SicrediArquivoChavePrivada = pki.ArquivoClienteVencidoChave();
     }},
    {"SegredoErrado", C::ccToken, "client secret (401)",
     [](TTesteConexao&, TSimuladorPSP::TOpcoes& o, TkoMeioPgto&) { o.ClientSecret = "outro-segredo"; }},
    {"PedidoDeTokenRecusado400", C::ccToken,
     "(400). O banco disse: \"invalid_request: Software cliente não identificado\"",
     [](TTesteConexao&, TSimuladorPSP::TOpcoes&, TkoMeioPgto&) {},
     [](const TSimuladorPSP& s) {
         TRespostaForcada r;
         r.Status = 400;
         r.Corpo = R"({"error":"invalid_request","error_description":"Software cliente não identificado"})";
         r.Caminho = "/oauth/token";
         s.ResponderProxima(r);
     }},
    {"TokenLento", C::ccToken, "não respondeu ao pedido de token em 2 s",
     [](TTesteConexao&, TSimuladorPSP::TOpcoes&, TkoMeioPgto&) {},
     [](const TSimuladorPSP& s) {
         // 6000 ms is well beyond the 2000 ms limit passed to TestarConexao, so the message names
         // "2 s".
         s.SimularFalhas({{"atrasoTokenMs", 6000}});
     }},
    {"EscoposAMenos", C::ccEscopos, "o banco não concedeu pix.read, pix.write (concedidos: cob.read cob.write)",
     [](TTesteConexao&, TSimuladorPSP::TOpcoes&, TkoMeioPgto&) {},
     [](const TSimuladorPSP& s) {
         // The granted scopes lack both pix ones, which the message lists before those granted.
         s.SimularFalhas({{"escopos", "cob.read cob.write"}});
     }},
    {"ContaNaoHabilitada403", C::ccLeitura, "não estar habilitada (homologada)",
     [](TTesteConexao&, TSimuladorPSP::TOpcoes&, TkoMeioPgto&) {},
     [](const TSimuladorPSP& s) {
         s.SimularFalhas({{"naoHabilitado", true}});
     }},
    {"ChavePixInvalida", C::ccChavePix, "não é uma chave PIX",
     [](TTesteConexao&, TSimuladorPSP::TOpcoes&, TkoMeioPgto& m) { m.SicrediChavePix = "chave errada"; }},
};

TEST_P(TTesteConexaoFalhas, ParaNaCamadaQueFalhaENomeiaOQueFazer)
{
    const TCasoFalha& caso = GetParam();
    TSimuladorPSP::TOpcoes opcoes;
    TkoMeioPgto meio = Meio("SICRED", *FPKI);
    caso.antes(*this, opcoes, meio);
    Iniciar("SICRED", opcoes);
    // The .invalid top-level domain never resolves, so the name layer fails while the simulator
    // keeps running.
    if (caso.camada == C::ccNome) {
        ApontarHosts(FPasta, *FPKI, "https://nao-existe.invalid:" + std::to_string(FSim->Porta()), FSim->Porta());
    }
    else if (caso.camada == C::ccTCP) {
        ApontarHosts(FPasta, *FPKI, "https://127.0.0.1:" + std::to_string(PortaFechada()), FSim->Porta());
    }
    if (caso.depois) {
        caso.depois(*FSim);
    }
    // A 2000 ms limit keeps the slow-token case short.
    const TkoResultadoConexao r = TestarConexao(meio, 2000);
    const std::string todas = Descrever(r);
    ASSERT_FALSE(r.Ok()) << todas;
    ASSERT_NE(r.Falha(), nullptr);
    EXPECT_EQ(r.Falha()->Camada, caso.camada) << todas;
    EXPECT_NE(r.Falha()->Texto.find(caso.trecho), std::string::npos) << todas;
    // It stops there: the failed layer is the last line, every layer before it is listed in order.
    EXPECT_EQ(&r.Etapas.back(), r.Falha()) << todas;
    // Layers count from 1 and the walk stops at the failure, so the size equals the layer number.
    // For example, a token failure (layer 5) leaves 5 steps.
    ASSERT_EQ(r.Etapas.size(), static_cast<std::size_t>(caso.camada)) << todas;
    for (std::size_t i = 0; i + 1 < r.Etapas.size(); ++i) {
        EXPECT_EQ(static_cast<int>(r.Etapas[i].Camada), static_cast<int>(i) + 1) << todas;
        // i + 2 == size picks the step just before the failed one, the only step allowed to differ
        // from seOk.
        const S esperada = i + 2 == r.Etapas.size() ? caso.anterior : S::seOk;
        EXPECT_EQ(r.Etapas[i].Situacao, esperada) << todas;
    }
    EXPECT_EQ(r.Linhas().back(), "  Resultado: falhou em \"" + NomeDaCamada(caso.camada) + "\"");
}

INSTANTIATE_TEST_SUITE_P(Camadas, TTesteConexaoFalhas, ::testing::ValuesIn(kFalhas),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(TTesteConexaoRegras, EscoposQueFaltam)
{
    using V = std::vector<std::string>;
    // The four required scopes are separated by any whitespace, including tabs, and extra scopes
    // are ignored. The missing ones come back in the order cob.read, cob.write, pix.read,
    // pix.write.
    EXPECT_EQ(EscoposFaltando("cob.read cob.write pix.read pix.write"), V{});
    EXPECT_EQ(EscoposFaltando(" pix.write  cob.write\tcob.read pix.read webhook.read "), V{});
    EXPECT_EQ(EscoposFaltando("cob.read pix.read"), (V{"cob.write", "pix.write"}));
    // Scopes run together without a separator count as none of them.
    EXPECT_EQ(EscoposFaltando("cob.readpix.read"), (V{"cob.read", "cob.write", "pix.read", "pix.write"}));
    EXPECT_EQ(EscoposFaltando(""), (V{"cob.read", "cob.write", "pix.read", "pix.write"}));
}

TEST(TTesteConexaoRegras, RecusaDeCriacaoPelaChaveENomeada)
{
    struct TCaso
    {
        const char *titulo, *detalhe, *propriedade, *razao;
        const char* esperado; // in the message; nullptr: not a key problem
    };
    // A cob.chave violation yields its razao, and a "Chave DICT inexistente" title yields its
    // detail. A violation on another property or an unrelated title gives an empty string.
    const TCaso casos[] = {
        {"Cobrança inválida", "", "cob.chave", "Chave não pertence ao recebedor", "Chave não pertence ao recebedor"},
        {"Chave DICT inexistente", "A chave informada não foi encontrada no DICT.", "", "",
         "A chave informada não foi encontrada no DICT."},
        {"Cobrança inválida", "O campo cob.valor.original não respeita o schema.", "cob.valor.original",
         "valor inválido", nullptr},
        {"Erro interno", "", "", "", nullptr},
    };
    for (const auto& c : casos) {
        TPIXProblema p;
        p.title = c.titulo;
        p.detail = c.detalhe;
        // A violation is added only when a property is given, so the second and fourth cases have
        // no violacoes.
        if (*c.propriedade) {
            auto& v = p.violacoes.New();
            v.propriedade = c.propriedade;
            v.razao = c.razao;
        }
        const std::string m = RecusaDaChavePix(p);
        if (c.esperado == nullptr) {
            EXPECT_EQ(m, "") << c.titulo;
        }
        else {
            // rfind with position 0 is a starts-with check.
            EXPECT_EQ(m.rfind("O banco recusou a chave PIX deste meio de pagamento: ", 0), 0u) << m;
            EXPECT_NE(m.find(c.esperado), std::string::npos) << m;
        }
    }
}

TEST_F(TTesteConexao, CriacaoRecusadaPelaChaveDizQueEAChave)
{
    Iniciar("SICRED");
    TkoMeioPgto meio = Meio("SICRED", *FPKI);
    TRespostaForcada r;
    r.Status = 400;
    r.Corpo = R"({"type":"https://pix.bcb.gov.br/api/v2/error/CobOperacaoInvalida","title":"Cobrança inválida",)"
              R"("status":400,"detail":"A requisição não respeita o schema.",)"
              R"("violacoes":[{"razao":"Chave não pertence ao recebedor","propriedade":"cob.chave"}]})";
    // Forces the next response on the charge-creation path to a 400 with a cob.chave violation.
    r.Caminho = "/cob";
    FSim->ResponderProxima(r);
    TkoPixDinCriarCobranca servico;
    servico.MeioDePagamento = &meio;
    servico.Valor = TkoMoeda::DeCentavos(1000);
    ASSERT_EQ(servico.CriarCobranca(), TkoDesfecho::dsRecusada);
    // The razao is placed after the key prefix and ends with a full stop.
    EXPECT_EQ(servico.Motivo.rfind("O banco recusou a chave PIX deste meio de pagamento: Chave não pertence ao "
                                   "recebedor.",
                                   0),
              0u)
        << servico.Motivo;

    // Any other refusal stays as the bank gave it.
    r.Corpo = R"({"title":"Cobrança inválida","status":400,"detail":"valor inválido",)"
              R"("violacoes":[{"razao":"valor inválido","propriedade":"cob.valor.original"}]})";
    FSim->ResponderProxima(r);
    // The first call leaves a TxID on the service. Clearing it makes the second call start from
    // the same state as the first.
    servico.TxID.clear();
    ASSERT_EQ(servico.CriarCobranca(), TkoDesfecho::dsRecusada);
    EXPECT_EQ(servico.Motivo.find("chave PIX"), std::string::npos) << servico.Motivo;
    EXPECT_NE(servico.Motivo.find("valor inválido"), std::string::npos) << servico.Motivo;
}

// The real program, as a technician runs it.
struct TSaidaPrograma
{
    // Stays -1 when popen fails or the program did not exit normally.
    int Status = -1;
    std::string Texto;
};

TSaidaPrograma VerificarMeios()
{
    TSaidaPrograma s;
    // TECORO_EXECUTAVEL is quoted for the shell, and stderr is merged so all output lands in
    // Texto.
    FILE* p = popen((std::string("'") + TECORO_EXECUTAVEL + "' --verificar-meios 2>&1").c_str(), "r");
    if (p == nullptr) {
        return s;
    }
    char bloco[4096];
    // Reads in 4096-byte blocks until fread returns 0 at end of stream.
    for (size_t n; (n = fread(bloco, 1, sizeof bloco, p)) > 0;) {
        s.Texto.append(bloco, n);
    }
    const int st = pclose(p);
    s.Status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return s;
}

void GravarMeio(const std::string& cod, const std::string& descricao, const std::string& convenio, const TPKITeste& pki,
                const std::string& segredo)
{
    // Loads the stored methods, appends one and writes them all back, so a second call keeps the
    // first method.
    auto meios = TkoClients::CriaCliMeioPgto();
    TkoSQLite().CarregarMeioPgto(*meios, false);
    meios->Append();
    meios->FieldByName("cod").SetAsString(cod);
    meios->FieldByName("descricao").SetAsString(descricao);
    meios->FieldByName("convenio").SetAsString(convenio);
    // The column prefix is "sicredi" for SICRED and "itau" for anything else, so only those two
    // convenios come out right.
    const std::string p = convenio == "SICRED" ? "sicredi" : "itau";
    meios->FieldByName(p + "ChavePIX").SetAsString(kChave);
    meios->FieldByName(p + "ClientID").SetAsString("cliente");
    meios->FieldByName(p + "ClientSecret").SetAsString(segredo);
    meios->FieldByName(p + "ArquivoChavePrivada").SetAsString(pki.ArquivoClienteChave());
    meios->FieldByName(convenio == "SICRED" ? "sicrediCertificado" : "itauArquivoCertificado")
        .SetAsString(pki.ArquivoClienteCertificado());
    meios->FieldByName("timeout").SetAsInteger(10);
    meios->Post();
    TkoSQLite().GravarMeioPgto(*meios);
}

TEST_F(TTesteConexao, LinhaDeComandoVerificaCadaMeioAtivoESaiComFalha)
{
    TSimuladorPSP::TOpcoes opcoes;
    opcoes.ClientSecret = "segredo";
    // The simulator expects the same secret the method stores, so every layer passes and the exit
    // status is 0.
    Iniciar("SICRED", opcoes);
    GravarMeio("s", "Balcão Sicredi", "SICRED", *FPKI, "segredo");

    TSaidaPrograma s = VerificarMeios();
    EXPECT_EQ(s.Status, 0) << s.Texto;
    EXPECT_NE(s.Texto.find("Meio de pagamento Balcão Sicredi (SICRED)\n  1. Endereço do banco: OK ("),
              std::string::npos)
        << s.Texto;
    EXPECT_NE(s.Texto.find("  5. Token de acesso: OK ("), std::string::npos) << s.Texto;
    EXPECT_NE(s.Texto.find("  8. Chave PIX: OK"), std::string::npos) << s.Texto;
    EXPECT_NE(s.Texto.find("Todos os meios de pagamento responderam."), std::string::npos) << s.Texto;

    // A second method whose secret the bank refuses: both are checked, the status says one failed.
    GravarMeio("i", "Balcão Itaú", "ITAU", *FPKI, "segredo");
    // The old simulator is destroyed before two new ones start.
    FSim.reset();
    opcoes.ClientSecret = "outro";
    // This simulator expects "outro" while the stored method sends "segredo", so that method fails
    // at the token layer.
    TSimuladorPSP itau("ITAU", *FPKI, opcoes);
    TSimuladorPSP::TOpcoes sicredi;
    sicredi.ClientSecret = "segredo";
    TSimuladorPSP sim2("SICRED", *FPKI, sicredi);
    // config.ini now lists only these hosts, one simulator per PSP.
    std::ofstream(FPasta.Arquivo("config.ini"))
        << "[PSP]\r\nArquivoCA=" << FPKI->ArquivoCA() << "\r\nSicredi=" << sim2.URL() << "\r\nItauToken=" << itau.URL()
        << "\r\nItauApi=" << itau.URL() << "\r\n";
    s = VerificarMeios();
    // Both methods are still checked, and status 1 reports that at least one failed.
    EXPECT_EQ(s.Status, 1) << s.Texto;
    EXPECT_NE(s.Texto.find("Meio de pagamento Balcão Itaú (ITAU)"), std::string::npos) << s.Texto;
    EXPECT_NE(s.Texto.find("  5. Token de acesso: FALHOU ("), std::string::npos) << s.Texto;
    EXPECT_NE(s.Texto.find("Resultado: falhou em \"Token de acesso\""), std::string::npos) << s.Texto;
    EXPECT_NE(s.Texto.find("Resultado: conexão com o banco OK"), std::string::npos) << s.Texto;
    EXPECT_NE(s.Texto.find("1 meio(s) de pagamento com falha."), std::string::npos) << s.Texto;
}

TEST_F(TTesteConexao, LinhaDeComandoSemMeiosAtivosNaoPassa)
{
    // No method has been stored in this test, so the program reports that there is nothing to
    // verify and exits with 1.
    const TSaidaPrograma s = VerificarMeios();
    EXPECT_EQ(s.Status, 1) << s.Texto;
    EXPECT_NE(s.Texto.find("Nenhum meio de pagamento ativo para verificar."), std::string::npos) << s.Texto;
}

} // namespace
} // namespace tecoro
