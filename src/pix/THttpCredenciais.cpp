#include "pix/THttpCredenciais.h"

#include "pix/TSsl.h"
#include "platform/TkoCripto.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace tecoro {

using plataforma::Cripto;

namespace {

// OpenSSL's last error text ("error:...:reason"), emptying its queue.
std::string ErroOpenSSL()
{
    std::string texto;
    if (unsigned long e = Cripto().ERR_peek_last_error()) {
        char buf[256];
        Cripto().ERR_error_string_n(e, buf, sizeof buf);
        texto = buf;
    }
    Cripto().ERR_clear_error();
    return texto;
}

bool LerArquivo(const std::string& caminho, std::string& conteudo)
{
    std::ifstream f(caminho, std::ios::binary);
    if (!f) {
        return false;
    }
    conteudo.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

bool ArquivoExiste(const std::string& caminho)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(caminho, ec);
}

// A PEM key file that asks for a password: a failure to load it is most likely a wrong password.
bool ChaveCifrada(const std::string& caminho)
{
    std::string conteudo;
    return LerArquivo(caminho, conteudo) && (conteudo.find("ENCRYPTED") != std::string::npos);
}

// Whether the key just refused was refused for not matching the certificate already loaded.
bool ChaveDeOutroCertificado()
{
    return ERR_GET_REASON(Cripto().ERR_peek_last_error()) == X509_R_KEY_VALUES_MISMATCH;
}

// Hands the key password to OpenSSL while the context is being set up.
int SenhaDaChave(char* buf, int tamanho, int /*gravar*/, void* dados)
{
    const auto* senha = static_cast<const std::string*>(dados);
    const int n = std::min<int>(tamanho, static_cast<int>(senha->size()));
    std::copy_n(senha->data(), n, buf);
    return n;
}

TFalhaCredencial Falhou(std::string motivo)
{
    return {std::move(motivo), ErroOpenSSL()};
}

TFalhaCredencial CarregarPFX(const TSsl& s, SSL_CTX* ctx, const TConfiguracaoTLS& c)
{
    std::string bytes = c.PFX;
    if (bytes.empty()) {
        if (!ArquivoExiste(c.ArquivoPFX)) {
            return {"Arquivo do certificado PFX não encontrado: " + c.ArquivoPFX, {}};
        }
        if (!LerArquivo(c.ArquivoPFX, bytes)) {
            return {"Arquivo do certificado PFX ilegível: " + c.ArquivoPFX, {}};
        }
    }
    BIO* bio = Cripto().BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
    PKCS12* p12 = bio ? Cripto().d2i_PKCS12_bio(bio, nullptr) : nullptr;
    Cripto().BIO_free(bio);
    if (!p12) {
        return Falhou(c.ArquivoPFX.empty() ? "Certificado PFX inválido" : "Certificado PFX inválido: " + c.ArquivoPFX);
    }
    // An empty password may have been stored as no password at all.
    if (Cripto().PKCS12_mac_present(p12) && Cripto().PKCS12_verify_mac(p12, c.Senha.c_str(), -1) != 1 &&
        !(c.Senha.empty() && Cripto().PKCS12_verify_mac(p12, nullptr, 0) == 1)) {
        Cripto().PKCS12_free(p12);
        return Falhou("Senha do certificado PFX incorreta");
    }
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* cadeia = nullptr;
    const bool lido = Cripto().PKCS12_parse(p12, c.Senha.c_str(), &chave, &cert, &cadeia) == 1;
    Cripto().PKCS12_free(p12);
    TFalhaCredencial erro;
    if (!lido || !cert || !chave) {
        erro = Falhou("Certificado PFX sem certificado ou chave utilizáveis");
    }
    else if (s.UseCertificate(ctx, cert) != 1 || s.UsePrivateKey(ctx, chave) != 1) {
        erro = Falhou("Certificado ou chave do PFX recusados");
    }
    else {
        // What SSL_CTX_clear_chain_certs and SSL_CTX_add1_chain_cert expand to.
        s.Ctrl(ctx, SSL_CTRL_CHAIN, 0, nullptr);
        for (int i = 0; cadeia && i < Cripto().NumX509(cadeia); ++i) {
            if (s.Ctrl(ctx, SSL_CTRL_CHAIN_CERT, 1, Cripto().X509Em(cadeia, i)) != 1) {
                erro = Falhou("Cadeia do certificado PFX recusada");
                break;
            }
        }
    }
    Cripto().EVP_PKEY_free(chave);
    Cripto().X509_free(cert);
    Cripto().LiberarX509s(cadeia);
    return erro;
}

} // namespace

// "dd/mm/yyyy" (local date) of the certificate's end of validity when it has passed; empty otherwise.
std::string VencimentoPassado(const X509* cert)
{
    const ASN1_TIME* fim = cert ? Cripto().X509_get0_notAfter(cert) : nullptr;
    if (!fim || Cripto().X509_cmp_current_time(fim) > 0) {
        return {};
    }
    std::tm utc{};
    if (Cripto().ASN1_TIME_to_tm(fim, &utc) != 1) {
        return "data desconhecida";
    }
    const std::time_t t = timegm(&utc);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%d/%m/%Y", &local);
    return buf;
}

// Loads the client credentials into a fresh TLS context. Every step that is asked for and fails
// fails the connection.
TFalhaCredencial InstalarAutoridades(SSL_CTX* ctx, const std::string& arquivoCA)
{
    // Parsing the system's bundle costs more than a handshake on loopback; a store built once per bundle is
    // shared (reference-counted, read-only) by every context of every thread.
    static std::mutex mutex;
    // Kept until the process ends: contexts of other threads may still use a store at exit.
    static auto& lojas = *new std::map<std::string, X509_STORE*>();
    if (!arquivoCA.empty() && !ArquivoExiste(arquivoCA)) {
        return {"Arquivo de autoridades confiáveis não encontrado: " + arquivoCA, {}};
    }
    const TSsl* ssl = Ssl();
    if (ssl == nullptr) {
        return {"Biblioteca TLS (libssl.so.3) não encontrada", {}};
    }
    std::lock_guard trava(mutex);
    X509_STORE*& loja = lojas[arquivoCA];
    if (loja == nullptr) {
        X509_STORE* nova = ssl->StoreNew();
        if (nova == nullptr || ssl->StoreSetDefaultPaths(nova) != 1 ||
            (!arquivoCA.empty() && ssl->StoreLoadFile(nova, arquivoCA.c_str()) != 1)) {
            if (nova != nullptr) {
                ssl->StoreFree(nova);
            }
            lojas.erase(arquivoCA);
            return Falhou("Arquivo de autoridades confiáveis inválido: " + arquivoCA);
        }
        Cripto().ERR_clear_error(); // a missing system folder is no failure
        loja = nova;
    }
    ssl->Set1CertStore(ctx, loja);
    return {};
}

class TCredenciaisCliente
{
public:
    // What a file was when its contents were read: a file replaced, rewritten or touched since reads differently.
    struct TSelo
    {
        bool Existe = false;
        dev_t Dispositivo = 0;
        ino_t Inode = 0;
        off_t Tamanho = 0;
        long long ModificadoNs = 0;

        bool operator==(const TSelo&) const = default;
    };

    TCredenciaisCliente(TConfiguracaoTLS material, std::array<TSelo, 3> selos, SSL_CTX* modelo)
        : Material(std::move(material)), Selos(selos), Modelo(modelo)
    {
    }
    ~TCredenciaisCliente()
    {
        if (const TSsl* s = Ssl(); s != nullptr && Modelo != nullptr) {
            s->CtxFree(Modelo);
        }
    }
    TCredenciaisCliente(const TCredenciaisCliente&) = delete;
    TCredenciaisCliente& operator=(const TCredenciaisCliente&) = delete;

    bool Serve(const TConfiguracaoTLS& material, const std::array<TSelo, 3>& selos) const
    {
        return Material == material && Selos == selos;
    }

    const TConfiguracaoTLS Material;
    const std::array<TSelo, 3> Selos;
    SSL_CTX* const Modelo; // holds the certificate, its chain and the key; never used for a connection
};

namespace {

// Reads the client credentials of c into ctx.
TFalhaCredencial LerCredenciais(SSL_CTX* ctx, const TConfiguracaoTLS& c)
{
    const TSsl* ssl = Ssl();
    if (ssl == nullptr) {
        return {"Biblioteca TLS (libssl.so.3) não encontrada", {}};
    }
    const TSsl& s = *ssl;
    Cripto().ERR_clear_error();
    s.SetDefaultPasswdCb(ctx, SenhaDaChave);
    s.SetDefaultPasswdCbUserdata(ctx, const_cast<std::string*>(&c.Senha));
    struct TLimparSenha
    {
        const TSsl& S;
        SSL_CTX* Ctx;
        ~TLimparSenha()
        {
            S.SetDefaultPasswdCb(Ctx, nullptr);
            S.SetDefaultPasswdCbUserdata(Ctx, nullptr);
        }
    } limparSenha{s, ctx};

    bool temCertificado = false, temChave = false;
    if (!c.ArquivoCertificado.empty()) {
        const char* arq = c.ArquivoCertificado.c_str();
        if (!ArquivoExiste(c.ArquivoCertificado)) {
            return {"Arquivo do certificado do cliente não encontrado: " + c.ArquivoCertificado, {}};
        }
        if (s.UseCertificateChainFile(ctx, arq) != 1) {
            Cripto().ERR_clear_error();
            if (s.UseCertificateFile(ctx, arq, SSL_FILETYPE_PEM) != 1) {
                Cripto().ERR_clear_error();
                if (s.UseCertificateFile(ctx, arq, SSL_FILETYPE_ASN1) != 1) {
                    return Falhou("Certificado do cliente inválido: " + c.ArquivoCertificado);
                }
            }
        }
        temCertificado = true;
    }
    if (!c.Certificado.empty()) {
        if (s.UseCertificateASN1(ctx, static_cast<int>(c.Certificado.size()),
                                 reinterpret_cast<const unsigned char*>(c.Certificado.data())) != 1) {
            return Falhou("Certificado do cliente inválido");
        }
        temCertificado = true;
    }
    if (!c.ArquivoChavePrivada.empty()) {
        const char* arq = c.ArquivoChavePrivada.c_str();
        if (!ArquivoExiste(c.ArquivoChavePrivada)) {
            return {"Arquivo da chave privada não encontrado: " + c.ArquivoChavePrivada, {}};
        }
        if (s.UsePrivateKeyFile(ctx, arq, SSL_FILETYPE_PEM) != 1) {
            if (ChaveDeOutroCertificado()) {
                return Falhou("A chave privada não corresponde ao certificado do cliente");
            }
            TFalhaCredencial pem = Falhou(ChaveCifrada(c.ArquivoChavePrivada)
                                              ? "Senha da chave privada incorreta: " + c.ArquivoChavePrivada
                                              : "Chave privada inválida: " + c.ArquivoChavePrivada);
            if (s.UsePrivateKeyFile(ctx, arq, SSL_FILETYPE_ASN1) != 1) {
                Cripto().ERR_clear_error();
                return pem;
            }
        }
        temChave = true;
    }
    if (!c.ChavePrivada.empty()) {
        const auto* p = reinterpret_cast<const unsigned char*>(c.ChavePrivada.data());
        const long n = static_cast<long>(c.ChavePrivada.size());
        if (s.UsePrivateKeyASN1(EVP_PKEY_RSA, ctx, p, n) != 1) {
            // Not a bare RSA key: accept PKCS#8 and other key types too.
            Cripto().ERR_clear_error();
            EVP_PKEY* chave = Cripto().d2i_AutoPrivateKey(nullptr, &p, n);
            const bool ok = chave && s.UsePrivateKey(ctx, chave) == 1;
            Cripto().EVP_PKEY_free(chave);
            if (!ok) {
                return Falhou(ChaveDeOutroCertificado() ? "A chave privada não corresponde ao certificado do cliente"
                                                        : "Chave privada inválida");
            }
        }
        temChave = true;
    }
    if (!c.PFX.empty() || !c.ArquivoPFX.empty()) {
        if (auto erro = CarregarPFX(s, ctx, c); !erro.Vazia()) {
            return erro;
        }
        temCertificado = temChave = true;
    }
    if (temCertificado && temChave && s.CheckPrivateKey(ctx) != 1) {
        return Falhou("A chave privada não corresponde ao certificado do cliente");
    }
    return {};
}

TCredenciaisCliente::TSelo SeloDe(const std::string& caminho)
{
    TCredenciaisCliente::TSelo selo;
    struct stat st
    {
    };
    if (!caminho.empty() && ::stat(caminho.c_str(), &st) == 0) {
        selo = {true, st.st_dev, st.st_ino, st.st_size,
                static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return selo;
}

// The part of a configuration that makes the client's credentials.
TConfiguracaoTLS MaterialDe(const TConfiguracaoTLS& c)
{
    TConfiguracaoTLS m = c;
    m.ArquivoCA.clear();
    m.Protocolos = 0;
    return m;
}

bool TemCredenciais(const TConfiguracaoTLS& c)
{
    return !c.ArquivoCertificado.empty() || !c.Certificado.empty() || !c.ArquivoChavePrivada.empty() ||
           !c.ChavePrivada.empty() || !c.ArquivoPFX.empty() || !c.PFX.empty();
}

std::array<TCredenciaisCliente::TSelo, 3> SelosDe(const TConfiguracaoTLS& m)
{
    return {SeloDe(m.ArquivoCertificado), SeloDe(m.ArquivoChavePrivada), SeloDe(m.ArquivoPFX)};
}

} // namespace

std::shared_ptr<const TCredenciaisCliente> ObterCredenciais(const TConfiguracaoTLS& c,
                                                            std::shared_ptr<const TCredenciaisCliente> guardadas,
                                                            TFalhaCredencial& erro)
{
    erro = {};
    if (!TemCredenciais(c)) {
        return nullptr;
    }
    const TSsl* ssl = Ssl();
    if (ssl == nullptr) {
        erro = {"Biblioteca TLS (libssl.so.3) não encontrada", {}};
        return nullptr;
    }
    TConfiguracaoTLS material = MaterialDe(c);
    // Taken before reading: a file changed while it is read is read again at the next connection.
    const auto selos = SelosDe(material);
    if (guardadas && guardadas->Serve(material, selos)) {
        return guardadas;
    }
    // Held only while a client holds them: a method saved with other credentials drops its old ones with its
    // client. Kept until the process ends, like the authorities' stores.
    static std::mutex mutex;
    static auto& emUso = *new std::vector<std::weak_ptr<const TCredenciaisCliente>>();
    {
        std::lock_guard trava(mutex);
        std::erase_if(emUso, [](const auto& w) { return w.expired(); });
        for (const auto& w : emUso) {
            if (auto outra = w.lock(); outra && outra->Serve(material, selos)) {
                return outra;
            }
        }
    }
    SSL_CTX* modelo = ssl->CtxNew(ssl->ClientMethod());
    if (modelo == nullptr) {
        erro = Falhou("Biblioteca TLS sem memória para as credenciais do cliente");
        return nullptr;
    }
    erro = LerCredenciais(modelo, material);
    if (!erro.Vazia()) {
        ssl->CtxFree(modelo);
        return nullptr;
    }
    auto lidas = std::make_shared<const TCredenciaisCliente>(std::move(material), selos, modelo);
    std::lock_guard trava(mutex);
    emUso.push_back(lidas);
    return lidas;
}

TFalhaCredencial CarregarCredenciais(SSL_CTX* ctx, const TConfiguracaoTLS& c,
                                     std::shared_ptr<const TCredenciaisCliente>& guardadas)
{
    const TSsl* ssl = Ssl();
    if (ssl == nullptr) {
        return {"Biblioteca TLS (libssl.so.3) não encontrada", {}};
    }
    const TSsl& s = *ssl;
    Cripto().ERR_clear_error();
    if (TFalhaCredencial f = InstalarAutoridades(ctx, c.ArquivoCA); !f.Vazia()) {
        return f;
    }
    if (c.Protocolos != 0) {
        long sem = 0;
        if (!(c.Protocolos & ptlsTLS1)) {
            sem |= SSL_OP_NO_TLSv1;
        }
        if (!(c.Protocolos & ptlsTLS11)) {
            sem |= SSL_OP_NO_TLSv1_1;
        }
        if (!(c.Protocolos & ptlsTLS12)) {
            sem |= SSL_OP_NO_TLSv1_2;
        }
        if (!(c.Protocolos & ptlsTLS13)) {
            sem |= SSL_OP_NO_TLSv1_3;
        }
        s.SetOptions(ctx, sem);
    }

    TFalhaCredencial erro;
    guardadas = ObterCredenciais(c, std::move(guardadas), erro);
    if (!erro.Vazia() || !guardadas) {
        return erro;
    }
    // The connection's context takes references to what was read: nothing is parsed again.
    SSL_CTX* modelo = guardadas->Modelo;
    X509* certificado = s.Get0Certificate(modelo);
    EVP_PKEY* chave = s.Get0PrivateKey(modelo);
    STACK_OF(X509)* cadeia = nullptr;
    s.Ctrl(modelo, SSL_CTRL_GET_CHAIN_CERTS, 0, &cadeia);
    if (certificado != nullptr && s.UseCertificate(ctx, certificado) != 1) {
        return Falhou("Certificado do cliente inválido");
    }
    // What SSL_CTX_set1_chain expands to: the context copies the list and takes a reference to each certificate.
    if (cadeia != nullptr && Cripto().NumX509(cadeia) > 0 && s.Ctrl(ctx, SSL_CTRL_CHAIN, 1, cadeia) != 1) {
        return Falhou("Cadeia do certificado do cliente recusada");
    }
    if (chave != nullptr && s.UsePrivateKey(ctx, chave) != 1) {
        return Falhou("A chave privada não corresponde ao certificado do cliente");
    }
    return {};
}

} // namespace tecoro
