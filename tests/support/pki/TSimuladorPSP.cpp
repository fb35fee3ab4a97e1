/*
 * Runs the simulator as a child process for as long as the object lives, and drives it. The
 * constructor spawns the executable with certificate paths from a TPKITeste, reads the ports it
 * announces on its standard output, and keeps the write end of its standard input open. The
 * destructor stops it. While it runs, tests speak TLS to URL() and steer it through Controle, a
 * plain HTTP client on the control port that every other method wraps. Each such method sends one
 * request and either parses the JSON reply or discards it, and Controle throws std::runtime_error
 * on a missing or non-2xx reply.
 */
#include "support/pki/TSimuladorPSP.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <strings.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tecoro::teste {

namespace {

using json = nlohmann::json;

// Reads the child's announcement lines until "pronto"; false on end of output or time-out.
bool LerAnuncio(int fd, int& porta, int& portaControle, std::string& lido)
{
    // One 30-second deadline covers the whole announcement. Each poll waits at most 200 ms, so the
    // deadline is checked often.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string pendente;
    while (std::chrono::steady_clock::now() < limite) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) {
            continue;
        }
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        // A read of zero means end of file: the child closed its output, so waiting out the
        // deadline is pointless.
        if (n <= 0) {
            return false;
        }
        pendente.append(buf, static_cast<size_t>(n));
        // pendente holds the unfinished tail between reads, and lido keeps everything for the
        // error message.
        lido.append(buf, static_cast<size_t>(n));
        size_t fim;
        while ((fim = pendente.find('\n')) != std::string::npos) {
            const std::string linha = pendente.substr(0, fim);
            pendente.erase(0, fim + 1);
            // Lines may come in any order before "pronto". For example, "porta=8443",
            // "porta-controle=9000", "pronto" sets 8443 and 9000 and returns true. The offsets 6
            // and 15 are the prefix lengths, and std::stoi throws on a value that is not a number.
            if (linha.rfind("porta=", 0) == 0) {
                porta = std::stoi(linha.substr(6));
            }
            else if (linha.rfind("porta-controle=", 0) == 0) {
                portaControle = std::stoi(linha.substr(15));
            }
            else if (linha == "pronto") {
                // "pronto" ends the read even if a port is missing, and the result is then false.
                return porta > 0 && portaControle > 0;
            }
        }
    }
    return false;
}

bool Esperar(pid_t pid, std::chrono::milliseconds prazo)
{
    const auto limite = std::chrono::steady_clock::now() + prazo;
    // Checks at least once, even with a zero deadline, and retries every 10 ms. true means the
    // child was reaped.
    do {
        int estado = 0;
        if (waitpid(pid, &estado, WNOHANG) == pid) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < limite);
    return false;
}

} // namespace

std::optional<std::string> TRequisicaoSimulador::Cabecalho(const std::string& nome) const
{
    for (const auto& [n, v] : Cabecalhos) {
        // Header names are compared case-insensitively. The first match wins, and a missing header
        // gives nullopt.
        if (strcasecmp(n.c_str(), nome.c_str()) == 0) {
            return v;
        }
    }
    return std::nullopt;
}

TSimuladorPSP::TSimuladorPSP(const std::string& psp, const TPKITeste& pki) : TSimuladorPSP(psp, pki, TOpcoes{}) {}

TSimuladorPSP::TSimuladorPSP(const std::string& psp, const TPKITeste& pki, const TOpcoes& opcoes)
{
    // argv[0] is the executable handed to posix_spawn, which does not search PATH.
    // ServidorEstranho picks which server certificate is used; the client CA is always the trusted
    // one.
    std::vector<std::string> args = {
        TECORO_PSP_SIMULADOR,
        "--psp",
        psp,
        "--cert",
        opcoes.ServidorEstranho ? pki.ArquivoServidorEstranhoCertificado() : pki.ArquivoServidorCertificado(),
        "--key",
        opcoes.ServidorEstranho ? pki.ArquivoServidorEstranhoChave() : pki.ArquivoServidorChave(),
        "--client-ca",
        pki.ArquivoCA()};
    if (!opcoes.ClientId.empty()) {
        args.insert(args.end(), {"--client-id", opcoes.ClientId});
    }
    if (!opcoes.ClientSecret.empty()) {
        args.insert(args.end(), {"--client-secret", opcoes.ClientSecret});
    }
    if (!opcoes.BasePath.empty()) {
        args.insert(args.end(), {"--base-path", opcoes.BasePath});
    }
    if (opcoes.CertificadoOpcional) {
        args.emplace_back("--client-cert-optional");
    }
    if (opcoes.Verboso) {
        args.emplace_back("--verbose");
    }
    args.emplace_back("--exit-on-stdin-close");
    // A TLS peer that hangs up mid-write must fail the call, not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    // The pointers point into args, which must outlive the spawn call.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    // canal: the child's announcement; vida: its stdin, held open for our life only (closed on exit or crash).
    int canal[2], vida[2];
    // O_CLOEXEC keeps these pipe ends out of any other program the process starts. The dup2
    // actions give the simulator its stdout and stdin without that flag.
    if (pipe2(canal, O_CLOEXEC) != 0 || pipe2(vida, O_CLOEXEC) != 0) {
        throw std::runtime_error("simulador: pipe falhou");
    }
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&acoes, vida[0], STDIN_FILENO);
    const int erro = posix_spawn(&FPid, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    // If the parent kept canal[1] open, the read side would never see end of file when the child
    // dies.
    close(canal[1]);
    close(vida[0]);
    FVida = vida[1];
    // On a failed spawn no child exists, so only the parent's pipe ends are closed before
    // throwing.
    if (erro != 0) {
        close(canal[0]);
        close(FVida);
        throw std::runtime_error(std::string("simulador: não foi possível executar ") + argv[0] + ": " +
                                 std::strerror(erro));
    }
    std::string lido;
    const bool pronto = LerAnuncio(canal[0], FPorta, FPortaControle, lido);
    // Nothing more is read: the simulator writes nothing to its output after the announcement.
    close(canal[0]);
    // A child that never announced "pronto" is killed outright and reaped. Its captured output
    // goes into the message.
    if (!pronto) {
        kill(FPid, SIGKILL);
        Esperar(FPid, std::chrono::seconds(5));
        close(FVida);
        FPid = -1;
        throw std::runtime_error("simulador " + psp + " não ficou pronto; saída: " + lido);
    }
    FBasePath = opcoes.BasePath;
}

TSimuladorPSP::~TSimuladorPSP()
{
    if (FPid <= 0) {
        return;
    }
    // SIGTERM and closing its stdin both ask the child to stop. If it has not exited within 5
    // seconds, it gets SIGKILL and a second 5-second wait.
    kill(FPid, SIGTERM);
    close(FVida);
    if (!Esperar(FPid, std::chrono::seconds(5))) {
        kill(FPid, SIGKILL);
        Esperar(FPid, std::chrono::seconds(5));
    }
}

std::string TSimuladorPSP::URL() const
{
    return "https://127.0.0.1:" + std::to_string(FPorta) + FBasePath;
}

std::string TSimuladorPSP::Controle(const std::string& metodo, const std::string& caminho,
                                    const std::string& corpo) const
{
    // Plain HTTP on the loopback address, with a 5-second connect limit and a 10-second read
    // limit.
    httplib::Client c("127.0.0.1", FPortaControle);
    c.set_connection_timeout(5);
    c.set_read_timeout(10);
    auto enviar = [&]() {
        if (metodo == "GET") {
            return c.Get(caminho.c_str());
        }
        if (metodo == "POST") {
            return c.Post(caminho.c_str(), corpo, "application/json");
        }
        if (metodo == "PUT") {
            return c.Put(caminho.c_str(), corpo, "application/json");
        }
        // Any method other than GET, POST or PUT is sent as DELETE.
        return c.Delete(caminho.c_str());
    };
    const httplib::Result r = enviar();
    if (!r) {
        throw std::runtime_error("simulador: controle sem resposta em " + metodo + " " + caminho);
    }
    // Any status outside 200 to 299 throws with the reply body, so callers only ever get a
    // successful body.
    if (r->status < 200 || r->status > 299) {
        throw std::runtime_error("simulador: " + metodo + " " + caminho + " recusado com " + std::to_string(r->status) +
                                 ": " + r->body);
    }
    return r->body;
}

std::vector<TRequisicaoSimulador> TSimuladorPSP::Requisicoes() const
{
    std::vector<TRequisicaoSimulador> lista;
    // at() throws when an entry lacks one of these keys, and a value of the wrong type throws on
    // conversion.
    for (const auto& j : json::parse(Controle("GET", "/controle/requisicoes"))) {
        TRequisicaoSimulador r;
        r.Metodo = j.at("metodo");
        r.Caminho = j.at("caminho");
        r.Consulta = j.at("consulta");
        r.Versao = j.at("versao");
        r.Corpo = j.at("corpo");
        for (const auto& h : j.at("cabecalhos")) {
            r.Cabecalhos.emplace_back(h.at("nome"), h.at("valor"));
        }
        r.CertificadoCliente = j.at("certificadoCliente");
        r.TitularCertificado = j.at("titularCertificado");
        r.Status = j.at("status");
        lista.push_back(std::move(r));
    }
    return lista;
}

void TSimuladorPSP::LimparRequisicoes() const
{
    Controle("DELETE", "/controle/requisicoes");
}

json TSimuladorPSP::Cobrancas() const
{
    return json::parse(Controle("GET", "/controle/cobrancas"));
}

json TSimuladorPSP::Cobranca(const std::string& txid) const
{
    return json::parse(Controle("GET", "/controle/cobrancas/" + txid));
}

json TSimuladorPSP::Pagar(const std::string& txid, const std::string& infoPagador, const std::string& valor,
                          int diasAtras) const
{
    // Zero or empty arguments are left out, so a call with all defaults posts "{}".
    json corpo = json::object();
    if (diasAtras != 0) {
        corpo["diasAtras"] = diasAtras;
    }
    if (!infoPagador.empty()) {
        corpo["infoPagador"] = infoPagador;
    }
    if (!valor.empty()) {
        corpo["valor"] = valor;
    }
    return json::parse(Controle("POST", "/controle/cobrancas/" + txid + "/pagar", corpo.dump()));
}

json TSimuladorPSP::Expirar(const std::string& txid) const
{
    return json::parse(Controle("POST", "/controle/cobrancas/" + txid + "/expirar"));
}

void TSimuladorPSP::Excluir(const std::string& txid) const
{
    Controle("DELETE", "/controle/cobrancas/" + txid);
}

json TSimuladorPSP::PagarChave(const std::string& valor, const std::string& txid) const
{
    json corpo{{"valor", valor}};
    // An empty txid is left out of the body.
    if (!txid.empty()) {
        corpo["txid"] = txid;
    }
    return json::parse(Controle("POST", "/controle/pix", corpo.dump()));
}

json TSimuladorPSP::DevolverPeloBanco(const std::string& e2e, const std::string& valor,
                                      const std::string& natureza) const
{
    return json::parse(
        Controle("POST", "/controle/pix/" + e2e + "/devolucao", json{{"valor", valor}, {"natureza", natureza}}.dump()));
}

json TSimuladorPSP::Devolucoes() const
{
    return json::parse(Controle("GET", "/controle/devolucoes"));
}

void TSimuladorPSP::RegraDevolucoes(int atrasoMs, const std::string& resultado, const std::string& motivo) const
{
    Controle("PUT", "/controle/devolucoes",
             json{{"atrasoMs", atrasoMs}, {"resultado", resultado}, {"motivo", motivo}}.dump());
}

void TSimuladorPSP::DefinirSaldo(const std::string& saldo) const
{
    // An empty saldo is sent as JSON null, not as an empty string.
    Controle("PUT", "/controle/saldo", json{{"saldo", saldo.empty() ? json(nullptr) : json(saldo)}}.dump());
}

void TSimuladorPSP::ResponderProxima(const TRespostaForcada& r) const
{
    json j = {{"tipoConteudo", r.TipoConteudo},
              {"atrasoMs", r.AtrasoMs},
              {"compressao", r.Compressao},
              {"derrubar", r.Derrubar},
              {"caminho", r.Caminho},
              {"vezes", r.Vezes},
              {"depoisDeProcessar", r.DepoisDeProcessar},
              {"retryAfter", r.RetryAfter}};
    // The keys for an unset status or body are left out of the JSON.
    if (r.Status) {
        j["status"] = *r.Status;
    }
    if (r.Corpo) {
        // Base64 carries any bytes, including ones that are not valid UTF-8.
        std::string b64(4 * ((r.Corpo->size() + 2) / 3) + 1, '\0');
        const int n =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()),
                            reinterpret_cast<const unsigned char*>(r.Corpo->data()), static_cast<int>(r.Corpo->size()));
        b64.resize(static_cast<size_t>(n));
        j["corpoBase64"] = b64;
    }
    Controle("POST", "/controle/respostas", j.dump());
}

void TSimuladorPSP::DescartarRespostas() const
{
    Controle("DELETE", "/controle/respostas");
}

void TSimuladorPSP::RecusarListagem(int status) const
{
    Controle("PUT", "/controle/listagem", json{{"status", status}}.dump());
}

void TSimuladorPSP::DefinirTamanhoLocation(std::size_t tamanho) const
{
    Controle("PUT", "/controle/location", json{{"tamanho", tamanho}}.dump());
}

void TSimuladorPSP::SimularFalhas(const nlohmann::json& falhas) const
{
    // falhas is sent exactly as given, with no checks here.
    Controle("PUT", "/controle/falhas", falhas.dump());
}

void TSimuladorPSP::Comprimir(const std::string& tipo) const
{
    Controle("PUT", "/controle/compressao", json{{"tipo", tipo}}.dump());
}

void TSimuladorPSP::ExpirarTokens() const
{
    Controle("POST", "/controle/tokens/expirar");
}

void TSimuladorPSP::DefinirValidadeToken(int segundos) const
{
    Controle("PUT", "/controle/tokens", json{{"expiresIn", segundos}}.dump());
}

void TSimuladorPSP::Reiniciar() const
{
    // POST with no body; the reply body is discarded.
    Controle("POST", "/controle/reiniciar");
}

} // namespace tecoro::teste
