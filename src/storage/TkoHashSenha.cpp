/*
 * Makes and checks the stored password texts. HashSenha draws a random salt, derives the hash with
 * Derivar, and joins algorithm, iterations, salt and hash with "$". EhHashSenha and
 * ConferirHashSenha both parse such a text with Ler first. Only a text that Ler accepts is derived
 * again and compared by IguaisTempoConstante.
 */
#include "storage/TkoHashSenha.h"

#include "domain/TkoUtil.h"
#include "platform/TkoCripto.h"
#include "storage/EkoArmazenamento.h"

#include <charconv>
#include <vector>

namespace tecoro {

using plataforma::Cripto;

namespace {

constexpr const char* kAlgoritmo = "pbkdf2-sha256";
constexpr std::size_t kTamanhoSal = 16;
constexpr std::size_t kTamanhoHash = 32;
// A stored text asking for more would let a tampered database stall the screen for minutes.
constexpr int kIteracoesMaximas = 10000000;

std::string Derivar(const std::string& senha, const std::string& sal, int iteracoes)
{
    std::string hash(kTamanhoHash, '\0');
    // Any return other than 1 throws, so ConferirHashSenha can throw on a well-formed text rather
    // than only return false.
    if (Cripto().PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()),
                                   reinterpret_cast<const unsigned char*>(sal.data()), static_cast<int>(sal.size()),
                                   iteracoes, Cripto().EVP_sha256(), static_cast<int>(hash.size()),
                                   reinterpret_cast<unsigned char*>(hash.data())) != 1) {
        throw EkoArmazenamento("Falha ao calcular o hash da senha");
    }
    return hash;
}

struct THashLido
{
    int Iteracoes = 0;
    std::string Sal;
    std::string Hash;
};

bool Ler(const std::string& texto, THashLido& lido)
{
    // The text splits on every "$", so "a$b$c$d" gives four parts. An extra "$" breaks the count
    // of four, and an empty field fails a later check.
    std::vector<std::string> partes(1);
    for (const char c : texto) {
        if (c == '$') {
            partes.emplace_back();
        }
        else {
            partes.back() += c;
        }
    }
    if (partes.size() != 4 || partes[0] != kAlgoritmo) {
        return false;
    }
    const std::string& it = partes[1];
    // The iteration count must fill the whole field and lie between 1 and kIteracoesMaximas, so
    // "600000x" and "0" are both refused.
    const auto [fim, erro] = std::from_chars(it.data(), it.data() + it.size(), lido.Iteracoes);
    if (erro != std::errc() || fim != it.data() + it.size() || lido.Iteracoes < 1 ||
        lido.Iteracoes > kIteracoesMaximas) {
        return false;
    }
    lido.Sal = DecodificarBase64(partes[2]);
    lido.Hash = DecodificarBase64(partes[3]);
    // Re-encoding must give back the same text. This refuses a field that decodes to the right
    // size but is not exactly what CodificarBase64 writes.
    return lido.Sal.size() == kTamanhoSal && lido.Hash.size() == kTamanhoHash &&
           CodificarBase64(lido.Sal) == partes[2] && CodificarBase64(lido.Hash) == partes[3];
}

} // namespace

std::string HashSenha(const std::string& senha, int iteracoes)
{
    std::string sal(kTamanhoSal, '\0');
    if (Cripto().RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), static_cast<int>(sal.size())) != 1) {
        throw EkoArmazenamento("Falha ao gerar o sal da senha");
    }
    return std::string(kAlgoritmo) + "$" + std::to_string(iteracoes) + "$" + CodificarBase64(sal) + "$" +
           CodificarBase64(Derivar(senha, sal, iteracoes));
}

bool EhHashSenha(const std::string& guardada)
{
    THashLido lido;
    return Ler(guardada, lido);
}

bool ConferirHashSenha(const std::string& senha, const std::string& guardada)
{
    THashLido lido;
    if (!Ler(guardada, lido)) {
        return false;
    }
    return IguaisTempoConstante(Derivar(senha, lido.Sal, lido.Iteracoes), lido.Hash);
}

bool IguaisTempoConstante(const std::string& a, const std::string& b)
{
    // Texts of different lengths return at once; only equal-length texts reach the byte
    // comparison, whose time does not depend on where they differ.
    return a.size() == b.size() && Cripto().CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace tecoro
