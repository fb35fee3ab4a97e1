// tecoro-psp-simulator: one PSP's PIX API on loopback over HTTPS (mutual TLS where the PSP demands it), plus a
// plain-HTTP control port for tests. See README.md.
#include "TFalhasSimuladas.h"
#include "TPerfilPSP.h"
#include "TSimulador.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <httplib.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace tecoro::simulador;

const char* const kAjuda = R"(Uso: tecoro-psp-simulator --psp CODIGO --cert ARQ --key ARQ [opções]

Simula a API PIX de um PSP em https://127.0.0.1:PORTA, com uma porta de controle
em http://127.0.0.1:PORTA-CONTROLE para testes.

  --psp CODIGO          BB, ITAU, SANTAN, SICRED, SICOOB ou PAGSEG
  --port N              porta HTTPS (0 = uma livre; padrão 0)
  --control-port N      porta de controle (0 = uma livre; padrão 0)
  --cert ARQ            certificado do servidor (PEM, pode trazer a cadeia)
  --key ARQ             chave privada do servidor (PEM)
  --client-ca ARQ       CAs que assinam os certificados de cliente aceitos;
                        obrigatório para todos os PSPs menos BB (em BB, se dado,
                        o certificado é pedido mas não exigido)
  --client-cert-optional
                        pede o certificado de cliente sem exigi-lo
  --client-id ID        client_id aceito (padrão: qualquer um não vazio)
  --client-secret S     client_secret aceito (padrão: qualquer um não vazio)
  --base-path P         prefixo de caminho antes dos caminhos do PSP (ex.: /secure)
  --verbose             uma linha por requisição na saída de erros
  --exit-on-stdin-close encerra quando a entrada padrão fecha (quem o iniciou
                        morreu ou fechou o canal); para testes
  --help                esta ajuda

Ao subir, escreve na saída padrão:
  psp=CODIGO
  porta=N
  porta-controle=N
  pronto
)";

struct TOpcoes
{
    std::string Psp, Cert, Key, ClientCA, ClientId, ClientSecret, BasePath;
    int Porta = 0, PortaControle = 0;
    bool CertificadoOpcional = false, Verboso = false, SairSemEntrada = false;
};

[[noreturn]] void Sair(const std::string& mensagem)
{
    std::fprintf(stderr, "tecoro-psp-simulator: %s\n", mensagem.c_str());
    std::exit(2);
}

int LerPorta(const std::string& texto)
{
    char* fim = nullptr;
    const long n = std::strtol(texto.c_str(), &fim, 10);
    if (texto.empty() || *fim != '\0' || n < 0 || n > 65535) {
        Sair("porta inválida: " + texto);
    }
    return static_cast<int>(n);
}

TOpcoes LerOpcoes(int argc, char** argv)
{
    TOpcoes o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto valor = [&]() -> std::string {
            if (i + 1 >= argc) {
                Sair("falta o valor de " + a);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kAjuda, stdout);
            std::exit(0);
        }
        else if (a == "--psp") {
            o.Psp = valor();
        }
        else if (a == "--port") {
            o.Porta = LerPorta(valor());
        }
        else if (a == "--control-port") {
            o.PortaControle = LerPorta(valor());
        }
        else if (a == "--cert") {
            o.Cert = valor();
        }
        else if (a == "--key") {
            o.Key = valor();
        }
        else if (a == "--client-ca") {
            o.ClientCA = valor();
        }
        else if (a == "--client-cert-optional") {
            o.CertificadoOpcional = true;
        }
        else if (a == "--client-id") {
            o.ClientId = valor();
        }
        else if (a == "--client-secret") {
            o.ClientSecret = valor();
        }
        else if (a == "--base-path") {
            o.BasePath = valor();
            while (!o.BasePath.empty() && o.BasePath.back() == '/') {
                o.BasePath.pop_back();
            }
            if (!o.BasePath.empty() && o.BasePath.front() != '/') {
                o.BasePath = "/" + o.BasePath;
            }
        }
        else if (a == "--verbose") {
            o.Verboso = true;
        }
        else if (a == "--exit-on-stdin-close") {
            o.SairSemEntrada = true;
        }
        else {
            Sair("opção desconhecida: " + a + " (veja --help)");
        }
    }
    if (o.Psp.empty() || o.Cert.empty() || o.Key.empty()) {
        Sair("--psp, --cert e --key são obrigatórios (veja --help)");
    }
    return o;
}

// Server context: our chain and key, TLS 1.2 or later, and the client-certificate policy of the PSP.
bool ConfigurarTLS(SSL_CTX& ctx, const TOpcoes& o, bool exigirCliente)
{
    SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
    if (SSL_CTX_use_certificate_chain_file(&ctx, o.Cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(&ctx, o.Key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(&ctx) != 1) {
        std::fprintf(stderr, "tecoro-psp-simulator: certificado ou chave do servidor inválidos\n");
        return false;
    }
    if (o.ClientCA.empty()) {
        SSL_CTX_set_verify(&ctx, SSL_VERIFY_NONE, nullptr);
        return true;
    }
    STACK_OF(X509_NAME)* nomes = SSL_load_client_CA_file(o.ClientCA.c_str());
    if (!nomes || SSL_CTX_load_verify_locations(&ctx, o.ClientCA.c_str(), nullptr) != 1) {
        std::fprintf(stderr, "tecoro-psp-simulator: não foi possível ler --client-ca\n");
        return false;
    }
    SSL_CTX_set_client_CA_list(&ctx, nomes);
    // Needed once client certificates are verified: without it a client resuming its session is refused.
    static const unsigned char kContexto[] = "tecoro-psp-simulator";
    SSL_CTX_set_session_id_context(&ctx, kContexto, sizeof kContexto - 1);
    SSL_CTX_set_verify(&ctx, exigirCliente ? SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT : SSL_VERIFY_PEER,
                       nullptr);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const TOpcoes o = LerOpcoes(argc, argv);
    const TPerfilPSP* perfil = AcharPerfil(o.Psp);
    if (!perfil) {
        Sair("PSP desconhecido: " + o.Psp + " (conhecidos: " + CodigosConhecidos() + ")");
    }
    if (perfil->ExigeCertificado && o.ClientCA.empty()) {
        Sair(perfil->Nome + " exige certificado de cliente: informe --client-ca");
    }
    const bool exigirCliente = perfil->ExigeCertificado && !o.CertificadoOpcional;

    // A dropped connection must not kill the process; SIGINT and SIGTERM are taken by a thread of our own.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

    TFalhasSimuladas falhas;
    TSimulador simulador({perfil, o.ClientId, o.ClientSecret, o.BasePath, o.Verboso, &falhas});
    httplib::SSLServer psp([&](SSL_CTX& ctx) {
        if (!ConfigurarTLS(ctx, o, exigirCliente)) {
            return false;
        }
        InstalarFalhasTLS(ctx, falhas);
        return true;
    });
    if (!psp.is_valid()) {
        Sair("não foi possível configurar o TLS");
    }
    // Loaded test machines may take seconds to build a client's TLS context: the library's 5 s read time-out
    // would drop a handshake still on its way. Kept-alive connections each hold a worker while idle, so warm
    // clients of several PSPs and threads need more workers than the library's few.
    psp.set_read_timeout(60, 0);
    psp.set_write_timeout(60, 0);
    psp.set_keep_alive_timeout(30);
    psp.set_keep_alive_max_count(100000);
    // An answer written in pieces on a kept connection would otherwise wait for the client's delayed ACK (40 ms).
    psp.set_tcp_nodelay(true);
    psp.new_task_queue = [] { return new httplib::ThreadPool(64); };
    httplib::Server controle;
    auto atender = [&simulador](const httplib::Request& req, httplib::Response& res) { simulador.Atender(req, res); };
    psp.Get(".*", atender);
    psp.Post(".*", atender);
    psp.Put(".*", atender);
    psp.Patch(".*", atender);
    psp.Delete(".*", atender);
    simulador.RegistrarControle(controle);
    RegistrarControleFalhas(controle, falhas);

    const int porta =
        o.Porta == 0 ? psp.bind_to_any_port("127.0.0.1") : (psp.bind_to_port("127.0.0.1", o.Porta) ? o.Porta : -1);
    const int portaControle = o.PortaControle == 0
                                  ? controle.bind_to_any_port("127.0.0.1")
                                  : (controle.bind_to_port("127.0.0.1", o.PortaControle) ? o.PortaControle : -1);
    if (porta < 0 || portaControle < 0) {
        Sair("não foi possível abrir as portas em 127.0.0.1");
    }
    std::printf("psp=%s\nporta=%d\nporta-controle=%d\npronto\n", perfil->Codigo.c_str(), porta, portaControle);
    std::fflush(stdout);

    std::thread atendePSP([&] { psp.listen_after_bind(); });
    std::thread atendeControle([&] { controle.listen_after_bind(); });
    if (o.SairSemEntrada) {
        // A test that crashes must not leave its simulator behind: the closed pipe stops us like SIGTERM would.
        std::thread([] {
            char c;
            while (read(STDIN_FILENO, &c, 1) > 0) {
            }
            kill(getpid(), SIGTERM);
        }).detach();
    }
    int sinal = 0;
    sigwait(&sinais, &sinal);
    // Workers waiting on an idle kept-alive connection or inside a delayed answer would hold a joining stop for
    // up to their time-out; charges live in memory only, so there is nothing to finish.
    std::fflush(nullptr);
    std::_Exit(0);
}
