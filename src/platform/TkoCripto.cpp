/*
 * Binds every libcrypto function the program uses into one TkoCripto on the first call to
 * Cripto(), and gives later callers that same table. The && chain stops at the first missing
 * symbol, so Completa is true only when every member is bound. The function-local static is
 * constructed once, with thread-safe initialisation, so a failed binding is not retried and each
 * later Cripto() call throws the same runtime_error.
 */
#include "platform/TkoCripto.h"

#include "platform/TkoBiblioteca.h"

#include <stdexcept>

namespace tecoro::plataforma {

namespace {

struct TkoCriptoCarregada : TkoCripto
{
    // Set once by the constructor and read by Cripto() on every call.
    bool Completa = false;

    // Runs once, inside the static's initialisation; the first binding is what loads the library.
    TkoCriptoCarregada()
    {
        const auto b = TkoBibliotecaSistema::Cripto;
        Completa =
            LigarFuncao(ERR_clear_error, b, "ERR_clear_error") &&
            LigarFuncao(ERR_peek_last_error, b, "ERR_peek_last_error") &&
            LigarFuncao(ERR_error_string_n, b, "ERR_error_string_n") &&
            LigarFuncao(BIO_new_mem_buf, b, "BIO_new_mem_buf") && LigarFuncao(BIO_free, b, "BIO_free") &&
            LigarFuncao(X509_free, b, "X509_free") && LigarFuncao(X509_get0_notAfter, b, "X509_get0_notAfter") &&
            LigarFuncao(X509_cmp_current_time, b, "X509_cmp_current_time") &&
            LigarFuncao(X509_check_private_key, b, "X509_check_private_key") &&
            LigarFuncao(ASN1_TIME_to_tm, b, "ASN1_TIME_to_tm") && LigarFuncao(d2i_X509_bio, b, "d2i_X509_bio") &&
            LigarFuncao(PEM_read_bio_X509, b, "PEM_read_bio_X509") &&
            LigarFuncao(PEM_read_bio_PrivateKey, b, "PEM_read_bio_PrivateKey") &&
            LigarFuncao(d2i_PrivateKey_bio, b, "d2i_PrivateKey_bio") &&
            LigarFuncao(d2i_AutoPrivateKey, b, "d2i_AutoPrivateKey") &&
            LigarFuncao(EVP_PKEY_free, b, "EVP_PKEY_free") && LigarFuncao(d2i_PKCS12_bio, b, "d2i_PKCS12_bio") &&
            LigarFuncao(PKCS12_free, b, "PKCS12_free") && LigarFuncao(PKCS12_mac_present, b, "PKCS12_mac_present") &&
            LigarFuncao(PKCS12_verify_mac, b, "PKCS12_verify_mac") && LigarFuncao(PKCS12_parse, b, "PKCS12_parse") &&
            LigarFuncao(OPENSSL_sk_num, b, "OPENSSL_sk_num") && LigarFuncao(OPENSSL_sk_value, b, "OPENSSL_sk_value") &&
            LigarFuncao(OPENSSL_sk_pop_free, b, "OPENSSL_sk_pop_free") && LigarFuncao(EVP_md5, b, "EVP_md5") &&
            LigarFuncao(EVP_sha256, b, "EVP_sha256") && LigarFuncao(EVP_Digest, b, "EVP_Digest") &&
            LigarFuncao(EVP_EncodeBlock, b, "EVP_EncodeBlock") &&
            LigarFuncao(PKCS5_PBKDF2_HMAC, b, "PKCS5_PBKDF2_HMAC") && LigarFuncao(RAND_bytes, b, "RAND_bytes") &&
            LigarFuncao(CRYPTO_memcmp, b, "CRYPTO_memcmp");
    }
};

} // namespace

const TkoCripto& Cripto()
{
    static const TkoCriptoCarregada cripto;
    // Checked on every call rather than only at construction, so no caller ever receives a table
    // with null members.
    if (!cripto.Completa) {
        throw std::runtime_error("Biblioteca de criptografia (libcrypto.so.3) não encontrada");
    }
    return cripto;
}

} // namespace tecoro::plataforma
