// The demonstration service exposed to the shop's network: oversized bodies are refused before they are read,
// repeated wrong logins are slowed down per address, and its page never takes the payment of a charge the
// cashier cancelled or let expire.
#include "TServicoDemoTeste.h"
#include "TServicoDemonstracao.h"

#include "app/TkoTecoroCobrancaDemo.h"
#include "support/TkoTesteAmbiente.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace tecoro {
namespace {

using teste::ConfigurarDemo;
using teste::TServicoDemoTeste;
using Relogio = std::chrono::system_clock;

// A wall clock the test moves by hand.
class TRelogioServico
{
public:
    Relogio::time_point Agora() const
    {
        std::lock_guard l(FMutex);
        return FAgora;
    }
    void Avancar(std::chrono::seconds s)
    {
        std::lock_guard l(FMutex);
        FAgora += s;
    }

private:
    mutable std::mutex FMutex;
    Relogio::time_point FAgora = Relogio::now();
};

class TProtecaoTeste : public testing::Test
{
protected:
    demo::TOpcoesServico Opcoes()
    {
        demo::TOpcoesServico o;
        o.Porta = 0;
        o.Dados = FPasta.Arquivo("servico.sqlite");
        o.Relogio = [this] { return FRelogio.Agora(); };
        return o;
    }
    teste::TPastaTemporaria FPasta;
    TRelogioServico FRelogio;
};

// Sends the bytes from the given loopback source address and answers what the server said within 10 s
// (empty when it said nothing).
std::string Trocar(int porta, const std::string& bytes, const char* origem = "127.0.0.1")
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in de{};
    de.sin_family = AF_INET;
    inet_pton(AF_INET, origem, &de.sin_addr);
    bind(s, reinterpret_cast<sockaddr*>(&de), sizeof de);
    sockaddr_in para{};
    para.sin_family = AF_INET;
    para.sin_port = htons(static_cast<uint16_t>(porta));
    inet_pton(AF_INET, "127.0.0.1", &para.sin_addr);
    std::string resposta;
    if (connect(s, reinterpret_cast<sockaddr*>(&para), sizeof para) != 0) {
        close(s);
        return resposta;
    }
    // A server that refuses early may close before taking every byte: what it said is still readable.
    for (size_t enviado = 0; enviado < bytes.size();) {
        const ssize_t n = send(s, bytes.data() + enviado, bytes.size() - enviado, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        enviado += static_cast<size_t>(n);
    }
    // Until the headers and the body they announce are in, the peer closes, or 10 s pass.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto completa = [&resposta] {
        const auto fim = resposta.find("\r\n\r\n");
        if (fim == std::string::npos) {
            return false;
        }
        const auto cl = resposta.find("Content-Length: ");
        const size_t corpo = cl == std::string::npos || cl > fim ? 0 : std::stoul(resposta.substr(cl + 16));
        return resposta.size() >= fim + 4 + corpo;
    };
    while (!completa() && std::chrono::steady_clock::now() < limite) {
        pollfd p{s, POLLIN, 0};
        if (poll(&p, 1, 100) == 1) {
            char buf[4096];
            const ssize_t n = recv(s, buf, sizeof buf, 0);
            if (n <= 0) {
                break;
            }
            resposta.append(buf, static_cast<size_t>(n));
        }
    }
    close(s);
    return resposta;
}

std::string Login(const std::string& senha, const std::string& email = "demonstracao%40tecoro.example")
{
    return "email=" + email + "&senha=" + senha + "&chave=" + demo::kChaveDemonstracao;
}

std::string PostarLogin(int porta, const std::string& senha, const char* origem = "127.0.0.1",
                        const std::string& email = "demonstracao%40tecoro.example")
{
    const std::string corpo = Login(senha, email);
    return Trocar(porta,
                  "POST /v1/autenticar HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                      std::to_string(corpo.size()) + "\r\n\r\n" + corpo,
                  origem);
}

int StatusDe(const std::string& resposta)
{
    return resposta.size() > 12 && resposta.starts_with("HTTP/1.1 ") ? std::stoi(resposta.substr(9, 3)) : -1;
}

TEST_F(TProtecaoTeste, CorpoGrandeERecusadoAntesDeSerLido)
{
    TServicoDemoTeste servico(Opcoes());
    const std::string grande =
        "HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 52428800\r\n\r\n";
    // Only the headers go out: a server that waited for the 50 MB body would never answer.
    for (const char* caminho : {"/v1/autenticar", "/v1/demonstracao", "/v1/demonstracao/pagamento"}) {
        SCOPED_TRACE(caminho);
        const std::string r = Trocar(servico.Porta(), std::string("POST ") + caminho + " " + grande);
        EXPECT_EQ(StatusDe(r), 413) << r;
    }
    // A chunked body declares no length: refused before it is read.
    std::string pedaco(70 * 1024, 'a');
    char tamanho[16];
    std::snprintf(tamanho, sizeof tamanho, "%zx", pedaco.size());
    const std::string chunked = "POST /v1/demonstracao HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                std::string(tamanho) + "\r\n" + pedaco + "\r\n0\r\n\r\n";
    EXPECT_EQ(StatusDe(Trocar(servico.Porta(), chunked)), 411);

    // Up to the limit a body is read and judged on its content (here: no token).
    httplib::Client cli("127.0.0.1", servico.Porta());
    const struct
    {
        size_t Tamanho;
        int Status;
    } limites[] = {{demo::kLimiteCorpo, 401}, {demo::kLimiteCorpo + 1, 413}};
    for (const auto& l : limites) {
        auto r = cli.Post("/v1/demonstracao", std::string(l.Tamanho, ' '), "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, l.Status) << l.Tamanho;
    }
}

// Sends the head, then offers up to 50 MB of body, as a client that ignores the answer does. Answers what the
// server said, how much of the body it took before it closed, and whether it closed within 10 s.
struct TEnvioGrande
{
    std::string Resposta;
    size_t Aceitos = 0;
    bool Fechou = false;
};

TEnvioGrande EnviarCorpoGrande(int porta, const std::string& cabeca)
{
    TEnvioGrande r;
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in para{};
    para.sin_family = AF_INET;
    para.sin_port = htons(static_cast<uint16_t>(porta));
    inet_pton(AF_INET, "127.0.0.1", &para.sin_addr);
    if (connect(s, reinterpret_cast<sockaddr*>(&para), sizeof para) != 0) {
        close(s);
        return r;
    }
    timeval espera{10, 0};
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &espera, sizeof espera);
    send(s, cabeca.data(), cabeca.size(), MSG_NOSIGNAL);
    const std::string pedaco(64 * 1024, 'x');
    while (r.Aceitos < 50u * 1024 * 1024) {
        const ssize_t n = send(s, pedaco.data(), pedaco.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        r.Aceitos += static_cast<size_t>(n);
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limite) {
        pollfd p{s, POLLIN, 0};
        if (poll(&p, 1, 100) == 1) {
            char buf[4096];
            const ssize_t n = recv(s, buf, sizeof buf, 0);
            if (n <= 0) {
                r.Fechou = true;
                break;
            }
            r.Resposta.append(buf, static_cast<size_t>(n));
        }
    }
    close(s);
    return r;
}

TEST_F(TProtecaoTeste, CorpoRecusadoEncerraAConexaoSemLerORestante)
{
    TServicoDemoTeste servico(Opcoes());
    const struct
    {
        const char* Cabeca;
        int Status;
    } casos[] = {
        {"POST /v1/demonstracao HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
         "Content-Length: 52428800\r\n\r\n",
         413},
        {"POST /v1/autenticar HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3200000\r\n", 411},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Status);
        const TEnvioGrande r = EnviarCorpoGrande(servico.Porta(), c.Cabeca);
        EXPECT_EQ(StatusDe(r.Resposta), c.Status) << r.Resposta;
        EXPECT_NE(r.Resposta.find("Connection: close\r\n"), std::string::npos) << r.Resposta;
        EXPECT_TRUE(r.Fechou);
        // What the two sockets' buffers hold at most; the rest was never read.
        EXPECT_LT(r.Aceitos, 20u * 1024 * 1024);
    }
    // The service goes on serving others.
    EXPECT_EQ(StatusDe(PostarLogin(servico.Porta(), "errada")), 401);
}

TEST_F(TProtecaoTeste, LoginCertoPassaEnquantoOutroUsuarioDoMesmoEnderecoEspera)
{
    TServicoDemoTeste servico(Opcoes());
    const int porta = servico.Porta();
    const std::string certa = "Qm7Tr%23Lx2Wp%24Zk9Vb4Nd8Hc6%21";
    const std::string outro = "caixa2%40loja.example";
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(StatusDe(PostarLogin(porta, "errada", "127.0.0.1", outro)), 401) << i;
    }
    EXPECT_EQ(StatusDe(PostarLogin(porta, "errada", "127.0.0.1", outro)), 429);
    // The shop's other counter, behind the same address, logs in.
    EXPECT_EQ(StatusDe(PostarLogin(porta, certa)), 200);
    // Guessing its password stays as slow as before.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(StatusDe(PostarLogin(porta, "errada")), 401) << i;
    }
    EXPECT_EQ(StatusDe(PostarLogin(porta, certa)), 429);
    EXPECT_EQ(StatusDe(PostarLogin(porta, "errada", "127.0.0.1", outro)), 429);
}

TEST_F(TProtecaoTeste, LoginsErradosRepetidosEsperamCadaVezMais)
{
    TServicoDemoTeste servico(Opcoes());
    const int porta = servico.Porta();
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(StatusDe(PostarLogin(porta, "errada")), 401) << i;
    }
    // Waiting: not even the right password is checked.
    for (const std::string& senha : {std::string("errada"), std::string("Qm7Tr%23Lx2Wp%24Zk9Vb4Nd8Hc6%21")}) {
        const std::string r = PostarLogin(porta, senha);
        EXPECT_EQ(StatusDe(r), 429) << r;
        EXPECT_NE(r.find("Retry-After: 1\r\n"), std::string::npos) << r;
        EXPECT_NE(r.find("Muitas tentativas de acesso com dados errados. Tente novamente em 1 segundo."),
                  std::string::npos)
            << r;
    }
    // Another address is not held up.
    EXPECT_EQ(StatusDe(PostarLogin(porta, "errada", "127.0.0.2")), 401);

    // Each further failure doubles the wait.
    FRelogio.Avancar(std::chrono::seconds(1));
    EXPECT_EQ(StatusDe(PostarLogin(porta, "errada")), 401);
    EXPECT_NE(PostarLogin(porta, "errada").find("Retry-After: 2\r\n"), std::string::npos);
    FRelogio.Avancar(std::chrono::seconds(2));
    EXPECT_EQ(StatusDe(PostarLogin(porta, "errada")), 401);
    EXPECT_NE(PostarLogin(porta, "errada").find("Retry-After: 4\r\n"), std::string::npos);

    // Once the wait is over the right login works and clears the record.
    FRelogio.Avancar(std::chrono::seconds(4));
    EXPECT_EQ(StatusDe(PostarLogin(porta, "Qm7Tr%23Lx2Wp%24Zk9Vb4Nd8Hc6%21")), 200);
    EXPECT_EQ(StatusDe(PostarLogin(porta, "errada")), 401);
    EXPECT_EQ(StatusDe(PostarLogin(porta, "errada")), 401);
}

// What a customer's phone does on the page: the status and the text shown.
std::pair<int, std::string> PagarNaPagina(int porta, const std::string& txid)
{
    httplib::Client cli("127.0.0.1", porta);
    auto r = cli.Post("/v1/demonstracao/pagamento", nlohmann::json{{"txid", txid}}.dump(), "application/json");
    return r ? std::pair{r->status, r->body} : std::pair{-1, std::string()};
}

nlohmann::json SituacaoNaPagina(int porta, const std::string& txid)
{
    httplib::Client cli("127.0.0.1", porta);
    auto r = cli.Get("/v1/demonstracao/situacao?txid=" + txid);
    return r && r->status == 200 ? nlohmann::json::parse(r->body) : nlohmann::json();
}

TEST_F(TProtecaoTeste, PaginaRecusaPagarCobrancaCanceladaOuExpirada)
{
    TServicoDemoTeste servico(Opcoes());
    const int porta = servico.Porta();
    ConfigurarDemo(FPasta.Caminho().string(), servico.Url());
    auto cobranca = [](const std::string& txid, int expiracao) {
        TkoTecoroCobrancaDemo c;
        c.TxID = txid;
        c.Valor = TkoMoeda::DeCentavos(2590);
        c.Expiracao = expiracao;
        EXPECT_TRUE(c.CriarCobranca()) << c.Erro;
        return c;
    };
    const std::string cancelada = "Esta cobrança foi cancelada pelo caixa. Nenhum pagamento foi registrado.";
    const std::string expirada =
        "Esta cobrança expirou. Nenhum pagamento foi registrado; peça uma nova cobrança ao caixa.";

    auto c1 = cobranca("cancelada-1", 600);
    EXPECT_TRUE(c1.Cancelar()) << c1.Erro;
    EXPECT_EQ(SituacaoNaPagina(porta, c1.TxID)["mensagem"], cancelada);
    EXPECT_EQ(PagarNaPagina(porta, c1.TxID), std::pair(410, cancelada));
    EXPECT_FALSE(c1.Pagou());

    auto c2 = cobranca("expira-1", 60);
    auto semPrazo = cobranca("sem-prazo-1", 0);
    FRelogio.Avancar(std::chrono::seconds(59));
    EXPECT_EQ(SituacaoNaPagina(porta, c2.TxID)["situacao"], "pendente");
    FRelogio.Avancar(std::chrono::seconds(1));
    EXPECT_EQ(SituacaoNaPagina(porta, c2.TxID)["mensagem"], expirada);
    EXPECT_EQ(PagarNaPagina(porta, c2.TxID), std::pair(410, expirada));
    EXPECT_FALSE(c2.Pagou());
    EXPECT_EQ(PagarNaPagina(porta, semPrazo.TxID).first, 200);

    // Paid first: the cancellation is refused and the payment stands.
    auto c3 = cobranca("paga-1", 600);
    EXPECT_EQ(PagarNaPagina(porta, c3.TxID).first, 200);
    EXPECT_FALSE(c3.Cancelar());
    EXPECT_EQ(c3.Erro, "Cobrança já paga; não pode ser cancelada.");
    EXPECT_TRUE(c3.Pagou());

    // The page's script shows the refusal instead of the confirmation.
    httplib::Client cli("127.0.0.1", porta);
    auto pagina = cli.Get("/demonstracao/");
    ASSERT_TRUE(pagina);
    EXPECT_NE(pagina->body.find("r.status === 410"), std::string::npos);
    EXPECT_NE(pagina->body.find("j.mensagem"), std::string::npos);
}

} // namespace
} // namespace tecoro
