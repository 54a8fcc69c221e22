// libcurl, opened when the first web request is made rather than when the game starts.
//
// Most runs send nothing (no back-end address, or the outbox is empty), yet linking
// libcurl maps it and its TLS, Kerberos, LDAP and SSH libraries into every process: about
// 5.5 MB of resident memory and some thirty libraries for the loader at each start. So
// the engine is not linked against it; this file opens it with dlopen, keeps the few
// functions WebClient.cpp needs in a table of pointers, and offers them under names of
// its own (CurlLibrary.h), never redefining libcurl's exported ones. When libcurl.so.4
// cannot be opened (it ships with the libcurl4 package that scripts/setup installs) the
// functions answer as curl does when it cannot start: no handles, an error code, and one
// line in the log.
//
// The browser build has its own web client and no libcurl.
#ifndef __EMSCRIPTEN__

#include "platform/web/CurlLibrary.h"

#include "platform/core/Log.h"

#include <dlfcn.h>

namespace {

struct Api {
    bool ok = false;
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_global_cleanup) global_cleanup = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

template <class F>
bool Find(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

// Opened once, on the main thread (the only one that makes requests); never closed.
const Api& Curl() {
    static const Api api = [] {
        Api a;
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            platform::Log::Warn("Web", "libcurl.so.4 cannot be opened ({}): no web requests",
                                dlerror());
            return a;
        }
        a.ok = Find(lib, "curl_global_init", a.global_init) &&
               Find(lib, "curl_global_cleanup", a.global_cleanup) &&
               Find(lib, "curl_easy_init", a.easy_init) &&
               Find(lib, "curl_easy_cleanup", a.easy_cleanup) &&
               Find(lib, "curl_easy_setopt", a.easy_setopt) &&
               Find(lib, "curl_easy_getinfo", a.easy_getinfo) &&
               Find(lib, "curl_easy_strerror", a.easy_strerror) &&
               Find(lib, "curl_multi_init", a.multi_init) &&
               Find(lib, "curl_multi_cleanup", a.multi_cleanup) &&
               Find(lib, "curl_multi_add_handle", a.multi_add_handle) &&
               Find(lib, "curl_multi_remove_handle", a.multi_remove_handle) &&
               Find(lib, "curl_multi_perform", a.multi_perform) &&
               Find(lib, "curl_multi_poll", a.multi_poll) &&
               Find(lib, "curl_multi_info_read", a.multi_info_read) &&
               Find(lib, "curl_slist_append", a.slist_append) &&
               Find(lib, "curl_slist_free_all", a.slist_free_all);
        if (!a.ok) {
            platform::Log::Warn("Web",
                                "libcurl.so.4 lacks a function the game needs: no web "
                                "requests");
            a = Api{};
        }
        return a;
    }();
    return api;
}

}  // namespace

namespace platform::curl {

CURLcode GlobalInit(long flags) {
    return Curl().ok ? Curl().global_init(flags) : CURLE_FAILED_INIT;
}
void GlobalCleanup() {
    if (Curl().ok) Curl().global_cleanup();
}

CURL* EasyInit() {
    return Curl().ok ? Curl().easy_init() : nullptr;
}
void EasyCleanup(CURL* easy) {
    if (Curl().ok) Curl().easy_cleanup(easy);
}
// curl reads an option's value by the type its number encodes: a long below
// CURLOPTTYPE_OBJECTPOINT, then object pointers, function pointers and curl_off_t.
CURLcode SetLong(CURL* easy, CURLoption option, long value) {
    return Curl().ok ? Curl().easy_setopt(easy, option, value) : CURLE_FAILED_INIT;
}
CURLcode SetOffset(CURL* easy, CURLoption option, curl_off_t value) {
    return Curl().ok ? Curl().easy_setopt(easy, option, value) : CURLE_FAILED_INIT;
}
CURLcode SetPointer(CURL* easy, CURLoption option, const void* value) {
    return Curl().ok ? Curl().easy_setopt(easy, option, value) : CURLE_FAILED_INIT;
}
CURLcode SetWriteFunction(CURL* easy, curl_write_callback callback) {
    return Curl().ok ? Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, callback)
                     : CURLE_FAILED_INIT;
}
CURLcode GetLong(CURL* easy, CURLINFO info, long* out) {
    return Curl().ok ? Curl().easy_getinfo(easy, info, out) : CURLE_FAILED_INIT;
}
const char* Describe(CURLcode code) {
    return Curl().ok ? Curl().easy_strerror(code) : "libcurl is not available";
}

CURLM* MultiInit() {
    return Curl().ok ? Curl().multi_init() : nullptr;
}
CURLMcode MultiCleanup(CURLM* multi) {
    return Curl().ok ? Curl().multi_cleanup(multi) : CURLM_BAD_HANDLE;
}
CURLMcode MultiAdd(CURLM* multi, CURL* easy) {
    return Curl().ok ? Curl().multi_add_handle(multi, easy) : CURLM_BAD_HANDLE;
}
CURLMcode MultiRemove(CURLM* multi, CURL* easy) {
    return Curl().ok ? Curl().multi_remove_handle(multi, easy) : CURLM_BAD_HANDLE;
}
CURLMcode MultiPerform(CURLM* multi, int* running) {
    return Curl().ok ? Curl().multi_perform(multi, running) : CURLM_BAD_HANDLE;
}
CURLMcode MultiPoll(CURLM* multi, int timeoutMs) {
    return Curl().ok ? Curl().multi_poll(multi, nullptr, 0, timeoutMs, nullptr) : CURLM_BAD_HANDLE;
}
CURLMsg* MultiInfoRead(CURLM* multi, int* left) {
    if (left) *left = 0;
    return Curl().ok ? Curl().multi_info_read(multi, left) : nullptr;
}

curl_slist* SlistAppend(curl_slist* list, const char* text) {
    return Curl().ok ? Curl().slist_append(list, text) : nullptr;
}
void SlistFreeAll(curl_slist* list) {
    if (Curl().ok) Curl().slist_free_all(list);
}

}  // namespace platform::curl

#endif  // __EMSCRIPTEN__
