// The demonstration service: a login endpoint, the charge registry ("/v1/demonstracao") and the page a
// customer opens from the QR code to confirm a demonstration payment. Charges live in an SQLite file, so a
// restart loses nothing. Requests are served on the server's worker threads; the registry is serialised.
//
// Registry: POST registers {"txid","valor","comentario","expiracao"} ("expiracao": optional seconds during
// which the charge may be paid), GET answers {"dados":[charge]} for a txid, DELETE cancels a txid (409 once
// paid). The page confirms a payment only for a charge neither cancelled nor expired (410 otherwise).
// Refunds of paid charges: see TDevolucoesDemonstracao.h. Repeated wrong logins from one address are slowed
// down (429 with Retry-After).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tecoro::demo {

struct TOpcoesServico
{
    std::string Endereco = "127.0.0.1"; // address to listen on
    int Porta = 8686;                   // 0: any free port
    std::string Certificado, Chave;     // PEM files; both given: HTTPS, neither: plain HTTP (loopback only)
    std::string Dados;                  // SQLite file of the charges
    // Wall clock for charge expiry and login throttling; empty: the system's. Tests move it.
    std::function<std::chrono::system_clock::time_point()> Relogio;
};

// Largest request body accepted (bytes); a larger declared Content-Length is refused with 413 before the
// body is read, and a body without a declared length (chunked) with 411.
inline constexpr std::size_t kLimiteCorpo = 64 * 1024;

// The demonstration account the service accepts.
inline constexpr const char* kEmailDemonstracao = "demonstracao@tecoro.example";
inline constexpr const char* kSenhaDemonstracao = "Qm7Tr#Lx2Wp$Zk9Vb4Nd8Hc6!";
inline constexpr const char* kChaveDemonstracao = "d3a9e71c0b5f28e4c6a17d9b30f2e58c4a16b7d09e3f52c8a61d4b07e9c2f35";

// True for 127.0.0.0/8, "::1" and "localhost".
bool EnderecoLocal(const std::string& endereco);

class TServicoDemonstracao
{
public:
    // Opens (creating when needed) the data file and prepares the server. Throws std::runtime_error with a
    // Portuguese message for a bad option, an unreadable certificate or an unusable data file.
    explicit TServicoDemonstracao(TOpcoesServico opcoes);
    ~TServicoDemonstracao();

    // Binds the address; answers the port in use. Throws std::runtime_error when it cannot.
    int Vincular();
    // Serves until Parar; call after Vincular, from the thread that should run the server.
    void Servir();
    // Stops serving; safe from any thread and from a signal-free context.
    void Parar();
    bool Seguro() const;
    // True once Servir is accepting requests.
    bool Ativo() const;

    struct TEstado;

private:
    std::unique_ptr<TEstado> F;
};

// The demonstration page (HTML with its script).
const std::string& PaginaDemonstracao();

} // namespace tecoro::demo
