// Runs tecoro-psp-simulator as a child process for one test (or one suite) and talks to its control port.
//
// The constructor starts the simulator on free loopback ports with the PKI's server certificate, its CA as the
// client CA, and waits until it listens (throws std::runtime_error when it does not within 30 s); the destructor
// stops it (SIGTERM, then SIGKILL) and reaps it. Control calls throw std::runtime_error on any refusal.
// One object per thread; several simulators may run at once. The first one makes the process ignore SIGPIPE, so
// that a peer hanging up fails a call instead of killing the test. If the test process dies, the simulator exits.
//
//   tecoro::teste::TSimuladorPSP sim("SICOOB", pki);
//   ... point the client at sim.URL() with pki.ArquivoCA() as trusted CA ...
//   auto recebidas = sim.Requisicoes();
//   EXPECT_TRUE(recebidas[0].CertificadoCliente);
#pragma once

#include "support/pki/TPKITeste.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tecoro::teste {

// One request as the simulator received it.
struct TRequisicaoSimulador
{
    std::string Metodo;
    std::string Caminho;  // raw path as sent, e.g. "/pix/v1/cob/"
    std::string Consulta; // raw query without "?", e.g. "gw-dev-app-key=abc"
    std::string Versao;   // "HTTP/1.0" or "HTTP/1.1"
    std::string Corpo;
    std::vector<std::pair<std::string, std::string>> Cabecalhos; // as received (names in their own case)
    bool CertificadoCliente = false;                             // a client certificate was presented and verified
    std::string TitularCertificado;                              // its common name
    int Status = 0; // status answered; 0 while pending (delayed) or when dropped

    // Value of the first header named `nome` (any case); std::nullopt when absent.
    std::optional<std::string> Cabecalho(const std::string& nome) const;
};

// Instruction for the next PSP request whose raw path contains `Caminho` (any request when empty).
struct TRespostaForcada
{
    std::optional<int> Status{};        // alone: served normally, only the status replaced
    std::optional<std::string> Corpo{}; // given: not served; these bytes (of TipoConteudo) are the answer
    std::string TipoConteudo = "application/json";
    int AtrasoMs = 0;
    std::string Compressao{};       // "gzip", "deflate" or "zip" (one-entry archive, sent as "compress")
    bool Derrubar = false;          // close the connection without answering
    bool DepoisDeProcessar = false; // serve first (the charge is made), then wait AtrasoMs and answer or drop
    std::string Caminho{};
    int Vezes = 1;
    int RetryAfter = -1; // seconds of a "Retry-After" header, when 0 or more
};

class TSimuladorPSP
{
public:
    struct TOpcoes
    {
        std::string ClientId{}, ClientSecret{}; // accepted credentials; empty accepts any non-empty value
        std::string BasePath{};                 // e.g. "/secure"; URL() includes it
        bool CertificadoOpcional = false;       // ask for a client certificate without requiring it
        bool ServidorEstranho = false;          // serve the certificate signed by the untrusted CA
        bool Verboso = false;                   // the simulator writes one line per request on this process's stderr
    };

    // `psp`: "BB", "ITAU", "SANTAN", "SICRED", "SICOOB" or "PAGSEG".
    TSimuladorPSP(const std::string& psp, const TPKITeste& pki);
    TSimuladorPSP(const std::string& psp, const TPKITeste& pki, const TOpcoes& opcoes);
    ~TSimuladorPSP();
    TSimuladorPSP(const TSimuladorPSP&) = delete;
    TSimuladorPSP& operator=(const TSimuladorPSP&) = delete;

    int Porta() const { return FPorta; }
    int PortaControle() const { return FPortaControle; }
    // "https://127.0.0.1:<porta>" followed by the base path; the PSP's own paths follow it.
    std::string URL() const;

    std::vector<TRequisicaoSimulador> Requisicoes() const;
    void LimparRequisicoes() const;

    // Charges as the PSP's consult would answer them (with "pix" once paid).
    nlohmann::json Cobrancas() const;
    nlohmann::json Cobranca(const std::string& txid) const;
    // Pays an active charge; empty texts take the simulator's defaults (the charge's amount, no message).
    // diasAtras dates the payment back (a refund is refused 90 days after it).
    nlohmann::json Pagar(const std::string& txid, const std::string& infoPagador = "", const std::string& valor = "",
                         int diasAtras = 0) const;
    // Active -> REMOVIDA_PELO_PSP.
    nlohmann::json Expirar(const std::string& txid) const;
    // A payment to the key without a charge (a transfer; with txid, a static QR's reference); answers its
    // "endToEndId" and "txid".
    nlohmann::json PagarChave(const std::string& valor, const std::string& txid = "") const;
    // The bank sends back valor of the payment e2e on its own, with that nature (MED_FRAUDE, ... or any text),
    // settled at once.
    nlohmann::json DevolverPeloBanco(const std::string& e2e, const std::string& valor,
                                     const std::string& natureza) const;
    // Forgets the charge: the PSP answers 404 for it afterwards.
    void Excluir(const std::string& txid) const;

    // Every refund asked for, in order, as a consult answers it plus its "endToEndId".
    nlohmann::json Devolucoes() const;
    // Refunds asked for from now on stay EM_PROCESSAMENTO for atrasoMs, then become resultado ("DEVOLVIDO" or
    // "NAO_REALIZADO", with motivo).
    void RegraDevolucoes(int atrasoMs, const std::string& resultado = "DEVOLVIDO",
                         const std::string& motivo = "") const;
    // The account's balance for refunds ("10.00"); empty: unlimited.
    void DefinirSaldo(const std::string& saldo) const;

    void ResponderProxima(const TRespostaForcada& r) const;
    // Drops the instructions not used yet.
    void DescartarRespostas() const;
    // Compresses every answer from now on ("gzip", "deflate", "zip"; "" turns it off).
    void Comprimir(const std::string& tipo) const;
    // Invalidates every token issued so far: API calls answer 401 until a new token is fetched.
    void ExpirarTokens() const;
    // "expires_in" of later token answers, in seconds; 0 omits it (tokens then never expire).
    void DefinirValidadeToken(int segundos) const;
    // The charge listing (GET "/cob" with a period) answers this status instead of listing; 0 lists again.
    void RecusarListagem(int status) const;
    // Locations of that many characters for the charges created from now on (0: the usual).
    void DefinirTamanhoLocation(std::size_t tamanho) const;
    // Switches set-up failures on or off, any of: "certificadoClienteRecusado", "resetAposHello" (the TCP
    // connection is reset as the client's hello arrives), "naoHabilitado" (API calls answer 403), "atrasoTokenMs",
    // "escopos" (granted instead of those asked for; null: as asked). Reiniciar turns them all off.
    void SimularFalhas(const nlohmann::json& falhas) const;
    // Back to a fresh simulator: no charges, tokens, instructions, records or compression.
    void Reiniciar() const;

private:
    std::string Controle(const std::string& metodo, const std::string& caminho, const std::string& corpo = "") const;

    pid_t FPid = -1;
    int FVida = -1; // write end of the child's stdin: when this process dies, the simulator exits
    int FPorta = 0;
    int FPortaControle = 0;
    std::string FBasePath;
};

} // namespace tecoro::teste
