/*
 * Binds libssl's context and store functions into one TSsl on the first call to Ssl(), and hands
 * that same table to every later caller. Ssl() answers null whenever any binding failed, so a
 * caller sees either every pointer set or none at all.
 */
#include "pix/TSsl.h"

#include "platform/TkoBiblioteca.h"

namespace tecoro {

namespace {

struct TSslCarregada : TSsl
{
    // True only when every binding in the chain below succeeded; the && chain stops at the first
    // missing symbol, leaving that member and all later ones null.
    bool Completa = false;

    TSslCarregada()
    {
        using plataforma::LigarFuncao;
        const auto b = plataforma::TkoBibliotecaSistema::Ssl;
        Completa = LigarFuncao(Ctrl, b, "SSL_CTX_ctrl") &&
                   LigarFuncao(CheckPrivateKey, b, "SSL_CTX_check_private_key") &&
                   LigarFuncao(LoadVerifyLocations, b, "SSL_CTX_load_verify_locations") &&
                   LigarFuncao(SetDefaultPasswdCb, b, "SSL_CTX_set_default_passwd_cb") &&
                   LigarFuncao(SetDefaultPasswdCbUserdata, b, "SSL_CTX_set_default_passwd_cb_userdata") &&
                   LigarFuncao(SetOptions, b, "SSL_CTX_set_options") &&
                   LigarFuncao(UsePrivateKey, b, "SSL_CTX_use_PrivateKey") &&
                   LigarFuncao(UsePrivateKeyASN1, b, "SSL_CTX_use_PrivateKey_ASN1") &&
                   LigarFuncao(UsePrivateKeyFile, b, "SSL_CTX_use_PrivateKey_file") &&
                   LigarFuncao(UseCertificate, b, "SSL_CTX_use_certificate") &&
                   LigarFuncao(UseCertificateASN1, b, "SSL_CTX_use_certificate_ASN1") &&
                   LigarFuncao(UseCertificateChainFile, b, "SSL_CTX_use_certificate_chain_file") &&
                   LigarFuncao(UseCertificateFile, b, "SSL_CTX_use_certificate_file") &&
                   LigarFuncao(Get0Certificate, b, "SSL_CTX_get0_certificate") &&
                   LigarFuncao(Set1CertStore, b, "SSL_CTX_set1_cert_store") && LigarFuncao(CtxNew, b, "SSL_CTX_new") &&
                   LigarFuncao(CtxFree, b, "SSL_CTX_free") && LigarFuncao(ClientMethod, b, "TLS_client_method") &&
                   LigarFuncao(Get0PrivateKey, b, "SSL_CTX_get0_privatekey") &&
                   LigarFuncao(StoreNew, b, "X509_STORE_new") && LigarFuncao(StoreFree, b, "X509_STORE_free") &&
                   LigarFuncao(StoreSetDefaultPaths, b, "X509_STORE_set_default_paths") &&
                   LigarFuncao(StoreLoadFile, b, "X509_STORE_load_file");
    }
};

} // namespace

const TSsl* Ssl()
{
    // A function-local static is built once, on the first call, with thread-safe initialisation,
    // so concurrent first calls bind the library only once and a failed binding is never retried.
    static const TSslCarregada ssl;
    return ssl.Completa ? &ssl : nullptr;
}

} // namespace tecoro
