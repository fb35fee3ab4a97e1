/*
 * Reads a payment method's client certificate, from a PKCS#12 file or from certificate and key
 * files in PEM or DER, and reports its notAfter moment in local time or a Portuguese reason. Files
 * are read whole into memory and parsed through libcrypto functions reached by Cripto(), which
 * throws when the library is unusable. The unique_ptr aliases free each OpenSSL object on every
 * return path. LerCertificadoDoMeio picks the files by convenio, and AvisosDeValidade turns many
 * readings into notices.
 */
#include "pix/TValidadeCertificado.h"

#include "domain/TkoMeioPgto.h"
#include "platform/TkoCripto.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>

namespace tecoro {

using plataforma::Cripto;

namespace {

// Deleter calling the bound free function named by the member pointer F, reached through Cripto()
// at each release.
template <auto plataforma::TkoCripto::*F> struct TLiberar
{
    template <class P> void operator()(P* p) const { (Cripto().*F)(p); }
};
using TBio = std::unique_ptr<BIO, TLiberar<&plataforma::TkoCripto::BIO_free>>;
using TX509 = std::unique_ptr<X509, TLiberar<&plataforma::TkoCripto::X509_free>>;
using TChave = std::unique_ptr<EVP_PKEY, TLiberar<&plataforma::TkoCripto::EVP_PKEY_free>>;
using TPkcs12 = std::unique_ptr<PKCS12, TLiberar<&plataforma::TkoCripto::PKCS12_free>>;

bool LerArquivo(const std::string& caminho, std::string& conteudo)
{
    std::ifstream in(caminho, std::ios::binary);
    if (!in) {
        return false;
    }
    // Reading to the end sets eof and fail, so only bad() marks a read error; an empty file
    // succeeds with empty content.
    conteudo.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

TBio Memoria(const std::string& conteudo)
{
    // BIO_new_mem_buf reads the string's bytes in place, so conteudo must outlive the returned
    // BIO.
    return TBio(Cripto().BIO_new_mem_buf(conteudo.data(), static_cast<int>(conteudo.size())));
}

// A callback that gives the password to an encrypted PEM key (and never asks on the terminal).
int Senha(char* buf, int tamanho, int, void* dados)
{
    const auto& senha = *static_cast<const std::string*>(dados);
    // Copies at most tamanho bytes, without a terminator, and returns that count: a 5-byte
    // password with a 1024-byte buffer gives 5.
    const int n = static_cast<int>(senha.size()) < tamanho ? static_cast<int>(senha.size()) : tamanho;
    senha.copy(buf, static_cast<std::size_t>(n));
    return n;
}

TLeituraCertificado Falha(std::string motivo)
{
    // Clears libcrypto's error queue so a failed attempt leaves nothing behind for a later call on
    // this thread; Lido stays false.
    Cripto().ERR_clear_error();
    TLeituraCertificado r;
    r.Motivo = std::move(motivo);
    return r;
}

TLeituraCertificado Validade(X509* certificado)
{
    Cripto().ERR_clear_error(); // a PEM attempt before a DER success leaves its errors behind
    TLeituraCertificado r;
    std::tm utc{};
    if (Cripto().ASN1_TIME_to_tm(Cripto().X509_get0_notAfter(certificado), &utc) != 1) {
        return Falha("data de validade ilegível");
    }
    // timegm reads the broken-down time as UTC and localtime_r turns that instant into local
    // fields; tm_year counts from 1900 and tm_mon from 0, hence the offsets below.
    const std::time_t t = timegm(&utc);
    std::tm local{};
    localtime_r(&t, &local);
    r.Lido = true;
    r.Validade = TDataHora::Criar(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                  local.tm_sec);
    return r;
}

} // namespace

TLeituraCertificado LerCertificadoPFX(const std::string& arquivo, const std::string& senha)
{
    std::string conteudo;
    if (!LerArquivo(arquivo, conteudo)) {
        return Falha("arquivo não encontrado ou sem permissão de leitura: " + arquivo);
    }
    TBio bio = Memoria(conteudo);
    TPkcs12 p12(Cripto().d2i_PKCS12_bio(bio.get(), nullptr));
    if (!p12) {
        return Falha("não é um arquivo PFX (PKCS#12): " + arquivo);
    }
    EVP_PKEY* chave = nullptr;
    X509* certificado = nullptr;
    // Only the key and leaf certificate are requested; the chain argument is null, so bundled
    // authority certificates are not extracted.
    if (Cripto().PKCS12_parse(p12.get(), senha.c_str(), &chave, &certificado, nullptr) != 1) {
        return Falha("senha do PFX incorreta ou arquivo danificado: " + arquivo);
    }
    // Owners take both outputs at once so they are freed on every return below; the key is taken
    // only to be released.
    TChave chaveDono(chave);
    TX509 certificadoDono(certificado);
    if (!certificado) {
        return Falha("o PFX não contém o certificado do cliente: " + arquivo);
    }
    return Validade(certificado);
}

TLeituraCertificado LerCertificadoArquivo(const std::string& certificado, const std::string& chave,
                                          const std::string& senha)
{
    std::string conteudo;
    if (!LerArquivo(certificado, conteudo)) {
        return Falha("arquivo não encontrado ou sem permissão de leitura: " + certificado);
    }
    TX509 x509(Cripto().PEM_read_bio_X509(Memoria(conteudo).get(), nullptr, nullptr, nullptr));
    if (!x509) {
        // The DER attempt needs its own BIO, because the PEM attempt's temporary BIO was freed at
        // the end of its statement.
        x509.reset(Cripto().d2i_X509_bio(Memoria(conteudo).get(), nullptr));
    }
    if (!x509) {
        return Falha("não é um certificado (PEM ou DER): " + certificado);
    }
    // An empty key path skips the key check, so only the certificate is read.
    if (!chave.empty()) {
        std::string conteudoChave;
        if (!LerArquivo(chave, conteudoChave)) {
            return Falha("arquivo não encontrado ou sem permissão de leitura: " + chave);
        }
        // A local copy, because Senha receives the password through a non-const void pointer; the
        // DER fallback below takes no password.
        std::string s = senha;
        TChave pkey(Cripto().PEM_read_bio_PrivateKey(Memoria(conteudoChave).get(), nullptr, &Senha, &s));
        if (!pkey) {
            pkey.reset(Cripto().d2i_PrivateKey_bio(Memoria(conteudoChave).get(), nullptr));
        }
        if (!pkey) {
            return Falha("não é uma chave privada legível (PEM ou DER; senha?): " + chave);
        }
        if (Cripto().X509_check_private_key(x509.get(), pkey.get()) != 1) {
            return Falha("a chave privada não pertence ao certificado: " + chave);
        }
    }
    return Validade(x509.get());
}

bool LerCertificadoDoMeio(const TkoMeioPgto& m, TLeituraCertificado& leitura)
{
    auto arquivos = [&](const std::string& certificado, const std::string& chave) {
        // False only when both paths are empty; a single filled path still reads, and an empty
        // certificate path then fails as a file not found.
        if (certificado.empty() && chave.empty()) {
            return false;
        }
        leitura = LerCertificadoArquivo(certificado, chave);
        return true;
    };
    if (m.Convenio == kConvenioSantander) {
        if (m.SantanderArquivoPFX.empty()) {
            return false;
        }
        leitura = LerCertificadoPFX(m.SantanderArquivoPFX, m.SantanderSenhaPFX);
        return true;
    }
    if (m.Convenio == kConvenioPagSeguro) {
        return arquivos(m.PagSeguroCertificado, m.PagSeguroArquivoChavePrivada);
    }
    if (m.Convenio == kConvenioSicredi) {
        return arquivos(m.SicrediCertificado, m.SicrediArquivoChavePrivada);
    }
    if (m.Convenio == kConvenioSicoob) {
        return arquivos(m.SicoobArquivoCertificado, m.SicoobArquivoChavePrivada);
    }
    if (m.Convenio == kConvenioItau) {
        return arquivos(m.ItauArquivoCertificado, m.ItauArquivoChavePrivada);
    }
    // Any other convenio has no client certificate here; leitura is left untouched.
    return false;
}

std::vector<std::string> AvisosDeValidade(const std::vector<const TkoMeioPgto*>& meios, TDataHora agora, int diasAntes)
{
    std::vector<std::string> avisos;
    for (const TkoMeioPgto* m : meios) {
        TLeituraCertificado l;
        // Null entries and methods without a certificate give no notice; each remaining method
        // gives at most one.
        if (m == nullptr || !LerCertificadoDoMeio(*m, l)) {
            continue;
        }
        const std::string nome = "O certificado do meio de pagamento \"" + m->Descricao + "\"";
        if (!l.Lido) {
            avisos.push_back(nome + " não pôde ser lido: " + l.Motivo);
        }
        else if (l.Validade <= agora) {
            avisos.push_back(nome + " venceu em " + l.Validade.Formatar("dd/mm/yyyy") +
                             ": o banco recusará as cobranças até que seja trocado.");
        }
        else if (l.Validade - agora <= std::chrono::hours(24) * diasAntes) {
            // Rounded up: 9.99 days left are 10 days to act, not 9.
            const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(l.Validade - agora).count();
            // Example: 9.5 days left is 820800 s, and (820800 + 86399) / 86400 = 10; exactly 86400
            // s gives 1; anything under 86400 s gives 0, shown as less than a day.
            const auto dias = segundos < 86400 ? 0 : (segundos + 86399) / 86400;
            avisos.push_back(nome + " vence em " + l.Validade.Formatar("dd/mm/yyyy") + " (" +
                             (dias == 0 ? std::string("menos de um dia") : std::to_string(dias) + " dia(s)") +
                             "): providencie a renovação junto ao banco.");
        }
    }
    return avisos;
}

} // namespace tecoro
