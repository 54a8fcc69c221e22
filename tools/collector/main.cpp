// tankfoundry-collector: the back end that receives the game's usage records.
//
//   tankfoundry-collector --port N --db FILE [--host ADDR] [--cert FILE --key FILE]
//       serves POST /v6/analytics/session until SIGINT or SIGTERM. --port 0 takes a
//       free port; the first line on stdout is "listening on HOST:PORT". The host is
//       127.0.0.1 unless --host says otherwise; with --cert and --key it serves https
//       (a game build accepts plain http only from a loopback address).
//   tankfoundry-collector --db FILE --summary [--json]
//       prints sessions, games won and lost, play time, ad impressions and revenue,
//       in total and per day; --json prints one JSON object.
//   tankfoundry-collector --db FILE --record SESSION_KEY
//       prints the stored record of that session as it was received.
//   tankfoundry-collector --help | --version
// --summary and --record read an existing database only: a missing one is an error
// (exit 1), not a new empty one; so is a session key the database does not hold.
//
// A post is accepted (201, or 200 for a session already stored) only when it is
// application/json of at most kMaxBody bytes and has the record's shape; anything
// else gets a 4xx and is counted in the database, and the collector carries on.
#include "CollectorStore.h"
#include "SessionRecord.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t kMaxBody = 64 * 1024;
const char* kPath = "/v6/analytics/session";

constexpr const char* kUsage =
    "usage: tankfoundry-collector --port N --db FILE [--host ADDR]"
    " [--cert FILE --key FILE]\n"
    "       tankfoundry-collector --db FILE --summary [--json]\n"
    "       tankfoundry-collector --db FILE --record SESSION_KEY\n"
    "       tankfoundry-collector --help | --version\n";

// A mistake on the command line: the usage on stderr, status 2.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

std::string Today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

nlohmann::ordered_json DayJson(const collector::DaySummary& d) {
    nlohmann::ordered_json j;
    if (!d.day.empty()) j["day"] = d.day;
    j["sessions"] = d.sessions;
    j["games"] = d.games;
    j["wins"] = d.wins;
    j["losses"] = d.losses;
    j["playtime_s"] = double(d.playtimeMs) / 1000.0;
    j["ad_impressions"] = d.adImpressions;
    j["ad_revenue"] = d.adRevenue;
    return j;
}

int PrintSummary(collector::CollectorStore& store, bool asJson) {
    const collector::Summary s = store.Summarise();
    if (asJson) {
        nlohmann::ordered_json j = DayJson(s.total);
        j["rejected"] = s.rejected;
        j["days"] = nlohmann::ordered_json::array();
        for (const auto& d : s.days) j["days"].push_back(DayJson(d));
        std::printf("%s\n", j.dump().c_str());
        return 0;
    }
    std::printf("%-10s  %8s  %6s  %5s  %6s  %11s  %7s  %12s\n", "day", "sessions", "games",
                "wins", "losses", "playtime_s", "ads", "revenue_usd");
    auto row = [](const collector::DaySummary& d, const char* day) {
        std::printf("%-10s  %8lld  %6lld  %5lld  %6lld  %11.1f  %7lld  %12.6f\n", day, d.sessions,
                    d.games, d.wins, d.losses, double(d.playtimeMs) / 1000.0, d.adImpressions,
                    d.adRevenue);
    };
    for (const auto& d : s.days) row(d, d.day.c_str());
    row(s.total, "total");
    std::printf("rejected posts: %lld\n", s.rejected);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string db, host = "127.0.0.1", cert, key, record;
    int port = -1;
    bool summary = false, asJson = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--db" && value(db)) {
        } else if (a == "--host" && value(host)) {
        } else if (a == "--cert" && value(cert)) {
        } else if (a == "--key" && value(key)) {
        } else if (a == "--record" && value(record)) {
        } else if (a == "--port" && value(v)) {
            char* end = nullptr;
            const long p = std::strtol(v.c_str(), &end, 10);
            if (!end || *end || p < 0 || p > 65535) return Usage();
            port = int(p);
        } else if (a == "--summary") {
            summary = true;
        } else if (a == "--json") {
            asJson = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("tankfoundry-collector %s\n", TF_VERSION);
            return 0;
        } else {
            std::fprintf(stderr, "tankfoundry-collector: unknown option or missing value: %s\n",
                         a.c_str());
            return Usage();
        }
    }
    if (db.empty() || (cert.empty() != key.empty())) return Usage();
    if ((summary || !record.empty()) && access(db.c_str(), F_OK) != 0) {
        // Opening would create an empty database and report zeros for a mistyped path.
        std::fprintf(stderr, "tankfoundry-collector: no database at %s\n", db.c_str());
        return 1;
    }
    collector::CollectorStore store;
    std::string error;
    if (!store.Open(db, &error)) {
        std::fprintf(stderr, "tankfoundry-collector: cannot open %s: %s\n", db.c_str(),
                     error.c_str());
        return 1;
    }
    if (summary) return PrintSummary(store, asJson);
    if (!record.empty()) {
        const std::string text = store.RecordOf(record);
        if (text.empty()) {
            std::fprintf(stderr, "tankfoundry-collector: no session \"%s\" in %s\n",
                         record.c_str(), db.c_str());
            return 1;
        }
        std::printf("%s\n", text.c_str());
        return 0;
    }
    if (port < 0) return Usage();

    // SIGINT and SIGTERM end the server from a thread of our own (a signal handler
    // may not call into the server); blocked first so every server thread inherits it.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);

    std::unique_ptr<httplib::Server> server;
    if (!cert.empty())
        server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    else
        server = std::make_unique<httplib::Server>();
    if (!server->is_valid()) {
        std::fprintf(stderr, "tankfoundry-collector: cannot load the certificate or key\n");
        return 1;
    }
    std::mutex dbLock;
    // Bodies a little over the limit reach the handler (and are counted there); far
    // larger ones are refused by the server before they are read.
    server->set_payload_max_length(4 * kMaxBody);
    server->set_read_timeout(5, 0);
    server->set_write_timeout(5, 0);
    auto reject = [&](httplib::Response& res, int status, const std::string& reason) {
        {
            std::lock_guard<std::mutex> l(dbLock);
            store.CountRejected(reason);
        }
        res.status = status;
        res.set_content(nlohmann::json({{"error", reason}}).dump(), "application/json");
    };
    server->Post(kPath, [&](const httplib::Request& req, httplib::Response& res) {
        const std::string type = req.get_header_value("Content-Type");
        if (type.rfind("application/json", 0) != 0)
            return reject(res, 415, "not application/json");
        if (req.body.size() > kMaxBody) return reject(res, 413, "record too large");
        std::string why;
        auto rec = collector::ParseSessionRecord(req.body, &why);
        if (!rec) return reject(res, 422, why);
        collector::CollectorStore::Stored stored;
        {
            std::lock_guard<std::mutex> l(dbLock);
            stored = store.Add(*rec, req.body, Today());
        }
        if (stored == collector::CollectorStore::Stored::Failed) {
            res.status = 503;  // the database is busy or full: the game keeps the record
            res.set_content(R"({"error":"not stored"})", "application/json");
            return;
        }
        const bool dup = stored == collector::CollectorStore::Stored::Duplicate;
        res.status = dup ? 200 : 201;
        res.set_content(dup ? R"({"status":"duplicate"})" : R"({"status":"stored"})",
                        "application/json");
    });
    // Oversized bodies refused by the server itself are counted too.
    server->set_logger([&](const httplib::Request& req, const httplib::Response& res) {
        if (res.status == 413 && req.body.empty()) {
            std::lock_guard<std::mutex> l(dbLock);
            store.CountRejected("record too large");
        }
    });

    const int bound = port == 0 ? server->bind_to_any_port(host.c_str())
                                : (server->bind_to_port(host.c_str(), port) ? port : -1);
    if (bound < 0) {
        std::fprintf(stderr, "tankfoundry-collector: cannot listen on %s:%d\n", host.c_str(),
                     port);
        return 1;
    }
    std::printf("listening on %s:%d\n", host.c_str(), bound);
    std::fflush(stdout);
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&quitSignals, &sig);
        server->stop();
    });
    server->listen_after_bind();
    // Stopped by a signal: the stopper thread is done. Any other end wakes it.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}
