// WebClient: HTTP requests for the service layer, on libcurl's multi interface.
// Nothing here blocks: Start() hands the request to curl and returns, and Poll() —
// called once per frame on the main thread — moves every transfer on by whatever the
// sockets allow at that moment and collects the finished ones. No thread of ours is
// involved (curl resolves host names on its own resolver thread).
//
// Safety switches, always on:
//   - https in general; plain http only to a loopback host (localhost, 127.x.x.x,
//     ::1), for tests and a collector on the same machine. Other schemes are refused.
//   - proxies: a loopback host is always reached directly, whatever http_proxy,
//     https_proxy or ALL_PROXY say (the plain-http record meant for this machine must
//     never travel to a proxy). Any other host follows curl's environment rules:
//     https_proxy / HTTPS_PROXY, then ALL_PROXY, with NO_PROXY's exceptions; only
//     https goes there, and the certificate is still checked end to end.
//   - TLS certificate and host name checks on; redirects are not followed.
//   - a connect timeout and a total timeout per request, and a response size cap: a
//     back end that is slow, silent or answers with a huge body ends as a failed
//     request, never as a stalled frame or a grown heap.
//
// The browser build would put the page's fetch behind the same interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class WebMethod { Get, Post };

struct WebRequestDef {
    WebMethod method = WebMethod::Get;
    std::string url;
    std::string body;  // POST only
    std::vector<std::pair<std::string, std::string>> headers;
    long connectTimeoutMs = 5000;
    long timeoutMs = 15000;                // the whole transfer
    size_t maxResponseBytes = 256 * 1024;  // a longer answer fails the request
};

struct WebResponse {
    bool ok = false;    // transfer finished and the status is 2xx
    long status = 0;    // HTTP status, 0 when none arrived
    std::string body;   // the answer (also on an error status)
    std::string error;  // why it failed, "" when ok
};

class WebClient {
public:
    using RequestId = uint64_t;  // 0 is never a request

    // The process's client.
    static WebClient& Get();

    // Starts a request; returns 0 with `error` filled when it is refused (bad or
    // disallowed address, curl could not take it).
    RequestId Start(const WebRequestDef& def, std::string* error = nullptr);
    // Advances the transfers without waiting; call once per frame.
    void Poll() { Poll(0); }
    // The same, first waiting up to `waitMs` for socket activity: only for the quit
    // step, which may give the last requests a moment (never inside a frame).
    void Poll(int waitMs);
    bool IsFinished(RequestId id) const;
    // The result of a finished request, which is then forgotten; none while running.
    std::optional<WebResponse> Take(RequestId id);
    // Stops a request (running or finished) and forgets it.
    void Cancel(RequestId id);
    size_t inFlight() const;

    // Whether `url` may be requested: https, or http to a loopback host.
    static bool IsAllowedUrl(const std::string& url, std::string* why = nullptr);
    // Whether `url` is allowed and names a loopback host (never sent through a proxy).
    static bool IsLoopbackUrl(const std::string& url);
    // Percent-encoding of a query value: every byte but A-Z a-z 0-9 - . _ ~.
    static std::string UrlEncode(const std::string& value);

    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    struct Impl;

private:
    struct Slot;  // its place in the engine context
    WebClient();
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
