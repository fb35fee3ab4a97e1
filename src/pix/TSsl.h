// libssl's context functions, bound at their first use (platform/TkoBiblioteca.h). They are called only while
// libcurl sets up a connection, when libssl is loaded already; the program's start does not load it.
#pragma once

#include <openssl/ssl.h>

namespace tecoro {

struct TSsl
{
    decltype(&::SSL_CTX_ctrl) Ctrl = nullptr;
    decltype(&::SSL_CTX_check_private_key) CheckPrivateKey = nullptr;
    decltype(&::SSL_CTX_load_verify_locations) LoadVerifyLocations = nullptr;
    decltype(&::SSL_CTX_set_default_passwd_cb) SetDefaultPasswdCb = nullptr;
    decltype(&::SSL_CTX_set_default_passwd_cb_userdata) SetDefaultPasswdCbUserdata = nullptr;
    decltype(&::SSL_CTX_set_options) SetOptions = nullptr;
    decltype(&::SSL_CTX_use_PrivateKey) UsePrivateKey = nullptr;
    decltype(&::SSL_CTX_use_PrivateKey_ASN1) UsePrivateKeyASN1 = nullptr;
    decltype(&::SSL_CTX_use_PrivateKey_file) UsePrivateKeyFile = nullptr;
    decltype(&::SSL_CTX_use_certificate) UseCertificate = nullptr;
    decltype(&::SSL_CTX_use_certificate_ASN1) UseCertificateASN1 = nullptr;
    decltype(&::SSL_CTX_use_certificate_chain_file) UseCertificateChainFile = nullptr;
    decltype(&::SSL_CTX_use_certificate_file) UseCertificateFile = nullptr;
    decltype(&::SSL_CTX_get0_certificate) Get0Certificate = nullptr;
    decltype(&::SSL_CTX_set1_cert_store) Set1CertStore = nullptr;
    // A context of our own that holds the client credentials once read, for the connections' contexts to share.
    decltype(&::SSL_CTX_new) CtxNew = nullptr;
    decltype(&::SSL_CTX_free) CtxFree = nullptr;
    decltype(&::TLS_client_method) ClientMethod = nullptr;
    decltype(&::SSL_CTX_get0_privatekey) Get0PrivateKey = nullptr;
    // The store of trusted authorities (libcrypto's, found through libssl, which needs it).
    decltype(&::X509_STORE_new) StoreNew = nullptr;
    decltype(&::X509_STORE_free) StoreFree = nullptr;
    decltype(&::X509_STORE_set_default_paths) StoreSetDefaultPaths = nullptr;
    decltype(&::X509_STORE_load_file) StoreLoadFile = nullptr;
};

// The bound library, or null when the system has no usable libssl. Thread-safe.
const TSsl* Ssl();

} // namespace tecoro
