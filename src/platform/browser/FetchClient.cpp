// WebClient in the page: the browser's fetch behind the desktop's interface. Start()
// hands the request to fetch and returns; the answer arrives between two frames (the
// browser's event loop) and Poll() collects it. The address rules are the shared ones
// (web/WebAddress.cpp); on top of them the page asks the browser's own URL parser and
// refuses a request whose scheme or loopback host it reads differently.
//
// What the browser decides, not us: TLS checks (always on), cookies (never sent:
// credentials "omit"), and headers a page may not set (User-Agent). Redirects are not
// followed, as on the desktop: one ends the request with an error. Cross-origin posts
// need the back end's CORS answer, as for any page.
#include "platform/web/WebClient.h"

#include "platform/core/Engine.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>

namespace platform {

namespace {

// Starts request `id`. Headers: "name\nvalue\n" pairs. The state lives in
// Module.tfFetches[id] until forgotten.
// clang-format off
EM_JS(int, FetchStart, (int id, int post, const char* url, const char* body, int bodyLen,
                        const char* headers, int timeoutMs, int maxBytes), {
    var u = UTF8ToString(url);
    var IsLoopbackV4 = function(h) {
        var p = h.split(".");
        return p.length === 4 && p[0] === "127" &&
               p.every(function(x) { return x.length > 0 && x.length < 4 && !isNaN(Number(x)); });
    };
    var parsed;
    try { parsed = new URL(u); } catch (e) { return 0; }
    var loop = parsed.hostname === "localhost" || parsed.hostname === "[::1]" ||
               IsLoopbackV4(parsed.hostname);
    if (!(parsed.protocol === "https:" || (parsed.protocol === "http:" && loop))) return 0;
    var h = UTF8ToString(headers).split("\n");
    var hdr = new Headers();
    for (var i = 0; i + 1 < h.length; i += 2) { try { hdr.append(h[i], h[i + 1]); } catch (e) {} }
    Module.tfFetches = Module.tfFetches || {};
    var t = { done: false, status: 0, body: new Uint8Array(0), error: "", timedOut: false,
              ctl: new AbortController() };
    Module.tfFetches[id] = t;
    var timer = setTimeout(function() { t.timedOut = true; t.ctl.abort(); }, timeoutMs);
    var finish = function(error) {
        clearTimeout(timer);
        if (t.done) return;
        t.error = error;
        t.done = true;
    };
    var init = { method: post ? "POST" : "GET", headers: hdr, redirect: "manual",
                 credentials: "omit", cache: "no-store", referrerPolicy: "no-referrer",
                 signal: t.ctl.signal };
    if (post) init.body = HEAPU8.slice(body, body + bodyLen);
    fetch(u, init).then(function(r) {
        if (r.type === "opaqueredirect") return finish("redirect not followed");
        t.status = r.status;
        var parts = [], size = 0;
        var reader = r.body ? r.body.getReader() : null;
        if (!reader) return finish(r.ok ? "" : "HTTP status " + r.status);
        var pump = function() {
            return reader.read().then(function(c) {
                if (c.done) {
                    var all = new Uint8Array(size), at = 0;
                    parts.forEach(function(p) { all.set(p, at); at += p.length; });
                    t.body = all;
                    return finish(r.ok ? "" : "HTTP status " + r.status);
                }
                size += c.value.length;
                if (size > maxBytes) {
                    t.ctl.abort();
                    return finish("answer larger than " + maxBytes + " bytes");
                }
                parts.push(c.value);
                return pump();
            });
        };
        return pump();
    }).catch(function(e) {
        finish(t.timedOut ? "Timeout was reached" : "request failed: " + (e && e.message || e));
    });
    return 1;
});
// clang-format on

// -1 while running; then the HTTP status (0 when none arrived).
// clang-format off
EM_JS(int, FetchState, (int id), {
    var t = Module.tfFetches && Module.tfFetches[id];
    return !t || !t.done ? -1 : t.status;
});
EM_JS(int, FetchBodySize, (int id), { return Module.tfFetches[id].body.length; });
EM_JS(void, FetchCopyBody, (int id, char* out), { HEAPU8.set(Module.tfFetches[id].body, out); });
// clang-format on
// The error ("" when none) in a buffer from malloc, freed by the caller.
// clang-format off
EM_JS(char*, FetchError, (int id), {
    var e = Module.tfFetches[id].error;
    var n = lengthBytesUTF8(e) + 1, p = _malloc(n);
    stringToUTF8(e, p, n);
    return p;
});
// clang-format on
// Stops a running request and forgets it.
// clang-format off
EM_JS(void, FetchForget, (int id), {
    var t = Module.tfFetches && Module.tfFetches[id];
    if (!t) return;
    if (!t.done) t.ctl.abort();
    delete Module.tfFetches[id];
});
// clang-format on

}  // namespace

struct WebClient::Impl {
    RequestId next = 1;
    // Running requests (false) and finished ones waiting to be taken (true).
    std::map<RequestId, bool> requests;
    std::map<RequestId, WebResponse> results;
};

// The current engine context's client (its requests are forgotten with the context).
struct WebClient::Slot {
    WebClient client;
};
WebClient& WebClient::Get() {
    return Engine::Current().Get<Slot>().client;
}

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {}

WebClient::~WebClient() {
    for (auto& [id, done] : impl_->requests) FetchForget(int(id));
}

WebClient::RequestId WebClient::Start(const WebRequestDef& def, std::string* error) {
    std::string why;
    if (!IsAllowedUrl(def.url, &why)) {
        if (error) *error = why;
        return 0;
    }
    std::string headers;
    for (const auto& [name, value] : def.headers) headers += name + "\n" + value + "\n";
    const RequestId id = impl_->next++;
    // fetch has one clock for the whole request: the transfer's timeout.
    if (!FetchStart(int(id), def.method == WebMethod::Post, def.url.c_str(), def.body.data(),
                    int(def.body.size()), headers.c_str(), int(def.timeoutMs),
                    int(def.maxResponseBytes))) {
        if (error) *error = "the browser reads this address differently: not requested";
        return 0;
    }
    impl_->requests[id] = false;
    return id;
}

void WebClient::Poll(int /*waitMs: the page never waits inside a frame*/) {
    for (auto& [id, done] : impl_->requests) {
        if (done) continue;
        const int status = FetchState(int(id));
        if (status < 0) continue;
        WebResponse r;
        r.status = status;
        r.body.resize(size_t(FetchBodySize(int(id))));
        if (!r.body.empty()) FetchCopyBody(int(id), r.body.data());
        char* e = FetchError(int(id));
        r.error = e;
        std::free(e);
        r.ok = r.error.empty() && status >= 200 && status <= 299;
        if (!r.ok && r.error.empty()) r.error = "HTTP status " + std::to_string(status);
        FetchForget(int(id));
        impl_->results[id] = std::move(r);
        done = true;
    }
}

bool WebClient::IsFinished(RequestId id) const {
    auto it = impl_->requests.find(id);
    return it != impl_->requests.end() && it->second;
}

std::optional<WebResponse> WebClient::Take(RequestId id) {
    auto it = impl_->results.find(id);
    if (it == impl_->results.end()) return std::nullopt;
    WebResponse r = std::move(it->second);
    impl_->results.erase(it);
    impl_->requests.erase(id);
    return r;
}

void WebClient::Cancel(RequestId id) {
    auto it = impl_->requests.find(id);
    if (it == impl_->requests.end()) return;
    if (!it->second) FetchForget(int(id));
    impl_->results.erase(id);
    impl_->requests.erase(it);
}

size_t WebClient::inFlight() const {
    size_t n = 0;
    for (auto& [id, done] : impl_->requests) n += done ? 0 : 1;
    return n;
}

}  // namespace platform
