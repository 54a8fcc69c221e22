/*
 * Runs the collector over HTTP: game sessions are posted in, and the dashboard page, its files and
 * the JSON report are read out. Serve builds the rate limiters, the batch writer and the server,
 * then passes requests through a chain of lambdas. A post is checked, parsed and dated on the
 * thread that handles it, then waits while one writer thread stores it together with others. A
 * second thread purges old days and a third waits for the quit signal. The signals have to be
 * blocked before these threads start, and the purger and stopper are joined before Serve returns
 * normally.
 */
#include "Server.h"

#include "Report.h"
#include "platform/web/Hmac.h"
#include "services/UsageRecordLimits.h"

#include <openssl/crypto.h>
#include <nlohmann/json.hpp>

#include <pthread.h>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>

namespace collector {

namespace {

const char* kPath = "/v6/analytics/session";

std::string Iso(std::time_t t, const char* fmt) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    // The longest format used here gives 20 characters ("2024-03-10T12:34:56Z") plus the ending
    // zero. A format that outgrew 32 bytes would leave the buffer's content unspecified.
    char buf[32];
    std::strftime(buf, sizeof buf, fmt, &tm);
    return buf;
}

// The media type before any parameter (";charset=utf-8"), without spaces, compared
// without case: "application/json" exactly, not "application/jsonp".
bool IsJsonType(const std::string& value) {
    // Without a ';' find gives npos, and substr then keeps the whole value.
    std::string type = value.substr(0, value.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
    size_t a = 0;
    while (a < type.size() && (type[a] == ' ' || type[a] == '\t')) ++a;
    type = type.substr(a);
    for (char& c : type) c = char(std::tolower(static_cast<unsigned char>(c)));
    return type == "application/json";
}

// Token buckets: `perMinute` posts a minute for each key, in bursts of up to as many.
class RateLimiter {
public:
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
    bool Allow(const std::string& key) {
        // Zero or less turns the limit off, and no bucket is kept.
        if (perMinute_ <= 0) return true;
        const double now = Seconds();
        std::lock_guard<std::mutex> l(lock_);
        // Pruning walks the whole map under the lock, so it waits until there are more than 200000
        // keys.
        if (buckets_.size() > 200000) Prune(now);
        // A key not seen before starts with a full bucket, and a known one keeps its own:
        // try_emplace leaves an existing entry alone.
        auto [it, fresh] = buckets_.try_emplace(key, Bucket{double(perMinute_), now});
        Bucket& b = it->second;
        // Refills for the time since the last call, up to the full bucket. With perMinute 60, a
        // bucket at 0.5 tokens seen again 2 seconds later holds 2.5, and this post leaves 1.5.
        b.tokens = std::min(double(perMinute_), b.tokens + (now - b.at) * perMinute_ / 60.0);
        b.at = now;
        // A refused post costs no token, but the refill above is kept, so a key that goes on
        // posting still gets through at the set rate.
        if (b.tokens < 1.0) return false;
        b.tokens -= 1.0;
        return true;
    }

private:
    struct Bucket {
        double tokens, at;
    };
    static double Seconds() {
        // The steady clock doesn't jump when the system time is set, so a refill can't be negative
        // or suddenly large.
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // Keys whose bucket has filled up again are the same as new ones: forgotten.
    void Prune(double now) {
        // An empty bucket fills in 60 seconds whatever the rate, so one idle for longer is full,
        // and dropping it changes no later answer.
        for (auto it = buckets_.begin(); it != buckets_.end();)
            it = now - it->second.at > 60.0 ? buckets_.erase(it) : std::next(it);
    }
    int perMinute_;
    std::mutex lock_;
    std::unordered_map<std::string, Bucket> buckets_;
};

// Appends records in batches from one thread: each post waits for its batch.
class BatchWriter {
public:
    explicit BatchWriter(CollectorStore& store) : store_(store), thread_([this] { Run(); }) {}
    ~BatchWriter() {
        {
            std::lock_guard<std::mutex> l(lock_);
            stop_ = true;
        }
        ready_.notify_all();
        // Run empties the queue before it ends, so the join waits until the records already queued
        // have had their answer.
        thread_.join();
    }
    CollectorStore::Stored Add(CollectorStore::Item item) {
        std::promise<CollectorStore::Stored> done;
        auto result = done.get_future();
        {
            std::lock_guard<std::mutex> l(lock_);
            // The promise travels with its record, so Run can answer this caller alone. The future
            // was taken first, because the promise is moved away here.
            queue_.push_back({std::move(item), std::move(done)});
        }
        ready_.notify_one();
        // Blocks the calling thread until Run has handled the batch holding this record.
        return result.get();
    }

private:
    struct Job {
        CollectorStore::Item item;
        std::promise<CollectorStore::Stored> done;
    };
    void Run() {
        for (;;) {
            std::vector<Job> jobs;
            {
                std::unique_lock<std::mutex> l(lock_);
                // The condition is tested under the lock before sleeping, so a record queued while
                // the last batch was being written is picked up without another notify.
                ready_.wait(l, [this] { return stop_ || !queue_.empty(); });
                if (queue_.empty()) return;  // stopping, nothing left
                // Takes what has gathered, up to kMaxBatch. With 300 records waiting, this round
                // takes 256 and the next one the other 44 and any newcomers.
                while (!queue_.empty() && jobs.size() < kMaxBatch) {
                    jobs.push_back(std::move(queue_.front()));
                    queue_.pop_front();
                }
            }
            std::vector<CollectorStore::Item> items;
            items.reserve(jobs.size());
            for (Job& j : jobs) items.push_back(j.item);
            // Called with the lock released, so posts can go on queueing during the write. They
            // form the next batch.
            const auto stored = store_.AddBatch(items);
            // Results are matched by position: stored[i] must be the outcome of items[i], so
            // AddBatch has to return one result for each item, in order.
            for (size_t i = 0; i < jobs.size(); ++i) jobs[i].done.set_value(stored[i]);
        }
    }
    CollectorStore& store_;
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<Job> queue_;
    bool stop_ = false;
    // Members are built in the order declared and the thread starts at once, so it must stay last:
    // Run uses the lock, the queue and stop_ from its first step.
    std::thread thread_;
};

HttpResponse Json(int status, const std::string& body) {
    HttpResponse r;
    r.status = status;
    r.body = body;
    return r;
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that can't be opened and an empty one both give "", which the callers treat as
    // missing.
    if (!f) return "";
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Collects 6 bits for each character and emits a byte whenever 8 are ready. "YTpi" gives 24, 19,
// 41 and 34, which make the three bytes of "a:b". Decoding stops at the first '=', and a character
// outside the alphabet makes the whole result empty.
std::string Base64Decode(const std::string& in) {
    std::string out;
    int bits = 0, value = 0;
    for (char c : in) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            break;
        else
            return "";
        value = (value << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((value >> bits) & 0xff);
        }
    }
    return out;
}

bool IsLoopbackPeer(const std::string& peer) {
    // Covers the whole 127.x range, IPv6 loopback, and IPv4 loopback as a dual-stack socket
    // reports it.
    return peer.rfind("127.", 0) == 0 || peer == "::1" || peer.rfind("::ffff:127.", 0) == 0;
}

}  // namespace

// Exactly seven conversions must succeed: `tail` would be the eighth and is there to catch text
// after the 'Z'. A second of 60 is let through for leap seconds.
std::string DayOfSessionEnd(const std::string& value, long long nowUnix) {
    int y, mo, d, h, mi, s;
    char z, tail;
    if (value.size() != 20 ||
        std::sscanf(value.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%c", &y, &mo, &d, &h, &mi, &s, &z,
                    &tail) != 7 ||
        z != 'Z' || h > 23 || mi > 59 || s > 60)
        return "";
    const std::string day = value.substr(0, 10);
    // The scan checks only the shape of the date, and DayNumber refuses what isn't a day.
    const auto n = DayNumber(day);
    if (!n) return "";
    // Seconds since 1970, in UTC: 1970-01-02T01:00:00Z is 1 * 86400 + 3600 = 90000.
    const long long t = *n * 86400 + h * 3600 + mi * 60 + s;
    if (t > nowUnix + 86400 || t < nowUnix - 400LL * 86400) return "";
    return day;
}

int Serve(CollectorStore& store, const ServeOptions& o) {
    // SIGINT and SIGTERM end the server from a thread of our own (a signal handler
    // may not call into the server); blocked first so every server thread inherits it.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);

    // The handlers below hold these by reference. The server is declared after them and so
    // destroyed before them.
    RateLimiter byAddress(o.ratePerAddress), byDevice(o.ratePerDevice);
    BatchWriter writer(store);
    auto reject = [&](int status, const std::string& reason) {
        // Each refusal made through here is counted under its reason, those of GET requests
        // included. A failed write answers 503 without passing here.
        store.CountRejected(reason);
        return Json(status, nlohmann::json({{"error", reason}}).dump());
    };
    auto post = [&](const HttpRequest& req) -> HttpResponse {
        if (!IsJsonType(req.Header("Content-Type"))) return reject(415, "not application/json");
        // Placed before the signature and the parsing, so an address over its limit costs neither.
        if (!byAddress.Allow(req.peer)) return reject(429, "too many posts from one address");
        const std::string ended = req.Header("X-Session-End");
        if (!o.signingKey.empty()) {
            const std::string sig = req.Header("X-Signature");
            const std::string want =
                "sha256=" + platform::HmacSha256Hex(o.signingKey, ended + "\n" + req.body);
            // CRYPTO_memcmp needs equal lengths, so the sizes are compared first. Its time doesn't
            // depend on where the texts differ. The signature covers the end time as well as the
            // body, so neither can be changed without the other check failing.
            if (sig.size() != want.size() ||
                CRYPTO_memcmp(sig.data(), want.data(), want.size()) != 0)
                return reject(401, sig.empty() ? "not signed" : "wrong signature");
        }
        std::string why;
        auto rec = ParseSessionRecord(req.body, &why);
        if (!rec) return reject(422, why);
        // The device key is known only once the body is parsed, so this limit comes last. Posts
        // refused earlier use none of the device's tokens.
        if (!byDevice.Allow(rec->deviceKey)) return reject(429, "too many posts from one device");
        const std::time_t now = std::time(nullptr);
        CollectorStore::Item item;
        item.day = DayOfSessionEnd(ended, now);
        // The sent time is kept only when it also decided the day. Otherwise endedAt is left unset
        // and the arrival day is used.
        if (!item.day.empty()) item.endedAt = ended;
        if (item.day.empty()) item.day = Iso(now, "%Y-%m-%d");
        item.receivedAt = Iso(now, "%Y-%m-%dT%H:%M:%SZ");
        item.record = std::move(*rec);
        item.body = req.body;
        const CollectorStore::Stored stored = writer.Add(std::move(item));
        // The database is busy or full: the game keeps the record.
        if (stored == CollectorStore::Stored::Failed) return Json(503, R"({"error":"not stored"})");
        // Both answers are successes, so a game that sends a record again after losing the reply
        // learns that it is stored.
        const bool dup = stored == CollectorStore::Stored::Duplicate;
        return Json(dup ? 200 : 201, dup ? R"({"status":"duplicate"})" : R"({"status":"stored"})");
    };
    auto get = [&](const HttpRequest& req) -> HttpResponse {
        if (o.dashboardPassword.empty() && !IsLoopbackPeer(req.peer))
            return reject(403, "the dashboard is served to this machine only");
        if (!o.dashboardPassword.empty()) {
            const std::string auth = req.Header("Authorization");
            const std::string given =
                auth.rfind("Basic ", 0) == 0 ? Base64Decode(auth.substr(6)) : std::string();
            // Splits at the first colon: the user name before it is ignored, and the password may
            // hold colons itself. A missing or unreadable header ends up as an empty password.
            const size_t colon = given.find(':');
            const std::string pass = colon == std::string::npos ? "" : given.substr(colon + 1);
            const std::string want = platform::HmacSha256Hex("dashboard", o.dashboardPassword);
            const std::string got = platform::HmacSha256Hex("dashboard", pass);
            // Compared as digests of equal length, in constant time.
            if (CRYPTO_memcmp(want.data(), got.data(), want.size()) != 0) {
                HttpResponse r = reject(401, "dashboard password needed");
                r.headers.emplace_back("WWW-Authenticate",
                                       "Basic realm=\"Tank Foundry collector\", charset=\"UTF-8\"");
                return r;
            }
        }
        if (req.path == "/dashboard" || req.path == "/dashboard/") {
            HttpResponse r = Json(200, ReadFile(o.dashboardDir + "/dashboard.html"));
            r.contentType = "text/html; charset=utf-8";
            if (r.body.empty())
                return Json(503, R"({"error":"the dashboard's files are missing"})");
            // The page and its scripts come from here only.
            r.headers = {{"Content-Security-Policy",
                          "default-src 'self'; style-src 'self'; img-src 'self' data:"}};
            return r;
        }
        // A fixed list of files: no path from the request reaches the file system.
        // Request path -> file under the dashboard's folder, and its type.
        static const std::map<std::string, std::pair<std::string, std::string>> kFiles = {
            {"/dashboard/dashboard.js", {"/dashboard.js", "text/javascript; charset=utf-8"}},
            {"/dashboard/dashboard.css", {"/dashboard.css", "text/css; charset=utf-8"}},
            {"/dashboard/chart.umd.js",
             {"/node_modules/chart.js/dist/chart.umd.js", "text/javascript; charset=utf-8"}},
        };
        if (auto f = kFiles.find(req.path); f != kFiles.end()) {
            HttpResponse r = Json(200, ReadFile(o.dashboardDir + f->second.first));
            if (r.body.empty()) return reject(404, "no such path");
            r.contentType = f->second.second;
            return r;
        }
        if (req.path == "/report.json") {
            const std::string from = req.Param("from"), to = req.Param("to");
            // An empty bound is allowed and leaves that end of the range to BuildReport.
            if ((!from.empty() && !DayNumber(from)) || (!to.empty() && !DayNumber(to)))
                return reject(400, "bad date range");
            return Json(200, ReportJson(BuildReport(store, from, to, req.Param("control"))));
        }
        return reject(404, "no such path");
    };
    // CORS for the one allowed origin, compared exactly; any other origin gets no
    // grant, so its browser keeps the answer from its page.
    const bool cors = !o.allowOrigin.empty();
    auto grant = [&](const HttpRequest& req, HttpResponse r) {
        // Refused posts get the grant too, so the allowed page can read the reason. Vary tells
        // caches that the answer depends on the Origin header.
        if (cors && req.Header("Origin") == o.allowOrigin) {
            r.headers.emplace_back("Access-Control-Allow-Origin", o.allowOrigin);
            r.headers.emplace_back("Vary", "Origin");
        }
        return r;
    };
    auto handle = [&](const HttpRequest& req) -> HttpResponse {
        // A preflight from another origin, or with no origin configured, falls through to the 405
        // below.
        if (req.path == kPath && req.method == "OPTIONS" && cors &&
            req.Header("Origin") == o.allowOrigin) {
            HttpResponse r = grant(req, Json(204, ""));
            r.headers.emplace_back("Access-Control-Allow-Methods", "POST");
            r.headers.emplace_back("Access-Control-Allow-Headers",
                                   "Content-Type, X-Session-End, X-Signature");
            r.headers.emplace_back("Access-Control-Max-Age", "86400");
            return r;
        }
        if (req.path == kPath)
            return grant(req, req.method == "POST" ? post(req) : reject(405, "only POST"));
        if (req.method == "GET" || req.method == "HEAD") return get(req);
        // A known path with the wrong method gets 405 and an unknown one 404: POST /report.json is
        // 405, POST /other is 404.
        return reject(
            req.path.rfind("/dashboard", 0) == 0 || req.path == "/report.json" ? 405 : 404,
            req.path.rfind("/dashboard", 0) == 0 || req.path == "/report.json" ? "only GET"
                                                                               : "no such path");
    };
    // Refusals of the server's own (too slow, headers too large, body too large, too
    // many connections...) are counted as rejected posts too.
    HttpServer server(o.limits, handle,
                      [&](int, const std::string& reason) { store.CountRejected(reason); });
    // The certificate and the port are settled before the purger and stopper start. A return with
    // either thread still joinable would end the program.
    if (!o.cert.empty()) {
        std::string why;
        if (!server.UseTls(o.cert, o.key, &why)) {
            std::fprintf(stderr, "tankfoundry-collector: cannot load the certificate or key: %s\n",
                         why.c_str());
            return 1;
        }
    }
    std::string bindError;
    const int bound = server.Bind(o.host, o.port, &bindError);
    if (bound < 0) {
        std::fprintf(stderr, "tankfoundry-collector: cannot listen on %s:%d: %s\n", o.host.c_str(),
                     o.port, bindError.c_str());
        return 1;
    }
    std::printf("listening on %s:%d\n", o.host.c_str(), bound);
    // Flushed at once, because stdout is buffered when it goes to a pipe or file and a waiting
    // parent process wouldn't see the line.
    std::fflush(stdout);

    std::mutex purgeLock;
    std::condition_variable purgeWake;
    bool stopping = false;
    std::thread purger([&] {
        if (o.keepDays <= 0) return;
        std::unique_lock<std::mutex> l(purgeLock);
        do {
            const auto today = DayNumber(Iso(std::time(nullptr), "%Y-%m-%d"));
            // Today counts as one of the kept days: with keepDays 30 on day 100, the limit passed
            // is day 71, and days 71 to 100 make 30.
            const long long n = store.PurgeBefore(DayText(*today - o.keepDays + 1));
            if (n > 0) std::fprintf(stderr, "tankfoundry-collector: %lld old records purged\n", n);
        } while (!purgeWake.wait_for(l, std::chrono::hours(1), [&] { return stopping; }));
    });
    std::thread stopper([&] {
        int sig = 0;
        // sigwait takes a blocked pending signal as an ordinary return, so Stop runs in normal
        // thread context.
        sigwait(&quitSignals, &sig);
        server.Stop();
    });
    server.Run();
    {
        // Set under the lock, so the purger can't miss it between testing the flag and going to
        // sleep. The purger holds this lock while it purges, so a running purge is finished first.
        std::lock_guard<std::mutex> l(purgeLock);
        stopping = true;
    }
    purgeWake.notify_all();
    purger.join();
    // Stopped by a signal: the stopper thread is done. Any other end wakes it.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}

}  // namespace collector
