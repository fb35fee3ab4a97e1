// libcrypto's functions the program calls, bound at their first use (TkoBiblioteca.h): the start of the
// program needs none of them (the hash of the seed file, the master password, client certificates and
// requests to a PSP come later or never), and loading the library is among the costliest of all. The members
// bear the library's own names.
#pragma once

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/safestack.h>
#include <openssl/x509.h>

namespace tecoro::plataforma {

struct TkoCripto
{
    decltype(&::ERR_clear_error) ERR_clear_error = nullptr;
    decltype(&::ERR_peek_last_error) ERR_peek_last_error = nullptr;
    decltype(&::ERR_error_string_n) ERR_error_string_n = nullptr;
    decltype(&::BIO_new_mem_buf) BIO_new_mem_buf = nullptr;
    decltype(&::BIO_free) BIO_free = nullptr;
    decltype(&::X509_free) X509_free = nullptr;
    decltype(&::X509_get0_notAfter) X509_get0_notAfter = nullptr;
    decltype(&::X509_cmp_current_time) X509_cmp_current_time = nullptr;
    decltype(&::X509_check_private_key) X509_check_private_key = nullptr;
    decltype(&::ASN1_TIME_to_tm) ASN1_TIME_to_tm = nullptr;
    decltype(&::d2i_X509_bio) d2i_X509_bio = nullptr;
    decltype(&::PEM_read_bio_X509) PEM_read_bio_X509 = nullptr;
    decltype(&::PEM_read_bio_PrivateKey) PEM_read_bio_PrivateKey = nullptr;
    decltype(&::d2i_PrivateKey_bio) d2i_PrivateKey_bio = nullptr;
    decltype(&::d2i_AutoPrivateKey) d2i_AutoPrivateKey = nullptr;
    decltype(&::EVP_PKEY_free) EVP_PKEY_free = nullptr;
    decltype(&::d2i_PKCS12_bio) d2i_PKCS12_bio = nullptr;
    decltype(&::PKCS12_free) PKCS12_free = nullptr;
    decltype(&::PKCS12_mac_present) PKCS12_mac_present = nullptr;
    decltype(&::PKCS12_verify_mac) PKCS12_verify_mac = nullptr;
    decltype(&::PKCS12_parse) PKCS12_parse = nullptr;
    decltype(&::OPENSSL_sk_num) OPENSSL_sk_num = nullptr;
    decltype(&::OPENSSL_sk_value) OPENSSL_sk_value = nullptr;
    decltype(&::OPENSSL_sk_pop_free) OPENSSL_sk_pop_free = nullptr;
    decltype(&::EVP_md5) EVP_md5 = nullptr;
    decltype(&::EVP_sha256) EVP_sha256 = nullptr;
    decltype(&::EVP_Digest) EVP_Digest = nullptr;
    decltype(&::EVP_EncodeBlock) EVP_EncodeBlock = nullptr;
    decltype(&::PKCS5_PBKDF2_HMAC) PKCS5_PBKDF2_HMAC = nullptr;
    decltype(&::RAND_bytes) RAND_bytes = nullptr;
    decltype(&::CRYPTO_memcmp) CRYPTO_memcmp = nullptr;

    // What the stack macros expand to, over the bound functions.
    int NumX509(const STACK_OF(X509) * pilha) const
    {
        return OPENSSL_sk_num(reinterpret_cast<const OPENSSL_STACK*>(pilha));
    }
    X509* X509Em(const STACK_OF(X509) * pilha, int i) const
    {
        return static_cast<X509*>(OPENSSL_sk_value(reinterpret_cast<const OPENSSL_STACK*>(pilha), i));
    }
    void LiberarX509s(STACK_OF(X509) * pilha) const
    {
        OPENSSL_sk_pop_free(reinterpret_cast<OPENSSL_STACK*>(pilha), reinterpret_cast<OPENSSL_sk_freefunc>(X509_free));
    }
};

// The bound library; throws std::runtime_error ("Biblioteca de criptografia (libcrypto.so.3) não encontrada")
// when the system has none usable. Thread-safe.
const TkoCripto& Cripto();

} // namespace tecoro::plataforma
