/*
 * Checks THttpCliente against a raw loopback peer that records each request's bytes and replies
 * with whatever text it is given. The tests cover the request line, headers, body and Basic
 * authorization as sent, and how a response's status, reason, headers and body are read back. They
 * also check that every way of getting no answer yields false with status 500. The rest cover
 * interrupting a thread's transfer, what Limpar clears, and the pause EsperaPedida derives from
 * Retry-After.
 */
#include "pix/THttpCliente.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tecoro {
namespace {

// A loopback peer that records each request's raw bytes and answers with a canned text.
// An empty answer closes the connection without a word; Calar makes it hold the connection silent.
class TServidorBruto
{
public:
    // Binds port 0 on loopback, since the sockaddr_in is zero-filled, so the OS picks a free port
    // that getsockname then reports. The accept loop starts on its own thread.
    TServidorBruto()
    {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(FSocket, 8);
        socklen_t n = sizeof a;
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &n);
        FPorta = ntohs(a.sin_port);
        FThread = std::thread([this] { Atender(); });
    }
    // FParar is set under the lock and the condition variable is woken, which releases a
    // connection held by Calar. The thread is joined before the listening socket is closed.
    ~TServidorBruto()
    {
        {
            std::lock_guard l(FMutex);
            FParar = true;
        }
        FCv.notify_all();
        FThread.join();
        close(FSocket);
    }
    std::string Url(const std::string& caminho = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(FPorta) + caminho;
    }
    int Porta() const { return FPorta; }
    // An empty text makes the peer close each connection without writing anything.
    void Responder(std::string resposta)
    {
        std::lock_guard l(FMutex);
        FResposta = std::move(resposta);
    }
    void Calar()
    {
        std::lock_guard l(FMutex);
        FCalado = true;
    }
    std::vector<std::string> Recebidos() const
    {
        std::lock_guard l(FMutex);
        return FRecebidos;
    }

private:
    // Serves one connection at a time. poll wakes every 50 ms, so a stop request is seen even with
    // no client. Each request is recorded before answering, so Recebidos shows it even when the
    // peer stays silent.
    void Atender()
    {
        for (;;) {
            pollfd p{FSocket, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) {
                std::lock_guard l(FMutex);
                if (FParar) {
                    return;
                }
                continue;
            }
            const int s = accept(FSocket, nullptr, nullptr);
            const std::string pedido = LerPedido(s);
            std::unique_lock l(FMutex);
            FRecebidos.push_back(pedido);
            if (FCalado) {
                // The wait releases the mutex, so Recebidos and the destructor can still take it
                // while the connection is held open until stop.
                FCv.wait(l, [this] { return FParar; });
            }
            else if (!FResposta.empty()) {
                [[maybe_unused]] auto n = write(s, FResposta.data(), FResposta.size());
            }
            close(s);
        }
    }
    // Reads until the whole request has arrived or the client closes. Once the blank line ending
    // the headers is found, the expected size is that offset + 4 + Content-Length. For example,
    // headers ending at 100 with "Content-Length: 7" stop at 111 bytes; without the header the
    // request ends at the blank line.
    static std::string LerPedido(int s)
    {
        std::string dados;
        char buf[4096];
        size_t esperado = std::string::npos;
        while (dados.size() < esperado) {
            const ssize_t n = read(s, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            dados.append(buf, static_cast<size_t>(n));
            const auto fim = dados.find("\r\n\r\n");
            if (esperado == std::string::npos && fim != std::string::npos) {
                size_t corpo = 0;
                const auto cl = dados.find("Content-Length: ");
                // Only a Content-Length before the blank line counts, so the same text inside a
                // body is ignored. The match is case-sensitive, and stoul stops at the CR after
                // the digits.
                if (cl != std::string::npos && cl < fim) {
                    corpo = std::stoul(dados.substr(cl + 16));
                }
                esperado = fim + 4 + corpo;
            }
        }
        return dados;
    }

    int FSocket = -1;
    int FPorta = 0;
    std::thread FThread;
    mutable std::mutex FMutex;
    std::condition_variable FCv;
    bool FParar = false, FCalado = false;
    // The default answer is HTTP/1.0 200 with an empty body.
    std::string FResposta = "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n";
    std::vector<std::string> FRecebidos;
};

bool Contem(const std::string& texto, const std::string& parte)
{
    return texto.find(parte) != std::string::npos;
}

struct TCasoPedido
{
    const char* Nome;
    const char* Metodo;
    std::string Corpo;
    std::string Versao;
    std::string Usuario, Senha;
    std::string LinhaDePedido;
    std::string Autorizacao; // expected Authorization line, or empty when none may be sent
};

class THttpClientePedido : public testing::TestWithParam<TCasoPedido>
{
};

TEST_P(THttpClientePedido, SendsMethodHeadersAndBodyAsGiven)
{
    const auto& caso = GetParam();
    TServidorBruto servidor;
    THttpCliente http;
    // One custom header has no space after the colon and one has a space; both must arrive exactly
    // as given.
    http.Cabecalhos = {"X-Sem-Espaco:valor", "X-Com-Espaco: outro valor"};
    http.Corpo = caso.Corpo;
    http.TipoConteudo = "application/json";
    http.UsuarioBasico = caso.Usuario;
    http.SenhaBasica = caso.Senha;
    // With no version set, the request line shows HTTP/1.0, as the cases expect.
    if (!caso.Versao.empty()) {
        http.VersaoProtocolo = caso.Versao;
    }
    ASSERT_TRUE(http.Executar(caso.Metodo, servidor.Url("/cob/abc")));
    ASSERT_EQ(servidor.Recebidos().size(), 1u);
    const std::string pedido = servidor.Recebidos()[0];

    EXPECT_EQ(pedido.substr(0, pedido.find("\r\n")), caso.LinhaDePedido);
    EXPECT_TRUE(Contem(pedido, "\r\nX-Sem-Espaco:valor\r\n")) << pedido;
    EXPECT_TRUE(Contem(pedido, "\r\nX-Com-Espaco: outro valor\r\n")) << pedido;
    // Content-Type is sent exactly when there is a body.
    EXPECT_EQ(Contem(pedido, "Content-Type"), !caso.Corpo.empty()) << pedido;
    if (!caso.Corpo.empty()) {
        EXPECT_TRUE(Contem(pedido, "\r\nContent-Type: application/json\r\n")) << pedido;
    }
    EXPECT_FALSE(Contem(pedido, "Accept-Encoding")) << pedido;
    if (caso.Autorizacao.empty()) {
        EXPECT_FALSE(Contem(pedido, "Authorization")) << pedido;
    }
    else {
        EXPECT_TRUE(Contem(pedido, "\r\n" + caso.Autorizacao + "\r\n")) << pedido;
    }
    // The body must match byte for byte, including the binary case with an embedded NUL.
    EXPECT_EQ(pedido.substr(pedido.find("\r\n\r\n") + 4), caso.Corpo);
}

// sizeof minus one drops only the literal's terminating NUL. Building the string with an explicit
// length keeps the embedded NUL and the byte after it, which the const char* constructor alone
// would cut off.
const char kBinarioBruto[] = "{\"a\":\"\xe7\xe3o\"}\0\xff";
const std::string kBinario(kBinarioBruto, sizeof kBinarioBruto - 1);

// GetComCorpo shows that a GET still sends its body. The Basic cases fix the expected
// Authorization line for each user and password, including a non-ASCII byte and a colon in the
// password.
INSTANTIATE_TEST_SUITE_P(
    Pedidos, THttpClientePedido,
    testing::Values(TCasoPedido{"Get", "GET", "", "", "", "", "GET /cob/abc HTTP/1.0", ""},
                    TCasoPedido{"PostJson", "POST", "{\"x\":1}", "", "", "", "POST /cob/abc HTTP/1.0", ""},
                    TCasoPedido{"PostVazio", "POST", "", "1.1", "", "", "POST /cob/abc HTTP/1.1", ""},
                    TCasoPedido{"PutBinario", "PUT", kBinario, "", "", "", "PUT /cob/abc HTTP/1.0", ""},
                    TCasoPedido{"PatchHttp11", "PATCH", "{}", "1.1", "", "", "PATCH /cob/abc HTTP/1.1", ""},
                    TCasoPedido{"GetComCorpo", "GET", "{\"txid\":\"t\"}", "", "", "", "GET /cob/abc HTTP/1.0", ""},
                    TCasoPedido{"BasicComPreenchimento", "POST", "a=1", "", "ab", "c", "POST /cob/abc HTTP/1.0",
                                "Authorization: Basic YWI6Yw=="},
                    TCasoPedido{"BasicAcentuado", "GET", "", "", "us\xe9r", "s:e", "GET /cob/abc HTTP/1.0",
                                "Authorization: Basic dXPpcjpzOmU="}),
    [](const testing::TestParamInfo<TCasoPedido>& i) { return std::string(i.param.Nome); });

TEST(THttpCliente, ReturnsStatusReasonHeadersAndRawBytes)
{
    TServidorBruto servidor;
    const std::string gzip("\x1f\x8b\x08\x00\x01\x02", 6);
    // The interim 100 Continue is skipped and the final 422 is reported. Response headers come
    // back verbatim and in order, without the status line, and the double space in X-Outro is
    // kept.
    servidor.Responder("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 422 Unprocessable Entity\r\nContent-Encoding: gzip\r\n"
                       "X-Outro:  v\r\nContent-Length: 6\r\nConnection: close\r\n\r\n" +
                       gzip);
    THttpCliente http;
    http.VersaoProtocolo = "1.1";
    ASSERT_TRUE(http.Executar("POST", servidor.Url()));
    EXPECT_EQ(http.Status, 422);
    EXPECT_EQ(http.Razao, "Unprocessable Entity");
    EXPECT_EQ(http.Resposta, gzip); // the pipeline inflates answers itself
    EXPECT_EQ(http.CabecalhosResposta, (std::vector<std::string>{"Content-Encoding: gzip", "X-Outro:  v",
                                                                 "Content-Length: 6", "Connection: close"}));
}

TEST(THttpCliente, NoAnswerGives500WithEmptyReasonAndBody)
{
    TServidorBruto mudo;
    mudo.Responder("");
    TServidorBruto calado;
    calado.Calar();
    // A server built and destroyed in this block leaves a port with no listener, used for the
    // refused-connection case.
    int portaFechada;
    {
        TServidorBruto temporario;
        portaFechada = temporario.Porta();
    }
    const std::vector<std::pair<const char*, std::string>> casos = {
        {"fecha sem responder", mudo.Url()},
        {"tempo esgotado", calado.Url()},
        {"conexão recusada", "http://127.0.0.1:" + std::to_string(portaFechada) + "/"},
        {"nome inexistente", "http://nao-existe.invalid/"},
    };
    // Every kind of missing answer must give false, status 500, no reason or body, and a filled
    // ErroTransferencia. With TempoLimite at 500 ms, each must end within 5 seconds, the held-open
    // peer included.
    for (const auto& [nome, url] : casos) {
        THttpCliente http;
        http.TempoLimite = 500;
        http.Corpo = "x";
        const auto inicio = std::chrono::steady_clock::now();
        EXPECT_FALSE(http.Executar("POST", url)) << nome;
        EXPECT_EQ(http.Status, 500) << nome;
        EXPECT_TRUE(http.Razao.empty()) << nome;
        EXPECT_TRUE(http.Resposta.empty()) << nome;
        EXPECT_FALSE(http.ErroTransferencia.empty()) << nome;
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5)) << nome;
    }
}

TEST(THttpCliente, TransferOfAThreadAskedToEndIsAbandoned)
{
    TServidorBruto calado;
    calado.Calar();
    std::atomic<bool> interromper = false;
    bool transferiu = true;
    int status = 0;
    std::chrono::steady_clock::duration duracao{};
    std::thread t([&] {
        // The interrupt flag is registered from inside the worker thread and cleared before the
        // thread ends, so the setting is made per thread.
        THttpCliente::DefinirInterrupcao(&interromper);
        THttpCliente http;
        const auto inicio = std::chrono::steady_clock::now();
        transferiu = http.Executar("GET", calado.Url());
        duracao = std::chrono::steady_clock::now() - inicio;
        status = http.Status;
        THttpCliente::DefinirInterrupcao(nullptr);
    });
    // The flag is raised 200 ms in, while the silent peer holds the connection. The transfer must
    // then give up with status 500 well under 3 seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    interromper = true;
    t.join();
    EXPECT_FALSE(transferiu);
    EXPECT_EQ(status, 500);
    EXPECT_LT(duracao, std::chrono::seconds(3));
}

TEST(THttpCliente, ClearingDropsRequestButKeepsConnectionSettings)
{
    TServidorBruto proxy;
    THttpCliente http;
    // The proxy is another raw peer. The target host under .invalid never resolves, so a
    // successful call shows the request went through the proxy, which sees the absolute URL in its
    // request line.
    http.Proxy = {"127.0.0.1", std::to_string(proxy.Porta()), "usu", "pw"};
    http.VersaoProtocolo = "1.1";
    http.Cabecalhos = {"X-Velho: 1"};
    http.Corpo = "velho";
    http.TipoConteudo = "application/json";
    http.UsuarioBasico = "u";
    // Limpar drops headers, body and the Basic user and resets TipoConteudo to "text/html". As the
    // request below shows, the proxy, its credentials and the protocol version stay.
    http.Limpar();
    EXPECT_EQ(http.TipoConteudo, "text/html");
    http.Corpo = "novo";
    ASSERT_TRUE(http.Executar("PUT", "http://psp.invalid/x"));
    ASSERT_EQ(proxy.Recebidos().size(), 1u);
    const std::string pedido = proxy.Recebidos()[0];
    EXPECT_EQ(pedido.substr(0, pedido.find("\r\n")), "PUT http://psp.invalid/x HTTP/1.1");
    // Proxy credentials go in Proxy-Authorization, and the cleared Basic user leaves no
    // Authorization line.
    EXPECT_TRUE(Contem(pedido, "\r\nProxy-Authorization: Basic dXN1OnB3\r\n")) << pedido;
    EXPECT_TRUE(Contem(pedido, "\r\nContent-Type: text/html\r\n")) << pedido;
    EXPECT_FALSE(Contem(pedido, "X-Velho")) << pedido;
    EXPECT_FALSE(Contem(pedido, "\r\nAuthorization")) << pedido;
    EXPECT_EQ(pedido.substr(pedido.find("\r\n\r\n") + 4), "novo");
}

TEST(THttpClienteEspera, RetryAfterOfA429Or503)
{
    // An HTTP date one hour from now, as a server would write it.
    const std::time_t daquiAUmaHora = std::time(nullptr) + 3600;
    std::tm tm{};
    gmtime_r(&daquiAUmaHora, &tm);
    char data[64];
    std::strftime(data, sizeof data, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    // Retry-After is read as seconds or as an HTTP date, with the header name matched regardless
    // of case and spaces around the value ignored. Text that is neither gives 0. The date case
    // allows 3590 to 3600 because seconds pass between formatting the date and parsing it.
    const struct
    {
        int Status;
        std::string Cabecalho;
        int Minimo, Maximo;
    } casos[] = {
        {429, "Retry-After: 120", 120, 120},
        {503, "retry-after:   7  ", 7, 7},
        {429, std::string("Retry-After: ") + data, 3590, 3600},
        {429, "Retry-After: logo", 0, 0},
        {429, "X-Outro: 5", 0, 0},
        {500, "Retry-After: 120", 0, 0}, // only a 429 or a 503 asks for a pause
        {200, "Retry-After: 120", 0, 0},
    };
    for (const auto& c : casos) {
        THttpCliente http;
        http.Status = c.Status;
        http.CabecalhosResposta = {"Content-Type: application/json", c.Cabecalho};
        // Only Status and CabecalhosResposta are set, and EsperaPedida works from those alone,
        // with no request made.
        const int espera = http.EsperaPedida();
        EXPECT_GE(espera, c.Minimo) << c.Status << " " << c.Cabecalho;
        EXPECT_LE(espera, c.Maximo) << c.Status << " " << c.Cabecalho;
    }
}

} // namespace
} // namespace tecoro
