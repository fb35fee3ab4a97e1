/*
 * Scrambles text over a 62-character alphabet with fourteen rotating substitution tables,
 * unscrambles it, and builds the credential format on top. Each plain character becomes a pair: a
 * main character from the current table and a check character from the next table. The order
 * within the pair alternates by position, and the table index advances per character, wrapping
 * from 13 to 0. Position lookups are computed at compile time, and static_asserts reject
 * non-permutation tables and a marker that a plain output could start with.
 */
#include "domain/TkoCripto64.h"

#include "domain/TkoUtil.h"

#include <array>
#include <cstdint>

namespace tecoro {

namespace {

constexpr std::string_view kA = "1234567890QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm";
constexpr std::size_t kTamanho = 62;
constexpr std::size_t kTabelas = 14;

// The substitution alphabets T0..T13: fixed permutations of kA. Never change them: every stored credential
// depends on them.
constexpr std::array<std::string_view, kTabelas> kT = {
    "GA9fR8JHykY6oie4xPwLsZ0VqKM2ljtQr5TdEUpIunCv73XOWh1aBSmcFNgzbD", // 0
    "BleYdw7inSW3NxXFfVDb8HmaCqvhTAykMsgPQOZuRoGKJp6cjE1Ut4rz09IL52", // 1
    "L7gEuOjs12ewY4mvVaJpBFqhcby9CRPUGHSilAXN863IfrkM5nWQ0oDKxZdTzt", // 2
    "5w2rD0ezNkdI6R7YgHyCSobJavKhjBWZpQTEt4fxG8Lqs9AOP31mVnlMUuXFci", // 3
    "fselDRCUzbxT3HScJdEBguNK6LhVX9GyOM1iopPnAmr54ZF20k8IvwQatY7Wjq", // 4
    "berwkQSGmZYN9vzXh8OLV2tKBH4Uds51ClRAi7qxTJDn3Pajg0WcuIoEFpM6yf", // 5
    "GUn8KTf4g2PqmWdFZ05Mw1DkhHbJsVEzIr9RviQuxe3jXaA7lLYot6NySBcCOp", // 6
    "cusiqMIG1ZyazLbEFR3PT5xnkmBwgXrj68KlVtC0D74Wv92JSUodONQfHAehYp", // 7
    "dALUfFrEokycKZ2mjvNPIRG1Tl0z6MQs8bauqg75SJWiY43xVeXBCHO9nhtDwp", // 8
    "nKiDRMZQEga3wVokb6tXJBh9Ir2xW0d1OpeTUsAzFuL7P4vcYNjlSmf5qHyG8C", // 9
    "a6V0tC7vUfOuylwFDmhS4WERg39Hxd82YLpIiJMcXjNGZqPTkbAoK5sBre1zQn", // 10
    "EmR8jHSOyxANg7Jz4o9WwUlLquXIVPbCdGaB6rcDMTep3Z0YQnKk51v2hfFsit", // 11
    "J8O7vR9MFhEloStbgITGiq52j3mXx4NLKBcs1y6UdrAWVCwYQnkuHazZ0pfeDP", // 12
    "nEQiOCctxo69qHfVerX14I30zgjyRhTaApLPNJumdsSD85U7wYMkKlGZvBWFb2", // 13
};

using TIndice = std::array<std::int16_t, 256>; // position from 0 of each byte, -1 when absent

// Reverse lookup: entry b is the position of byte b in alfabeto, or -1; int16 holds 0..61 as well
// as -1.
constexpr TIndice Indice(std::string_view alfabeto)
{
    TIndice r{};
    for (auto& v : r) {
        v = -1;
    }
    for (std::size_t i = 0; i < alfabeto.size(); ++i) {
        r[static_cast<unsigned char>(alfabeto[i])] = static_cast<std::int16_t>(i);
    }
    return r;
}

// True only when t has 62 characters, each in kA and none repeated, so each table is a bijection
// that Decriptografar can invert.
constexpr bool Permutacao(std::string_view t)
{
    if (t.size() != kTamanho) {
        return false;
    }
    const TIndice a = Indice(kA);
    std::array<bool, kTamanho> visto{};
    for (char c : t) {
        const int p = a[static_cast<unsigned char>(c)];
        if (p < 0 || visto[static_cast<std::size_t>(p)]) {
            return false;
        }
        visto[static_cast<std::size_t>(p)] = true;
    }
    return true;
}

constexpr bool TodasPermutacoes()
{
    for (auto t : kT) {
        if (!Permutacao(t)) {
            return false;
        }
    }
    return true;
}
static_assert(TodasPermutacoes(), "each substitution alphabet must be a permutation of the 62 characters");

constexpr TIndice kIndiceA = Indice(kA);
// kIndiceT[k][c] is the position of character c in table k, computed at compile time.
constexpr std::array<TIndice, kTabelas> kIndiceT = [] {
    std::array<TIndice, kTabelas> r{};
    for (std::size_t k = 0; k < kTabelas; ++k) {
        r[k] = Indice(kT[k]);
    }
    return r;
}();

// The check character of the first pair whose main character is m.
constexpr char VerificadorDoPrimeiroPar(char m)
{
    const char c = kA[static_cast<std::size_t>(kIndiceT[0][static_cast<unsigned char>(m)])];
    return kA[static_cast<std::size_t>(kIndiceT[1][static_cast<unsigned char>(c)])];
}

constexpr std::string_view kMarcador = "zz";
static_assert(VerificadorDoPrimeiroPar(kMarcador[0]) != kMarcador[1],
              "the marker must be a first pair that Criptografar never writes");

constexpr char kEscape = 'z';

[[noreturn]] void NaoEBase64()
{
    throw ECripto64("TkoCripto64: Não é base64");
}

bool SoAlfabeto(std::string_view t)
{
    for (char c : t) {
        if (kIndiceA[static_cast<unsigned char>(c)] < 0) {
            return false;
        }
    }
    return true;
}

// Letters and digits other than 'z' pass through; every other byte, 'z' included, becomes 'z' plus
// two upper-case hex digits. 'a+b' becomes 'az2Bb' and 'z' becomes 'z7A', so the output is all
// alphabet characters and Criptografar accepts it.
std::string Escapar(std::string_view valor)
{
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string r;
    r.reserve(valor.size() * 2);
    for (char c : valor) {
        if (c != kEscape && kIndiceA[static_cast<unsigned char>(c)] >= 0) {
            r += c;
        }
        else {
            const auto b = static_cast<unsigned char>(c);
            r += kEscape;
            r += kHex[b >> 4];
            r += kHex[b & 0x0F];
        }
    }
    return r;
}

int ValorHex(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Each 'z' needs two upper-case hex digits after it, since ValorHex rejects lower case; a lone or
// truncated 'z' throws ECripto64. 'z7A' gives back 'z'.
std::string Desescapar(std::string_view texto)
{
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] != kEscape) {
            r += texto[i];
            continue;
        }
        const int alto = i + 1 < texto.size() ? ValorHex(texto[i + 1]) : -1;
        const int baixo = i + 2 < texto.size() ? ValorHex(texto[i + 2]) : -1;
        if (alto < 0 || baixo < 0) {
            throw ECripto64("TkoCripto64: credencial corrompida");
        }
        r += static_cast<char>(alto * 16 + baixo);
        i += 2;
    }
    return r;
}

} // namespace

const std::string_view TkoCripto64::kAlfabeto = kA;
const std::string_view kMarcadorCredencial = kMarcador;

std::string TkoCripto64::Criptografar(std::string_view cOrigem)
{
    // Output is exactly twice the input, and every slot is overwritten below.
    std::string r(cOrigem.size() * 2, '\0');
    std::size_t k = 0;
    for (std::size_t i = 0; i < cOrigem.size(); ++i) {
        const int p = kIndiceA[static_cast<unsigned char>(cOrigem[i])];
        if (p < 0) {
            NaoEBase64();
        }
        // The index wraps from 13 to 0, so character i uses table i mod 14.
        const std::size_t proxima = k + 1 > kTabelas - 1 ? 0 : k + 1;
        const char principal = kT[k][static_cast<std::size_t>(p)];
        // The check is the alphabet character at the plain character's position in the next table.
        // That position depends only on the plain character and the index, so the main character
        // determines the check.
        const char verificador =
            kA[static_cast<std::size_t>(kIndiceT[proxima][static_cast<unsigned char>(cOrigem[i])])];
        // Positions counted from 1: odd positions put the main character first, even ones the check character.
        const bool impar = i % 2 == 0;
        r[2 * i] = impar ? principal : verificador;
        r[2 * i + 1] = impar ? verificador : principal;
        k = proxima;
    }
    return r;
}

std::string TkoCripto64::Decriptografar(std::string_view cOrigem)
{
    if (!SoAlfabeto(cOrigem)) {
        NaoEBase64();
    }
    std::string r;
    r.reserve(cOrigem.size() / 2);
    std::size_t k = 0;
    for (std::size_t j = 0; 2 * j + 1 <= cOrigem.size(); ++j) {
        // Main characters sit at 0, 3, 4, 7, 8 and so on, because odd pairs (counted from 1) put
        // the main character first and even pairs put it second; a 4-character input reads 0 and
        // 3.
        const std::size_t pos = j % 2 == 0 ? 2 * j : 2 * j + 1; // from 0
        if (pos >= cOrigem.size()) {
            break; // odd length: the last pair lacks its main character
        }
        // The main character's position in table k is the plain character's position in kA.
        r += kA[static_cast<std::size_t>(kIndiceT[k][static_cast<unsigned char>(cOrigem[pos])])];
        k = k + 1 > kTabelas - 1 ? 0 : k + 1;
    }
    return r;
}

std::string CifrarCredencial(std::string_view valor, bool comBase64)
{
    const std::string simples = comBase64 ? CodificarBase64(valor) : std::string(valor);
    // When the value, or its Base64 text, is all letters and digits, the plain path stores it as
    // before. Any other value is escaped from the raw bytes, never from its Base64, whatever
    // comBase64 says.
    if (SoAlfabeto(simples)) {
        return TkoCripto64::Criptografar(simples);
    }
    std::string r(kMarcador);
    r += TkoCripto64::Criptografar(Escapar(valor));
    return r;
}

std::string DecifrarCredencial(std::string_view texto, bool comBase64)
{
    // Marker texts take the escaped path and ignore comBase64, matching CifrarCredencial, which
    // never applies Base64 there.
    if (texto.substr(0, kMarcador.size()) == kMarcador) {
        return Desescapar(TkoCripto64::Decriptografar(texto.substr(kMarcador.size())));
    }
    const std::string simples = TkoCripto64::Decriptografar(texto);
    return comBase64 ? DecodificarBase64(simples) : simples;
}

} // namespace tecoro
