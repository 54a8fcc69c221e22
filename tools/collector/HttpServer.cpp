/*
 * Serves HTTP/1.1, plain or over TLS, with one request for each connection. Bind, and UseTls if
 * wanted, come before Run, which accepts connections on the calling thread and blocks until Stop.
 * Accepted sockets pass through a bounded queue to worker threads, which read the request, call
 * the handler, write the answer and close. One lock guards the queue, the count of connections by
 * address and the tally of refusals made at accept; the stopping flag is watched by the accept
 * loop, the workers and waits on a socket. The handler and the refusal callback can run on several
 * threads at once, so both must allow that.
 */
#include "HttpServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <exception>

namespace collector {

namespace {

using Clock = std::chrono::steady_clock;

// The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Strips spaces and tabs only; a text made of nothing else comes out empty.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// -1 marks a character that is no hex digit, which PercentDecode tests before it uses the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes a query part: "a%2Bb+c" becomes "a+b c", since %2B is 2 * 16 + 11 = 43, the plus sign. A
// percent sign without two hex digits after it, as in "%zz" or a final "%4", is kept as it stands.
std::string PercentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 &&
                   HexValue(s[i + 2]) >= 0) {
            out += char(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The address without its port, so all connections from one host share a key in perAddress_. Other
// address families give an empty text.
std::string PeerOf(const sockaddr_storage& a) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, buf, sizeof buf);
    else if (a.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, buf, sizeof buf);
    return buf;
}

// Builds the status line and headers up to the blank line. The length is passed in and not taken
// from a body, so a HEAD answer can state the size of a body it does not send. Connection: close
// tells the client that no second request is read.
std::string Head(int status, const std::string& type, size_t length,
                 const std::vector<std::pair<std::string, std::string>>& extra) {
    std::string h = "HTTP/1.1 " + std::to_string(status) + " " + HttpServer::StatusText(status) +
                    "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(length) +
                    "\r\nConnection: close\r\n";
    for (const auto& [k, v] : extra) h += k + ": " + v + "\r\n";
    return h + "\r\n";
}

}  // namespace

// Serve stores header names in lower case, so only the name asked for is lowered here. The first
// match wins; a missing header and an empty one both give "".
std::string HttpRequest::Header(const std::string& name) const {
    const std::string n = Lower(name);
    for (const auto& [k, v] : headers)
        if (k == n) return v;
    return "";
}

// Splits the query before decoding, so an encoded "&" or "=" inside a value does not cut it. The
// first match wins. With "a=1&b", a gives "1" and b gives "", the same as a name that is not
// there.
std::string HttpRequest::Param(const std::string& name) const {
    size_t i = 0;
    while (i <= query.size()) {
        size_t amp = query.find('&', i);
        if (amp == std::string::npos) amp = query.size();
        const std::string part = query.substr(i, amp - i);
        const size_t eq = part.find('=');
        // With no "=" in the part, eq is npos and substr takes the whole part as the name.
        if (PercentDecode(part.substr(0, eq)) == name)
            return eq == std::string::npos ? "" : PercentDecode(part.substr(eq + 1));
        i = amp + 1;
    }
    return "";
}

const char* HttpServer::StatusText(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 415:
            return "Unsupported Media Type";
        case 422:
            return "Unprocessable Entity";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        // Keeps the status line well formed for a code not listed above.
        default:
            return "Status";
    }
}

// One accepted connection: its socket (and TLS session), and the request's deadline.
struct HttpServer::Conn {
    int fd = -1;
    SSL* ssl = nullptr;
    // One deadline covers handshake, headers and body together, so a client that sends a byte now
    // and then does not gain time by it.
    Clock::time_point deadline;
    // Wait reads through this without a null test, so Serve sets it before the first read or
    // write.
    const std::atomic<bool>* stopping = nullptr;
    bool timedOut = false;  // a wait ended at the deadline

    // Waits for the socket (POLLIN or POLLOUT) in short slices, so a stop is seen;
    // false at the deadline or the stop.
    bool Wait(short events) {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            // Tested before the deadline, so a stop leaves timedOut false and Serve does not
            // answer it with a 408.
            if (stopping->load()) return false;
            if (left <= 0) {
                timedOut = true;
                return false;
            }
            pollfd p{fd, events, 0};
            // With 250 ms left the waits are about 100, 100 and 50 ms, so a stop is noticed within
            // about 100 ms.
            const int r = poll(&p, 1, int(std::min<long long>(left, 100)));
            // Also true when poll reports an error or hang-up; the read or write that follows then
            // finds out which.
            if (r > 0) return true;
            if (r < 0 && errno != EINTR) return false;
        }
    }
    // Up to `n` bytes; 0 at the end of the stream, -1 on an error, the deadline or a stop.
    long Read(char* buf, size_t n) {
        for (;;) {
            if (ssl) {
                const int r = SSL_read(ssl, buf, int(n));
                if (r > 0) return r;
                const int e = SSL_get_error(ssl, r);
                if (e == SSL_ERROR_ZERO_RETURN) return 0;
                // TLS may need to write in order to read, and the other way round, so both
                // directions are waited for. Any other result, including a connection dropped
                // without the TLS closing message, is -1 and not the end of the stream.
                if (e == SSL_ERROR_WANT_READ    ? !Wait(POLLIN)
                    : e == SSL_ERROR_WANT_WRITE ? !Wait(POLLOUT)
                                                : true)
                    return -1;
            } else {
                const ssize_t r = recv(fd, buf, n, 0);
                if (r >= 0) return long(r);
                if (errno == EINTR) continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
                if (!Wait(POLLIN)) return -1;
            }
        }
    }
    bool WriteAll(const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            if (ssl) {
                // OpenSSL wants a write that has to wait repeated with the same data; `done` moves
                // only after success, so the retry passes the same pointer and length.
                const int r = SSL_write(ssl, data.data() + done, int(data.size() - done));
                if (r > 0) {
                    done += size_t(r);
                    continue;
                }
                const int e = SSL_get_error(ssl, r);
                if (e == SSL_ERROR_WANT_READ    ? !Wait(POLLIN)
                    : e == SSL_ERROR_WANT_WRITE ? !Wait(POLLOUT)
                                                : true)
                    return false;
            } else {
                // MSG_NOSIGNAL turns a write to a closed connection into an error return; without
                // it SIGPIPE could end the process.
                const ssize_t r = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
                if (r > 0) {
                    done += size_t(r);
                    continue;
                }
                if (r < 0 && errno == EINTR) continue;
                if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
                if (!Wait(POLLOUT)) return false;
            }
        }
        return true;
    }
    bool Handshake() {
        for (;;) {
            const int r = SSL_accept(ssl);
            if (r == 1) return true;
            const int e = SSL_get_error(ssl, r);
            if (e == SSL_ERROR_WANT_READ    ? !Wait(POLLIN)
                : e == SSL_ERROR_WANT_WRITE ? !Wait(POLLOUT)
                                            : true)
                return false;
        }
    }
    // After an answer: no more sending, and what the client still sends (the rest of a
    // refused body) read and thrown away for a moment, so the answer is not lost to a
    // reset. Bounded in time; nothing of it is kept.
    void Linger() {
        if (ssl) {
            SSL_shutdown(ssl);
            return;
        }
        shutdown(fd, SHUT_WR);
        // Taking the earlier time means lingering can shorten the deadline but not extend it.
        const auto end = std::min(deadline, Clock::now() + std::chrono::seconds(2));
        deadline = end;
        char sink[16384];
        while (Read(sink, sizeof sink) > 0) {
        }
    }
};

HttpServer::HttpServer(HttpLimits limits, Handler handler, OnRefused onRefused)
    : limits_(limits), handler_(std::move(handler)), onRefused_(std::move(onRefused)) {}

// Threads are joined before the descriptors and the TLS context go, because the workers use them.
// After a finished Run the list of workers is already empty.
HttpServer::~HttpServer() {
    Stop();
    for (auto& w : workers_)
        if (w.joinable()) w.join();
    if (listenFd_ >= 0) close(listenFd_);
    for (int fd : wake_)
        if (fd >= 0) close(fd);
    if (tls_) SSL_CTX_free(tls_);
}

bool HttpServer::UseTls(const std::string& certFile, const std::string& keyFile,
                        std::string* error) {
    tls_ = SSL_CTX_new(TLS_server_method());
    // The conditions stop at the first failure, and the last one checks that the key belongs to
    // the certificate. The text set below stands when OpenSSL has queued no error of its own.
    if (!tls_ || SSL_CTX_set_min_proto_version(tls_, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate_chain_file(tls_, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(tls_) != 1) {
        char buf[256] = "cannot load the certificate or key";
        if (const unsigned long e = ERR_get_error()) ERR_error_string_n(e, buf, sizeof buf);
        if (error) *error = buf;
        return false;
    }
    return true;
}

// Returns the port in use, or -1 with `error` filled. Only the first address the name resolves to
// is bound.
int HttpServer::Bind(const std::string& host, int port, std::string* error) {
    addrinfo hints{}, *res = nullptr;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res) {
        if (error) *error = "cannot resolve " + host;
        return -1;
    }
    int fd = socket(res->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Lets a restarted server bind the port while old connections on it are still in TIME_WAIT.
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || bind(fd, res->ai_addr, res->ai_addrlen) != 0 || listen(fd, 512) != 0) {
        if (error) *error = std::strerror(errno);
        if (fd >= 0) close(fd);
        freeaddrinfo(res);
        return -1;
    }
    freeaddrinfo(res);
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    // Port 0 asks the system for a free port, so the real number is read back from the socket.
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    listenFd_ = fd;
    // Stop writes to this pipe to wake the accept loop from its poll. It is non-blocking, so that
    // write cannot hang.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error) *error = std::strerror(errno);
        return -1;
    }
    return a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(a).sin6_port)
                                   : ntohs(reinterpret_cast<sockaddr_in&>(a).sin_port);
}

void HttpServer::Stop() {
    // Only the first call does the work; later ones, such as the destructor's, return at once.
    if (stopping_.exchange(true)) return;
    if (wake_[1] >= 0) {
        const char b = 1;
        (void)!write(wake_[1], &b, 1);
    }
    ready_.notify_all();
}

// Undoes the count made when the connection was queued, so it must run exactly once for each
// served connection. Entries are erased at zero, otherwise the map would keep every address ever
// seen.
void HttpServer::Release(const std::string& peer) {
    std::lock_guard<std::mutex> l(lock_);
    auto it = perAddress_.find(peer);
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

void HttpServer::Run() {
    for (int i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { Worker(); });
    // Refusals made at accept are reported from a thread of their own, so a slow callback does not
    // hold up accepting. The tally is moved out under the lock and the callback runs without it;
    // on a stop, the thread ends only once the tally is empty.
    std::thread reporter([this] {
        std::unique_lock<std::mutex> l(lock_);
        for (;;) {
            refusedReady_.wait(l, [this] { return stopping_ || !refusedAtAccept_.empty(); });
            auto counts = std::move(refusedAtAccept_);
            refusedAtAccept_.clear();
            l.unlock();
            for (const auto& [what, n] : counts)
                for (long i = 0; i < n && onRefused_; ++i) onRefused_(what.first, what.second);
            l.lock();
            if (stopping_ && refusedAtAccept_.empty()) return;
        }
    });
    while (!stopping_) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0 && errno != EINTR) break;
        if (stopping_) break;
        // After an interrupted poll the events are still 0 from the setup above, so the loop
        // simply goes round again.
        if (!(p[0].revents & POLLIN)) continue;
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        const int fd =
            accept4(listenFd_, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // Out of descriptors: a moment for connections to end, not a busy loop.
            if (errno == EMFILE || errno == ENFILE || errno == ENOMEM || errno == ENOBUFS)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const std::string peer = PeerOf(a);
        int refuse = 0;
        std::string why;
        {
            std::lock_guard<std::mutex> l(lock_);
            // The check and the entry into the queue happen under one lock, so the limits hold
            // exactly. An address's count covers waiting and running connections: with a limit of
            // 2, a third is refused until one of the others has been served and released. A limit
            // of 0 turns the check by address off.
            if (queue_.size() >= limits_.maxQueued) {
                refuse = 503;
                why = "server busy";
            } else if (limits_.maxConnectionsPerAddress > 0 &&
                       perAddress_[peer] >= limits_.maxConnectionsPerAddress) {
                refuse = 429;
                why = "too many connections from one address";
            } else {
                ++perAddress_[peer];
                queue_.emplace_back(fd, peer);
            }
        }
        if (refuse == 0) {
            ready_.notify_one();
            continue;
        }
        // Answered from here, without a worker: a few bytes into an empty send buffer
        // (never blocks), then closed. Over TLS the client sees the connection closed.
        if (!tls_) {
            const std::string body = "{\"error\":\"" + why + "\"}";
            const std::string msg = Head(refuse, "application/json", body.size(), {}) + body;
            (void)!send(fd, msg.data(), msg.size(), MSG_NOSIGNAL);
            shutdown(fd, SHUT_WR);
        }
        close(fd);
        {
            std::lock_guard<std::mutex> l(lock_);
            ++refusedAtAccept_[{refuse, why}];
        }
        refusedReady_.notify_one();
    }
    // Needed when the loop ended through a poll error and not through Stop; without it the workers
    // would wait for ever and the joins below would hang.
    stopping_ = true;
    {
        // Taken once after the flag is set: no waiter can miss it between its check
        // and its wait.
        std::lock_guard<std::mutex> l(lock_);
    }
    ready_.notify_all();
    refusedReady_.notify_all();
    for (auto& w : workers_) w.join();
    workers_.clear();
    reporter.join();
    std::lock_guard<std::mutex> l(lock_);
    // Workers leave on a stop without emptying the queue, so the connections still in it are
    // closed here unanswered.
    for (auto& [fd, peer] : queue_) close(fd);
    queue_.clear();
}

// A stop is tested before the queue, so no new connection is started after it. Release follows
// Serve, which has closed the socket by then, so the address's count never drops too early.
void HttpServer::Worker() {
    for (;;) {
        std::pair<int, std::string> job;
        {
            std::unique_lock<std::mutex> l(lock_);
            ready_.wait(l, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Serve(job.first, job.second);
        Release(job.second);
    }
}

// Answers with a JSON error, drains the client and then reports the refusal. The reason goes into
// the JSON without escaping, so it must hold no quotes or backslashes. The socket stays open: the
// caller still has to call finish().
void HttpServer::Refuse(Conn& c, int status, const std::string& reason) {
    const std::string body = "{\"error\":\"" + reason + "\"}";
    // A moment more than the request's own limit to say why it ended.
    c.deadline = std::max(c.deadline, Clock::now() + std::chrono::seconds(1));
    c.timedOut = false;
    c.WriteAll(Head(status, "application/json", body.size(), {}) + body);
    c.Linger();
    if (onRefused_) onRefused_(status, reason);
}

// Owns the socket from here on: each way out goes through finish(), which frees the TLS session
// before it closes the descriptor. A failed handshake is closed without an answer, as there is no
// channel to send one on.
void HttpServer::Serve(int fd, const std::string& peer) {
    Conn c;
    c.fd = fd;
    c.stopping = &stopping_;
    c.deadline = Clock::now() + std::chrono::milliseconds(long(limits_.requestSeconds * 1000));
    auto finish = [&] {
        if (c.ssl) SSL_free(c.ssl);
        close(fd);
    };
    if (tls_) {
        c.ssl = SSL_new(tls_);
        if (!c.ssl || SSL_set_fd(c.ssl, fd) != 1 || !c.Handshake()) return finish();
    }
    // The request line and headers, never more than maxHeaderBytes.
    std::string buf;
    buf.reserve(4096);
    size_t headEnd = std::string::npos;
    char chunk[4096];
    while (headEnd == std::string::npos) {
        if (buf.size() >= limits_.maxHeaderBytes) {
            Refuse(c, 431, "headers too large");
            return finish();
        }
        // The read is cut to the room left, so buf cannot grow past the limit. A header block that
        // ends exactly at the limit is still accepted.
        const long n = c.Read(chunk, std::min(sizeof chunk, limits_.maxHeaderBytes - buf.size()));
        if (n == 0 && buf.empty()) return finish();  // opened and closed, nothing asked
        if (n <= 0) {
            if (n < 0 && c.timedOut)
                Refuse(c, 408, "request too slow");
            else if (n == 0)
                Refuse(c, 400, "request cut short");
            return finish();
        }
        // The blank line may be split between two reads, so the search goes back three bytes. If
        // 100 bytes end in "\r\n\r", it starts at 97 and finds the end once "\n" arrives.
        const size_t from = buf.size() >= 3 ? buf.size() - 3 : 0;
        buf.append(chunk, size_t(n));
        headEnd = buf.find("\r\n\r\n", from);
    }
    HttpRequest req;
    req.peer = peer;
    {
        const std::string head = buf.substr(0, headEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string line = head.substr(0, lineEnd);
        // The target lies between the first and the last space. In "GET /a?b=1 HTTP/1.1" these are
        // at 3 and 10, which gives the six characters "/a?b=1", then path "/a" and query "b=1".
        // With a single space both positions are equal and the line is refused.
        const size_t s1 = line.find(' '), s2 = line.rfind(' ');
        if (s1 == std::string::npos || s2 == s1 || line.compare(s2 + 1, 7, "HTTP/1.") != 0) {
            Refuse(c, 400, "bad request line");
            return finish();
        }
        req.method = line.substr(0, s1);
        const std::string target = line.substr(s1 + 1, s2 - s1 - 1);
        const size_t q = target.find('?');
        req.path = target.substr(0, q);
        if (q != std::string::npos) req.query = target.substr(q + 1);
        // lineEnd is the line break before the next header. It is npos from the start when the
        // request has no headers, and becomes npos after the last one.
        while (lineEnd != std::string::npos) {
            const size_t next = head.find("\r\n", lineEnd + 2);
            const std::string h = head.substr(
                lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
            lineEnd = next;
            const size_t colon = h.find(':');
            if (colon == std::string::npos || colon == 0) {
                Refuse(c, 400, "bad header");
                return finish();
            }
            req.headers.emplace_back(Lower(h.substr(0, colon)), Trim(h.substr(colon + 1)));
        }
    }
    // Chunked bodies are not decoded here, so the end of such a body could not be found.
    if (!req.Header("transfer-encoding").empty()) {
        Refuse(c, 411, "a body needs a Content-Length");
        return finish();
    }
    const std::string lengthText = req.Header("content-length");
    size_t length = 0;
    if (!lengthText.empty()) {
        // Twelve digits fit easily in 64 bits, so stoull cannot throw. The digit test also keeps
        // out "-1", which stoull would accept and wrap to a huge number.
        if (lengthText.size() > 12 ||
            !std::all_of(lengthText.begin(), lengthText.end(),
                         [](char ch) { return ch >= '0' && ch <= '9'; })) {
            Refuse(c, 400, "bad Content-Length");
            return finish();
        }
        length = std::stoull(lengthText);
    } else if (req.method == "POST" || req.method == "PUT") {
        Refuse(c, 411, "a body needs a Content-Length");
        return finish();
    }
    // Tested before the rest of the body is read, so the stated length alone is enough to refuse
    // it.
    if (length > limits_.maxBodyBytes) {
        Refuse(c, 413, "record too large");
        return finish();
    }
    // Part of the body may have arrived with the headers. Bytes beyond the stated length are
    // dropped, which fits one request for each connection.
    req.body = buf.substr(headEnd + 4, length);
    while (req.body.size() < length) {
        const long n = c.Read(chunk, std::min(sizeof chunk, length - req.body.size()));
        if (n <= 0) {
            if (n < 0 && c.timedOut)
                Refuse(c, 408, "request too slow");
            else if (n == 0)
                Refuse(c, 400, "request cut short");
            return finish();
        }
        req.body.append(chunk, size_t(n));
    }
    HttpResponse res;
    try {
        res = handler_(req);
    } catch (const std::exception&) {
        // A fault of ours, not the client's: answered, and the worker carries on.
        res = HttpResponse{};
        res.status = 500;
        res.body = R"({"error":"internal error"})";
    }
    const bool head = req.method == "HEAD";
    // The handler's own time counts against the deadline, so the answer gets at least two seconds
    // from here even if the request's time is used up.
    c.deadline = std::max(c.deadline, Clock::now() + std::chrono::seconds(2));
    if (c.WriteAll(Head(res.status, res.contentType, res.body.size(), res.headers) +
                   (head ? std::string() : res.body)))
        c.Linger();
    finish();
}

}  // namespace collector
