// libcurl, opened when the first web request is made rather than when the game starts.
//
// Most runs send nothing (no back-end address, or the outbox is empty), yet linking
// libcurl maps it and its TLS, Kerberos, LDAP and SSH libraries into every process: about
// 5.5 MB of resident memory and some thirty libraries for the loader at each start. So
// the engine is not linked against it; this file defines the few curl_* functions that
// WebClient.cpp calls, each forwarding to the real one found with dlsym. When libcurl.so.4
// cannot be opened (it ships with the libcurl4 package that scripts/setup installs) the
// functions answer as curl does when it cannot start: no handles, an error code, and one
// line in the log.
//
// The browser build has its own web client and no libcurl.
#ifndef __EMSCRIPTEN__

#include "platform/core/Log.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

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
            platform::Log::Warn("Web", "libcurl.so.4 lacks a function the game needs: no web "
                                       "requests");
            a = Api{};
        }
        return a;
    }();
    return api;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    return Curl().ok ? Curl().global_init(flags) : CURLE_FAILED_INIT;
}
void curl_global_cleanup(void) {
    if (Curl().ok) Curl().global_cleanup();
}
CURL* curl_easy_init(void) {
    return Curl().ok ? Curl().easy_init() : nullptr;
}
void curl_easy_cleanup(CURL* h) {
    if (Curl().ok) Curl().easy_cleanup(h);
}

// Every option takes one value, whose type curl encodes in the option's number: a
// long below CURLOPTTYPE_OBJECTPOINT, then object pointers, function pointers,
// curl_off_t and blobs (pointers) in blocks of 10000.
CURLcode curl_easy_setopt(CURL* h, CURLoption option, ...) {
    if (!Curl().ok) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        rc = Curl().easy_setopt(h, option, va_arg(ap, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        rc = Curl().easy_setopt(h, option, va_arg(ap, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        rc = Curl().easy_setopt(h, option, va_arg(ap, void (*)(void)));
    } else if (option < CURLOPTTYPE_BLOB) {
        rc = Curl().easy_setopt(h, option, va_arg(ap, curl_off_t));
    } else {
        rc = Curl().easy_setopt(h, option, va_arg(ap, void*));
    }
    va_end(ap);
    return rc;
}

// Every piece of information is written through one pointer.
CURLcode curl_easy_getinfo(CURL* h, CURLINFO info, ...) {
    if (!Curl().ok) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    const CURLcode rc = Curl().easy_getinfo(h, info, va_arg(ap, void*));
    va_end(ap);
    return rc;
}
const char* curl_easy_strerror(CURLcode code) {
    return Curl().ok ? Curl().easy_strerror(code) : "libcurl is not available";
}

CURLM* curl_multi_init(void) {
    return Curl().ok ? Curl().multi_init() : nullptr;
}
CURLMcode curl_multi_cleanup(CURLM* m) {
    return Curl().ok ? Curl().multi_cleanup(m) : CURLM_BAD_HANDLE;
}
CURLMcode curl_multi_add_handle(CURLM* m, CURL* h) {
    return Curl().ok ? Curl().multi_add_handle(m, h) : CURLM_BAD_HANDLE;
}
CURLMcode curl_multi_remove_handle(CURLM* m, CURL* h) {
    return Curl().ok ? Curl().multi_remove_handle(m, h) : CURLM_BAD_HANDLE;
}
CURLMcode curl_multi_perform(CURLM* m, int* running) {
    return Curl().ok ? Curl().multi_perform(m, running) : CURLM_BAD_HANDLE;
}
CURLMcode curl_multi_poll(CURLM* m, struct curl_waitfd extra[], unsigned int count, int timeoutMs,
                          int* ret) {
    return Curl().ok ? Curl().multi_poll(m, extra, count, timeoutMs, ret) : CURLM_BAD_HANDLE;
}
CURLMsg* curl_multi_info_read(CURLM* m, int* left) {
    if (left) *left = 0;
    return Curl().ok ? Curl().multi_info_read(m, left) : nullptr;
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
    return Curl().ok ? Curl().slist_append(list, text) : nullptr;
}
void curl_slist_free_all(struct curl_slist* list) {
    if (Curl().ok) Curl().slist_free_all(list);
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
