/*
 * Holds client-certificate material: either a PKCS#12 bundle or a certificate and key pair, each
 * given as content or as a file path. Each setter empties its counterpart, so content and path
 * never both hold a value. The Usa* predicates, which subclasses may narrow by method and URL,
 * decide what ConfigurarCertificado hands to the HTTP client's TLS settings. PEM contents become
 * DER on the way, through a line scanner and a Base64 decoder. The PFX password is kept XOR-masked
 * under a key taken from the clock.
 */
#include "pix/TPSPCertificate.h"

#include "domain/TkoRelogio.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace tecoro {

namespace {

std::string Aparado(const std::string& v)
{
    const auto ini = v.find_first_not_of(" \t\r\n");
    if (ini == std::string::npos) {
        return {};
    }
    // Keeps the span from the first to the last non-blank character, so "  a b \n" becomes "a b".
    return v.substr(ini, v.find_last_not_of(" \t\r\n") - ini + 1);
}

// Symmetric: the same call unmasks. Bytes equal to their key byte stay as they are, so no zero appears.
std::string Mascarar(const std::string& texto, const std::string& chave)
{
    if (texto.empty() || chave.empty()) {
        return texto;
    }
    std::string r = texto;
    for (size_t i = 0; i < r.size(); ++i) {
        // The key repeats cyclically over the text.
        const char k = chave[i % chave.size()];
        if (r[i] != k) {
            r[i] = static_cast<char>(r[i] ^ k);
        }
    }
    return r;
}

std::string Maiusculas(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::string DecodificarBase64(const std::string& texto)
{
    std::string saida;
    // Bits pile up six per Base64 character and leave eight at a time. Only the low bits still
    // pending matter, so the unsigned wrap of the shift does no harm. Example "TWE=": T=19 and
    // W=22 give 1238 with 12 bits, emitting 1238>>4 = 77 ('M'). E=4 brings it to 10 bits, emitting
    // 97 ('a'). '=' stops the loop, giving "Ma".
    std::uint32_t acumulado = 0;
    int bits = 0;
    for (unsigned char c : texto) {
        int v;
        if (c >= 'A' && c <= 'Z') {
            v = c - 'A';
        }
        else if (c >= 'a' && c <= 'z') {
            v = c - 'a' + 26;
        }
        else if (c >= '0' && c <= '9') {
            v = c - '0' + 52;
        }
        else if (c == '+') {
            v = 62;
        }
        else if (c == '/') {
            v = 63;
        }
        else if (c == '=') {
            break;
        }
        else {
            continue; // line breaks and blanks inside the body
        }
        acumulado = (acumulado << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            saida.push_back(static_cast<char>((acumulado >> bits) & 0xFF));
        }
    }
    return saida;
}

} // namespace

std::string ConverterPEMParaDER(const std::string& texto)
{
    const auto inicio = texto.find("BEGIN");
    // This quick test is case-sensitive, so a text without "BEGIN" and a later "END" is passed
    // through as is.
    if (inicio == std::string::npos || texto.find("END", inicio + 5) == std::string::npos) {
        return texto;
    }
    std::string corpo;
    bool dentro = false;
    size_t pos = 0;
    while (pos < texto.size()) {
        auto fim = texto.find('\n', pos);
        if (fim == std::string::npos) {
            fim = texto.size();
        }
        const std::string linha = texto.substr(pos, fim - pos);
        // The opening line is found without regard to case, but the closing armour line is matched
        // with case.
        const std::string maiuscula = Maiusculas(linha);
        if (!dentro) {
            dentro = maiuscula.find("BEGIN") != std::string::npos;
        }
        else if (linha.find("-----END") != std::string::npos) {
            break; // Base64 lines may hold "end" in any case; only the armour line closes the body
        }
        else {
            corpo += linha;
        }
        pos = fim + 1;
    }
    return DecodificarBase64(corpo);
}

void TPSPCertificate::SetArquivoCertificado(const std::string& v)
{
    FArquivoCertificado = Aparado(v);
    FCertificado.clear();
}

void TPSPCertificate::SetArquivoChavePrivada(const std::string& v)
{
    FArquivoChavePrivada = Aparado(v);
    FChavePrivada.clear();
}

void TPSPCertificate::SetArquivoPFX(const std::string& v)
{
    FArquivoPFX = Aparado(v);
    FPFX.clear();
}

void TPSPCertificate::SetCertificado(const std::string& v)
{
    FCertificado = v;
    FArquivoCertificado.clear();
}

void TPSPCertificate::SetChavePrivada(const std::string& v)
{
    FChavePrivada = v;
    FArquivoChavePrivada.clear();
}

void TPSPCertificate::SetPFX(const std::string& v)
{
    FPFX = Aparado(v);
    FArquivoPFX.clear();
}

std::string TPSPCertificate::SenhaPFX() const
{
    return Mascarar(FSenhaPFX, fK);
}

void TPSPCertificate::SetSenhaPFX(const std::string& v)
{
    // Setting the same password again keeps the current key instead of masking anew.
    if (!fK.empty() && Mascarar(v, fK) == FSenhaPFX) {
        return;
    }
    // A new key is made on each change, taken from the current clock time.
    fK = Agora().Formatar("hhnnsszzz");
    FSenhaPFX = Mascarar(v, fK);
}

bool TPSPCertificate::UsaPFX(const std::string&, const std::string&) const
{
    return !FPFX.empty() || !FArquivoPFX.empty();
}

bool TPSPCertificate::UsaCertificado(const std::string&, const std::string&) const
{
    return !FCertificado.empty() || !FArquivoCertificado.empty();
}

bool TPSPCertificate::UsaChavePrivada(const std::string&, const std::string&) const
{
    return !FChavePrivada.empty() || !FArquivoChavePrivada.empty();
}

void TPSPCertificate::ConfigurarCertificado(THttpCliente& http, const std::string& metodo, const std::string& url) const
{
    auto& tls = http.TLS;
    // The PFX wins: once it is used, no certificate or key is passed on. An empty password leaves
    // any earlier one on the client.
    if (UsaPFX(metodo, url)) {
        if (!FPFX.empty()) {
            tls.PFX = FPFX;
        }
        else if (!FArquivoPFX.empty()) {
            tls.ArquivoPFX = FArquivoPFX;
        }
        if (const std::string senha = SenhaPFX(); !senha.empty()) {
            tls.Senha = senha;
        }
        return;
    }
    if (UsaCertificado(metodo, url)) {
        if (!FCertificado.empty()) {
            tls.Certificado = ConverterPEMParaDER(FCertificado);
        }
        else if (!FArquivoCertificado.empty()) {
            tls.ArquivoCertificado = FArquivoCertificado;
        }
    }
    if (UsaChavePrivada(metodo, url)) {
        if (!FChavePrivada.empty()) {
            tls.ChavePrivada = ConverterPEMParaDER(FChavePrivada);
        }
        else if (!FArquivoChavePrivada.empty()) {
            tls.ArquivoChavePrivada = FArquivoChavePrivada;
        }
    }
}

} // namespace tecoro
