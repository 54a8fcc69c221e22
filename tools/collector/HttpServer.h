// HttpServer: the collector's own small HTTP/1.1 server (plain, or TLS with OpenSSL).
//
// Written for a public endpoint that must keep serving whatever its peers do, which
// the general-purpose server library it replaces could not promise (a byte of header
// every 2 s held a worker for ever; one connection's endless headers were all kept in
// memory). Each connection carries one request and is then closed:
//   - a total time limit per request (TLS handshake, headers, body, answer): past it
//     the connection gets 408 and is closed, however slowly bytes keep coming;
//   - the request line and headers at most maxHeaderBytes (431), read into a buffer of
//     that size and never more;
//   - a body only with Content-Length (411 otherwise), at most maxBodyBytes (413,
//     refused before the body is read);
//   - at most maxConnectionsPerAddress connections at once from one address (429;
//     0 turns the cap off, for a collector behind a load balancer, where every
//     connection comes from the balancer);
//   - a fixed pool of workers and a bounded queue of accepted connections (503 past it).
// Every answer says "Connection: close", so a client never reuses a connection the
// server is closing (no keep-alive race), and a stop never waits for idle clients.
//
// The handler runs on a worker thread; several run at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace collector {

struct HttpRequest {
    std::string method;  // "POST"
    std::string path;    // "/v6/analytics/session", without the query
    std::string query;   // after '?', as sent ("" when none)
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string peer;  // the client's address ("127.0.0.1")

    // The first header of that name (any case), "" when none.
    std::string Header(const std::string& name) const;
    // A query parameter's value, percent-decoded ("" when none).
    std::string Param(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpLimits {
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxBodyBytes = 64 * 1024;
    double requestSeconds = 10.0;
    int maxConnectionsPerAddress = 32;
    int workers = 64;
    size_t maxQueued = 1024;
};

class HttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // Every refusal the server makes by itself, before a handler sees the request.
    // Those of the accepting thread (429 past the per-address cap, 503 when busy) are
    // reported from a thread of their own, so a flood of connections never waits on
    // whatever the callback does (a database write).
    using OnRefused = std::function<void(int status, const std::string& reason)>;

    HttpServer(HttpLimits limits, Handler handler, OnRefused onRefused);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Serves https with this PEM certificate chain and key; false with `error` filled.
    bool UseTls(const std::string& certFile, const std::string& keyFile, std::string* error);
    // Listens on host:port (0: a free port); the port taken, or -1 with `error`.
    int Bind(const std::string& host, int port, std::string* error);
    // Serves until Stop(); then waits for the workers (a request being read is cut).
    void Run();
    // From any thread (not from a signal handler).
    void Stop();

    static const char* StatusText(int status);

private:
    struct Conn;
    void Worker();
    void Serve(int fd, const std::string& peer);
    void Refuse(Conn& c, int status, const std::string& reason);
    void Release(const std::string& peer);

    HttpLimits limits_;
    Handler handler_;
    OnRefused onRefused_;
    SSL_CTX* tls_ = nullptr;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};

    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::pair<int, std::string>> queue_;  // accepted sockets and their peers
    std::map<std::string, int> perAddress_;          // open connections by peer
    std::vector<std::thread> workers_;
    std::map<std::pair<int, std::string>, long> refusedAtAccept_;  // status, reason -> count
    std::condition_variable refusedReady_;
};

}  // namespace collector
