// What the bank says it received, against the PSP simulator and the demonstration service: returns of every nature
// and other amounts read from a charge's consult, the reconciliation of a period through every page of the bank's
// listing, and a contingency charge made with the service down and recorded once it is back.
#include "TServicoDemoTeste.h"

#include "app/TkoConciliacaoBanco.h"
#include "app/TkoConsultaCobranca.h"
#include "app/TkoContingencia.h"
#include "app/TkoCriacaoCobranca.h"
#include "app/TkoPixDinCriarCobranca.h"
#include "app/TkoPixRecebidos.h"
#include "domain/TkoClients.h"
#include "domain/TkoDevolucao.h"
#include "domain/TkoRelogio.h"
#include "domain/TkoTabela.h"
#include "printing/ui/TkoCargaDocumentos.h"
#include "printing/ui/TkoComprovante.h"
#include "printing/ui/TkoRelConciliacao.h"
#include "storage/TkoSQLite.h"
#include "support/TkoTesteAmbiente.h"
#include "support/pki/TSimuladorPSP.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tecoro {
namespace {

using namespace std::chrono_literals;
using teste::TRespostaForcada;
using teste::TSimuladorPSP;

const std::string kChave = "123e4567-e89b-42d3-a456-426614174000";

// Builds a TDataHora from the machine's local time, so the fake clock and the reconciliation
// period start at the real day. localtime_r counts years from 1900 and months from 0, hence the
// offsets: tm_mon 0 becomes month 1.
TDataHora AgoraReal()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return TDataHora::Criar(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Polls pronto every 10 ms until it holds or the limit (20 s by default) passes. pronto is checked
// before the deadline on each turn, so a condition already true returns at once, even with a zero
// limit.
template <typename P> bool Aguardar(P pronto, std::chrono::milliseconds limite = 20s)
{
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!pronto()) {
        if (std::chrono::steady_clock::now() > fim) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Loads one charge by primary key through FiltroPorPK and takes only the first row. When nothing
// matches it answers a default TkoTransacao, so a missing row fails the status checks instead of
// crashing the test.
TkoTransacao Ler(const std::string& pk)
{
    TkoTransacoes lista;
    const auto filtro = FiltroPorPK(pk);
    TkoSQLite().CarregarTransacoes(lista, filtro.Texto, filtro.Parametros);
    return lista.GetCount() ? *lista.GetIndice(0) : TkoTransacao{};
}

// The grid's and the banner's words for a received charge, from what the store holds.
std::pair<std::string, std::string> TextosDoRecebido(const TkoTransacao& t)
{
    // The paid amount, the returns and the charged value are combined by ResumirRecebimento. A pk
    // with no stored payment gets an empty TkoMoeda rather than throwing from at().
    TkoSQLite banco;
    const auto filtro = FiltroDevolucoesDaTransacao(t.PK);
    const auto pagos = ValoresPagos(banco, {t.PK});
    const TkoResumoDevolucoes r = ResumirRecebimento(t.Valor, pagos.count(t.PK) ? pagos.at(t.PK) : TkoMoeda(),
                                                     banco.CarregarDevolucoes(filtro.Texto, filtro.Parametros));
    return {TextoDaSituacao(r), TextoDoResumo(r)};
}

// The constructor points config.ini at the simulator's URL and CA. It then stores a single payment
// method "m" of the SICRED convention, carrying the test PKI's client key and certificate, and
// reloads FMeios from the store so Cobranca can find "m" by code.
class TConciliacaoPSPTeste : public testing::Test
{
protected:
    TConciliacaoPSPTeste()
    {
        // FSim is made in the constructor body, after FPasta, FRelogio and FPKI are built, because
        // it needs the finished FPKI.
        FSim = std::make_unique<TSimuladorPSP>("SICRED", FPKI);
        std::ofstream(FPasta.Arquivo("config.ini"))
            << "[PSP]\r\nArquivoCA=" << FPKI.ArquivoCA() << "\r\nSicredi=" << FSim->URL() << "\r\n";
        auto meios = TkoClients::CriaCliMeioPgto();
        meios->Append();
        meios->FieldByName("cod").SetAsString("m");
        meios->FieldByName("descricao").SetAsString("Sicredi");
        meios->FieldByName("convenio").SetAsString("SICRED");
        meios->FieldByName("sicrediChavePIX").SetAsString(kChave);
        meios->FieldByName("sicrediClientID").SetAsString("cliente");
        meios->FieldByName("sicrediClientSecret").SetAsString("segredo");
        meios->FieldByName("sicrediArquivoChavePrivada").SetAsString(FPKI.ArquivoClienteChave());
        meios->FieldByName("sicrediCertificado").SetAsString(FPKI.ArquivoClienteCertificado());
        meios->FieldByName("timeout").SetAsInteger(10);
        meios->Post();
        TkoSQLite().GravarMeioPgto(*meios);
        TkoSQLite().CarregarMeioPgto(FMeios, false);
    }
    // The destructor body runs before the members are destroyed, so the simulator and the folder
    // still exist while DescartarServicos runs.
    ~TConciliacaoPSPTeste() override { DescartarServicos(); }

    // A charge of R$ 12,34 made at the simulator and stored with status; paid there for valor unless it is empty.
    // Answers the pk ("pk-" + txid) and the payment's end-to-end id.
    std::pair<std::string, std::string> Cobranca(int status, const std::string& valor = "12.34", bool comE2E = false)
    {
        auto& s = ServicoDoMeio(*FMeios.GetCod("m"));
        s.Valor = TkoMoeda::DeCentavos(1234);
        // The charge is created at the simulator before the row is stored, so the stored row
        // carries the simulator's TxID.
        EXPECT_EQ(s.CriarCobranca(), TkoDesfecho::dsCriada) << s.Motivo;
        std::string e2e;
        // An empty valor leaves the charge unpaid and e2e empty. Otherwise the charge is paid with
        // that amount, which may differ from the 12,34 charged; "0.01" gives a payment of a
        // different value.
        if (!valor.empty()) {
            e2e = FSim->Pagar(s.TxID, "", valor)["pix"][0]["endToEndId"].get<std::string>();
        }
        TkoTransacao t;
        t.PK = "pk-" + s.TxID;
        t.CodMeio = "m";
        t.DataHora = Agora();
        t.Valor = TkoMoeda::DeCentavos(1234);
        t.Comentario = "Cobrança " + s.TxID.substr(0, 6);
        t.TxID = s.TxID;
        t.DataExpiracao = Agora().IncMinutos(30);
        t.Status = status;
        // E2E is stored only when comE2E is set. A row can therefore be stored as received without
        // its payment id, leaving the consult or the reconciliation to fill it in.
        t.E2E = comE2E ? e2e : std::string();
        TkoSQLite().GravarTransacao(t);
        return {t.PK, e2e};
    }

    teste::TPastaTemporaria FPasta;
    teste::TRelogioFalso FRelogio{AgoraReal()};
    teste::TPKITeste FPKI{FPasta.Caminho()};
    std::unique_ptr<TSimuladorPSP> FSim;
    TkoMeios FMeios;
    // Every monitor wait is set to the same small value 20, so the monitor makes many passes
    // within Aguardar's limit.
    TkoTemposMonitor FTempos{.Rodada = 20, .AposErro = 20, .SemPendentes = 20, .EmEspera = 20, .Prioritaria = 20};
};

TEST_F(TConciliacaoPSPTeste, AConsultRecordsTheAmountPaidAndReturnsOfEveryNature)
{
    const struct
    {
        const char* Nome;
        std::string Pago, Natureza, Devolvido;
        const char* Grade;
        const char* Banner;
    } casos[] = {
        {"MED por fraude", "12.34", "MED_FRAUDE", "12.34", "Devolvido (MED)", "Devolvido (MED): R$ 12,34"},
        {"MED operacional em parte", "12.34", "MED_OPERACIONAL", "2.34", "Devolvido (MED)", "Devolvido (MED): R$ 2,34"},
        {"natureza desconhecida", "12.34", "ESTORNO_NOVO", "5.00", "Devolvido (ESTORNO_NOVO)",
         "Devolvido (ESTORNO_NOVO): R$ 5,00"},
        {"pago com outro valor", "0.01", "", "", "Pago com valor diferente",
         "Pago com valor diferente: cobrado R$ 12,34, pago R$ 0,01"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        // Each case makes a fresh charge, so the returns and payments of one case never touch the
        // next.
        const auto [pk, e2e] = Cobranca(kStatusPendente, c.Pago);
        if (!c.Natureza.empty()) {
            FSim->DevolverPeloBanco(e2e, c.Devolvido, c.Natureza);
        }
        {
            // The block ends the monitor as soon as it has handled one charge. Only then is the
            // row read.
            TkoConsultaCobranca monitor(false, FabricaPixDin(), FTempos);
            ASSERT_TRUE(Aguardar([&] { return monitor.Qtde() >= 1; }));
        }
        const TkoTransacao t = Ler(pk);
        EXPECT_EQ(t.Status, kStatusRecebido);
        EXPECT_EQ(t.E2E, e2e);
        const auto filtro = FiltroDevolucoesDaTransacao(pk);
        const auto devolucoes = TkoSQLite().CarregarDevolucoes(filtro.Texto, filtro.Parametros);
        // Exactly one return row is stored when a nature was given, and none when the case only
        // pays a different amount.
        ASSERT_EQ(devolucoes.size(), c.Natureza.empty() ? 0u : 1u);
        if (!c.Natureza.empty()) {
            EXPECT_EQ(devolucoes[0].Natureza, c.Natureza);
            EXPECT_EQ(devolucoes[0].Status, kDevolucaoDevolvida);
        }
        // Two examples: a partial operational MED of 2,34 shows as "Devolvido (MED): R$ 2,34", and
        // an unknown nature keeps its raw name in the text.
        EXPECT_EQ(TextosDoRecebido(t), std::make_pair(std::string(c.Grade), std::string(c.Banner)));
        // The receipt printed afterwards says it too.
        TkoSQLite banco;
        const TkoDadosComprovante recibo = CarregarDadosComprovante(banco, pk);
        EXPECT_EQ(recibo.Devolucoes, c.Banner);
        EXPECT_NE(TextoComprovanteBobina(recibo).find(c.Banner), std::string::npos) << TextoComprovanteBobina(recibo);
    }
}

TEST_F(TConciliacaoPSPTeste, TheListingOfEveryPageIsMatchedRecordedAndTotalled)
{
    const auto [pendente, e2ePendente] = Cobranca(kStatusPendente);
    const auto [expirada, e2eExpirada] = Cobranca(kStatusExpirado);
    const auto [recebida, e2eRecebida] = Cobranca(kStatusRecebido, "12.34", true);
    const auto [diferente, e2eDiferente] = Cobranca(kStatusRecebido, "0.01", true);
    // This charge is stored as received but never paid at the bank, so the listing cannot contain
    // it; it must come out as scSoNoTecoro.
    const auto [soNoTecoro, semE2E] = Cobranca(kStatusRecebido, "");
    FSim->DevolverPeloBanco(e2eRecebida, "12.34", "MED_FRAUDE");
    // More than a page of payments to the key without any charge of Tecoro.
    for (int i = 0; i < 100; ++i) {
        FSim->PagarChave("1.00");
    }
    FSim->PagarChave("1.00", "REFESTATICA1");
    const TDataHora hoje = AgoraReal();
    std::vector<std::string> log;
    auto registrar = [&log](const std::string& l) { log.push_back(l); };

    // A listing cut short by the bank says so and records nothing: half a listing would show paid charges missing.
    TRespostaForcada falha;
    // Only the next /pix request fails with 503. The first reconciliation must report one
    // "Sicredi: " failure, return no items and leave the pending charge pending.
    falha.Status = 503;
    falha.Caminho = "/pix";
    FSim->ResponderProxima(falha);
    const auto semBanco = ConciliarComBanco(hoje, hoje, "", FonteListagemPix(false), registrar);
    ASSERT_EQ(semBanco.Falhas.size(), 1u);
    EXPECT_EQ(semBanco.Falhas[0].rfind("Sicredi: ", 0), 0u) << semBanco.Falhas[0];
    EXPECT_TRUE(semBanco.Itens.empty());
    EXPECT_EQ(Ler(pendente).Status, kStatusPendente);

    // The requests are cleared so the page check below sees only the second, successful run.
    FSim->LimparRequisicoes();
    const auto r = ConciliarComBanco(hoje, hoje, "", FonteListagemPix(false), registrar);
    EXPECT_TRUE(r.Falhas.empty());
    // Two charges are registered, pendente and expirada: the bank received them while the store
    // did not hold them as received.
    EXPECT_EQ(r.Registradas, 2);
    std::map<std::string, const TkoItemConciliacao*> porPK;
    int semCobranca = 0;
    for (const auto& item : r.Itens) {
        porPK[item.PK] = &item;
        semCobranca += item.Situacao == TkoSituacaoConciliacao::scSemCobranca ? 1 : 0;
    }
    // 101 = the 100 plain key payments plus the one with reference REFESTATICA1.
    EXPECT_EQ(semCobranca, 101);
    EXPECT_EQ(porPK.at(pendente)->Situacao, TkoSituacaoConciliacao::scRecuperado);
    EXPECT_EQ(porPK.at(expirada)->Situacao, TkoSituacaoConciliacao::scRecuperado);
    EXPECT_EQ(porPK.at(recebida)->Situacao, TkoSituacaoConciliacao::scConfirmado);
    // The net is zero because the 12,34 received was returned in full as MED_FRAUDE.
    EXPECT_EQ(porPK.at(recebida)->Liquido(), TkoMoeda());
    EXPECT_TRUE(porPK.at(diferente)->ValorDiferente);
    EXPECT_FALSE(porPK.at(recebida)->ValorDiferente);
    EXPECT_EQ(porPK.at(soNoTecoro)->Situacao, TkoSituacaoConciliacao::scSoNoTecoro);

    // The charges the bank received are recorded as received, with the payment's end-to-end id and a log line.
    for (const auto& [pk, e2e] : {std::pair{pendente, e2ePendente}, std::pair{expirada, e2eExpirada}}) {
        const TkoTransacao t = Ler(pk);
        EXPECT_EQ(t.Status, kStatusRecebido);
        EXPECT_EQ(t.E2E, e2e);
    }
    // One log line is written per registered charge, and the expired one says what status it had
    // before.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("Conciliação com o banco"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("estava Expirado, registrado como recebido (" + e2eExpirada + ")"), std::string::npos)
        << log[1];
    EXPECT_EQ(TextosDoRecebido(Ler(recebida)).first, "Devolvido (MED)");
    EXPECT_EQ(TextosDoRecebido(Ler(diferente)).first, "Pago com valor diferente");

    // Every page was asked for.
    std::vector<std::string> paginas;
    for (const auto& q : FSim->Requisicoes()) {
        if (q.Metodo == "GET" && q.Caminho.ends_with("/pix")) {
            const auto p = q.Consulta.find("paginacao.paginaAtual=");
            // 22 is the length of "paginacao.paginaAtual=". A single character is kept, which is
            // enough for the pages 0 and 1 expected here.
            paginas.push_back(q.Consulta.substr(p + 22, 1));
        }
    }
    EXPECT_EQ(paginas, (std::vector<std::string>{"0", "1"}));

    // Per-day and overall totals are what stays with the merchant: received less returns.
    const auto linhas = MontarLinhasConciliacao(r.Itens, {{"m", "Sicredi"}});
    const std::string csv = TextoConciliacaoCSV(linhas);
    const std::string dia = hoje.Formatar("dd/mm/yyyy");
    // Today's subtotal is 24,69 = 12,34 (pendente) + 12,34 (expirada) + 0,00 (recebida, fully
    // returned) + 0,01 (diferente). Adding the 101,00 without a charge gives the total of 125,69.
    EXPECT_NE(csv.find("Subtotal " + dia + ";;;;;;;;;;;24,69;\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Subtotal Sem cobrança no Tecoro — " + dia + ";;;;;;;;;;;101,00;\r\n"), std::string::npos);
    EXPECT_NE(csv.find("Total;;;;;;;;;;;125,69;\r\n"), std::string::npos);
    // The MED row reads charged 12,34, received 12,34, returned -12,34, net 0,00.
    EXPECT_NE(csv.find(";12,34;12,34;-12,34;MED;0,00;Devolvido (MED)\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(";12,34;0,01;;;0,01;Valor diferente\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(";Ref. REFESTATICA1;Sem cobrança no Tecoro;REFESTATICA1;"), std::string::npos) << csv;
    const std::string bobina = TextoConciliacaoBobina(linhas, hoje, hoje, {}, hoje);
    EXPECT_NE(bobina.find("</ad>Total: R$ 125,69  "), std::string::npos) << bobina;
}

// A loopback port where nobody listens (yet).
int PortaFechada()
{
    // Binding to port 0 lets the system pick a free loopback port, which getsockname reads back.
    // The socket is closed without listening, so connections to that port are refused until the
    // test starts the service there.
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

class TContingenciaDemoTeste : public testing::Test
{
protected:
    // The demo configuration names FPorta before any service runs. Members are initialized before
    // the constructor body, so FPorta already holds the port.
    TContingenciaDemoTeste()
    {
        teste::ConfigurarDemo(FPasta.Caminho().string(), "http://127.0.0.1:" + std::to_string(FPorta));
        auto meios = TkoClients::CriaCliMeioPgto();
        meios->Append();
        meios->FieldByName("cod").SetAsString("demo");
        meios->FieldByName("descricao").SetAsString("Demonstração");
        meios->FieldByName("convenio").SetAsString("BB");
        meios->FieldByName("bb_chavepix").SetAsString("demonstracao@tecoro.com.br");
        meios->FieldByName("timeout").SetAsInteger(10);
        meios->Post();
        TkoSQLite().GravarMeioPgto(*meios);
        TkoSQLite().CarregarMeioPgto(FMeios, false);
    }
    // The options reuse FPorta, so the service comes up at the same address the configuration
    // already names.
    demo::TOpcoesServico Opcoes() const
    {
        demo::TOpcoesServico o;
        o.Porta = FPorta;
        o.Dados = FPasta.Arquivo("servico.sqlite");
        return o;
    }

    teste::TPastaTemporaria FPasta;
    int FPorta = PortaFechada();
    TkoMeios FMeios;
    TkoTemposMonitor FTempos{.Rodada = 20, .AposErro = 20, .SemPendentes = 20, .EmEspera = 20, .Prioritaria = 20};
};

TEST_F(TContingenciaDemoTeste, AContingencyChargeMadeWithTheServiceDownIsRecordedOnceItIsBack)
{
    TkoMeioPgto* meio = FMeios.GetCod("demo");
    auto canal = CanalDemonstracao(meio);
    TkoTransacao tentativa;
    tentativa.PK = "tentativa";
    tentativa.CodMeio = "demo";
    tentativa.DataHora = Agora();
    tentativa.Valor = TkoMoeda::DeCentavos(2590);
    tentativa.Comentario = "Pão de queijo";
    // With nobody listening the creation cannot tell whether the charge exists, so it answers
    // dsIncerta with a refused connection. SemContatoComOBanco accepts that failure as grounds for
    // a contingency charge.
    ASSERT_EQ(CriarTransacao(*canal, tentativa), TkoDesfecho::dsIncerta);
    EXPECT_EQ(canal->Falha, TFalhaTransporte::ftConexaoRecusada);
    ASSERT_TRUE(SemContatoComOBanco(canal->Falha));
    MarcarFalha(tentativa); // as the window does once the operator takes the contingency QR

    TkoTransacao c;
    c.PK = "contingencia";
    c.CodMeio = "demo";
    c.DataHora = Agora();
    c.Valor = TkoMoeda::DeCentavos(2590);
    c.Comentario = "Pão de queijo";
    CriarContingencia(*meio, "Padaria", "Recife", c);
    EXPECT_EQ(Ler("contingencia").Status, kStatusContingencia);
    // In the BR Code the amount 2590 cents appears as tag 54 with length 05 and value 25.90. A
    // field tagged 05 of length 25 carries the 25-character TxID.
    EXPECT_EQ(c.TxID.size(), 25u);
    EXPECT_NE(c.CopiaECola.find("540525.90"), std::string::npos) << c.CopiaECola;
    EXPECT_NE(c.CopiaECola.find("0525" + c.TxID), std::string::npos) << c.CopiaECola;

    // While the service is down the charge waits, whatever its expiry says.
    {
        // This first monitor runs while the port is still closed. The test waits only for its
        // waiting line in LogTecoroThread.txt, and the status must stay contingency afterwards.
        TkoConsultaCobranca monitor(true, {}, FTempos);
        ASSERT_TRUE(Aguardar([&] {
            return FPasta.Ler("LogTecoroThread.txt").find("Contingência — aguardando o banco") != std::string::npos;
        }));
    }
    EXPECT_EQ(Ler("contingencia").Status, kStatusContingencia);

    // The service is started only now, on the port the configuration already names.
    teste::TServicoDemoTeste servico(Opcoes());
    httplib::Client pagina("127.0.0.1", servico.Porta());
    const auto pago =
        pagina.Post("/v1/demonstracao/estatico", nlohmann::json{{"brcode", c.CopiaECola}}.dump(), "application/json");
    ASSERT_TRUE(pago);
    ASSERT_EQ(pago->status, 201) << pago->body;
    // Posting the same BR code a second time answers 409, so the static charge cannot be paid
    // twice.
    const auto outraVez =
        pagina.Post("/v1/demonstracao/estatico", nlohmann::json{{"brcode", c.CopiaECola}}.dump(), "application/json");
    ASSERT_TRUE(outraVez);
    EXPECT_EQ(outraVez->status, 409);
    {
        TkoConsultaCobranca monitor(true, {}, FTempos);
        ASSERT_TRUE(Aguardar([&] { return monitor.Qtde() >= 1; }));
    }
    // After the second monitor's pass the row is received, and its E2E is the endToEndId the
    // service answered for the payment.
    const TkoTransacao t = Ler("contingencia");
    EXPECT_EQ(t.Status, kStatusRecebido);
    EXPECT_EQ(t.E2E, nlohmann::json::parse(pago->body)["endToEndId"].get<std::string>());
    // An exact payment with no returns has no situation text.
    EXPECT_EQ(TextosDoRecebido(t).first, "");

    // The demonstration service lists it too: the reconciliation finds it confirmed.
    const auto r = ConciliarComBanco(Agora(), Agora(), "", FonteListagemPix(true), [](const std::string&) {});
    // r.Falhas[0] is evaluated only when the assertion fails, and then Falhas is not empty.
    ASSERT_TRUE(r.Falhas.empty()) << r.Falhas[0];
    ASSERT_EQ(r.Itens.size(), 1u);
    // The contingency payment appears in the service's listing matched to the stored row, as the
    // single confirmed item.
    EXPECT_EQ(r.Itens[0].Situacao, TkoSituacaoConciliacao::scConfirmado);
    EXPECT_EQ(r.Itens[0].PK, "contingencia");
}

} // namespace
} // namespace tecoro
