/*
 * Binds each libcurl entry point from the system library once, on the first call to Curl(), and
 * hands out the table only when every symbol was found.
 */
#include "pix/TCurl.h"

#include "platform/TkoBiblioteca.h"

namespace tecoro {

namespace {

struct TCurlCarregada : TCurl
{
    bool Completa = false;

    TCurlCarregada()
    {
        using plataforma::LigarFuncao;
        const auto b = plataforma::TkoBibliotecaSistema::Curl;
        // The && chain stops at the first missing symbol, leaving that pointer and all later ones
        // null and Completa false.
        Completa = LigarFuncao(GlobalInit, b, "curl_global_init") && LigarFuncao(EasyInit, b, "curl_easy_init") &&
                   LigarFuncao(EasyCleanup, b, "curl_easy_cleanup") && LigarFuncao(EasyReset, b, "curl_easy_reset") &&
                   LigarFuncao(EasySetopt, b, "curl_easy_setopt") && LigarFuncao(EasyPerform, b, "curl_easy_perform") &&
                   LigarFuncao(EasyGetinfo, b, "curl_easy_getinfo") &&
                   LigarFuncao(EasyStrerror, b, "curl_easy_strerror") &&
                   LigarFuncao(SlistAppend, b, "curl_slist_append") &&
                   LigarFuncao(SlistFreeAll, b, "curl_slist_free_all") && LigarFuncao(Url, b, "curl_url") &&
                   LigarFuncao(UrlSet, b, "curl_url_set") && LigarFuncao(UrlGet, b, "curl_url_get") &&
                   LigarFuncao(UrlCleanup, b, "curl_url_cleanup") && LigarFuncao(Free, b, "curl_free") &&
                   LigarFuncao(MultiInit, b, "curl_multi_init") && LigarFuncao(MultiCleanup, b, "curl_multi_cleanup") &&
                   LigarFuncao(MultiAddHandle, b, "curl_multi_add_handle") &&
                   LigarFuncao(MultiRemoveHandle, b, "curl_multi_remove_handle") &&
                   LigarFuncao(MultiPerform, b, "curl_multi_perform") && LigarFuncao(MultiPoll, b, "curl_multi_poll") &&
                   LigarFuncao(MultiInfoRead, b, "curl_multi_info_read");
        if (Completa) {
            // Global initialisation runs only for a complete table, once, before any caller can
            // obtain it.
            GlobalInit(CURL_GLOBAL_DEFAULT);
        }
    }
};

} // namespace

const TCurl* Curl()
{
    // A function-local static is built exactly once even under concurrent first calls, which is
    // what makes Curl() thread-safe; later calls only read it.
    static const TCurlCarregada curl;
    return curl.Completa ? &curl : nullptr;
}

} // namespace tecoro
