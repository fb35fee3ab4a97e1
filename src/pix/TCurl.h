// libcurl's functions, bound at their first use (platform/TkoBiblioteca.h): a session that never talks to a
// PSP or the demonstration service does not load libcurl and the dozens of libraries it pulls in.
#pragma once

#include <curl/curl.h>

namespace tecoro {

struct TCurl
{
    decltype(&::curl_global_init) GlobalInit = nullptr;
    decltype(&::curl_easy_init) EasyInit = nullptr;
    decltype(&::curl_easy_cleanup) EasyCleanup = nullptr;
    decltype(&::curl_easy_reset) EasyReset = nullptr;
    CURLcode (*EasySetopt)(CURL*, CURLoption, ...) = nullptr;
    decltype(&::curl_easy_perform) EasyPerform = nullptr;
    CURLcode (*EasyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    decltype(&::curl_easy_strerror) EasyStrerror = nullptr;
    decltype(&::curl_slist_append) SlistAppend = nullptr;
    decltype(&::curl_slist_free_all) SlistFreeAll = nullptr;
    decltype(&::curl_url) Url = nullptr;
    decltype(&::curl_url_set) UrlSet = nullptr;
    decltype(&::curl_url_get) UrlGet = nullptr;
    decltype(&::curl_url_cleanup) UrlCleanup = nullptr;
    decltype(&::curl_free) Free = nullptr;
    // The multi interface drives a transfer in short steps, so a request gives way quickly when abandoned.
    decltype(&::curl_multi_init) MultiInit = nullptr;
    decltype(&::curl_multi_cleanup) MultiCleanup = nullptr;
    decltype(&::curl_multi_add_handle) MultiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) MultiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) MultiPerform = nullptr;
    decltype(&::curl_multi_poll) MultiPoll = nullptr;
    decltype(&::curl_multi_info_read) MultiInfoRead = nullptr;
};

// The bound and globally initialised library, or null when the system has no usable libcurl. Thread-safe.
const TCurl* Curl();

} // namespace tecoro
