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
//
//   Limits of the server (HttpServer.h): --request-seconds S (10: the whole of one
//   request, however slowly it comes), --per-address N (32 connections at once from
//   one address; 0 turns it off, behind a load balancer).
//
// A post is accepted (201, or 200 for a session already stored) only when it is
// application/json of at most kMaxUsageRecordBytes and has the record's shape;
// anything else gets a 4xx (any path, any refusal of the server's own: 400, 404, 405,
// 408, 411, 413, 415, 422, 429, 431) and is counted in the database, and the collector
// carries on.
#include "CollectorStore.h"
#include "HttpServer.h"
#include "SessionRecord.h"
#include "services/UsageRecordLimits.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

constexpr size_t kMaxBody = Quavel::GameUtils::kMaxUsageRecordBytes;
const char* kPath = "/v6/analytics/session";

// The media type before any parameter (";charset=utf-8"), without spaces, compared
// without case: "application/json" exactly, not "application/jsonp".
bool IsJsonType(const std::string& value) {
    std::string type = value.substr(0, value.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
    size_t a = 0;
    while (a < type.size() && (type[a] == ' ' || type[a] == '\t')) ++a;
    type = type.substr(a);
    for (char& c : type) c = char(std::tolower(static_cast<unsigned char>(c)));
    return type == "application/json";
}

int Usage() {
    std::fprintf(stderr,
                 "usage: tankfoundry-collector --port N --db FILE [--host ADDR]"
                 " [--cert FILE --key FILE]\n"
                 "           [--request-seconds S] [--per-address N]\n"
                 "       tankfoundry-collector --db FILE --summary [--json]\n"
                 "       tankfoundry-collector --db FILE --record SESSION_KEY\n");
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
    collector::HttpLimits limits;
    limits.maxBodyBytes = kMaxBody;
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
        } else if (a == "--request-seconds" && value(v)) {
            char* end = nullptr;
            const double sec = std::strtod(v.c_str(), &end);
            if (!end || *end || !(sec >= 0.1 && sec <= 3600)) return Usage();
            limits.requestSeconds = sec;
        } else if (a == "--per-address" && value(v)) {
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (!end || *end || n < 0 || n > 100000) return Usage();
            limits.maxConnectionsPerAddress = int(n);
        } else if (a == "--summary") {
            summary = true;
        } else if (a == "--json") {
            asJson = true;
        } else {
            return Usage();
        }
    }
    if (db.empty() || (cert.empty() != key.empty())) return Usage();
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
        if (text.empty()) return 1;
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

    std::mutex dbLock;
    auto count = [&](const std::string& reason) {
        std::lock_guard<std::mutex> l(dbLock);
        store.CountRejected(reason);
    };
    auto reject = [&](int status, const std::string& reason) {
        count(reason);
        collector::HttpResponse res;
        res.status = status;
        res.body = nlohmann::json({{"error", reason}}).dump();
        return res;
    };
    auto handle = [&](const collector::HttpRequest& req) -> collector::HttpResponse {
        if (req.path != kPath) return reject(404, "no such path");
        if (req.method != "POST") return reject(405, "only POST");
        if (!IsJsonType(req.Header("Content-Type"))) return reject(415, "not application/json");
        std::string why;
        auto rec = collector::ParseSessionRecord(req.body, &why);
        if (!rec) return reject(422, why);
        collector::CollectorStore::Stored stored;
        {
            std::lock_guard<std::mutex> l(dbLock);
            stored = store.Add(*rec, req.body, Today());
        }
        collector::HttpResponse res;
        if (stored == collector::CollectorStore::Stored::Failed) {
            res.status = 503;  // the database is busy or full: the game keeps the record
            res.body = R"({"error":"not stored"})";
            return res;
        }
        const bool dup = stored == collector::CollectorStore::Stored::Duplicate;
        res.status = dup ? 200 : 201;
        res.body = dup ? R"({"status":"duplicate"})" : R"({"status":"stored"})";
        return res;
    };
    // Refusals of the server's own (too slow, headers too large, body too large, too
    // many connections...) are counted as rejected posts too.
    collector::HttpServer server(limits, handle,
                                 [&](int, const std::string& reason) { count(reason); });
    if (!cert.empty()) {
        std::string why;
        if (!server.UseTls(cert, key, &why)) {
            std::fprintf(stderr, "tankfoundry-collector: cannot load the certificate or key: %s\n",
                         why.c_str());
            return 1;
        }
    }
    std::string bindError;
    const int bound = server.Bind(host, port, &bindError);
    if (bound < 0) {
        std::fprintf(stderr, "tankfoundry-collector: cannot listen on %s:%d: %s\n", host.c_str(),
                     port, bindError.c_str());
        return 1;
    }
    std::printf("listening on %s:%d\n", host.c_str(), bound);
    std::fflush(stdout);
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&quitSignals, &sig);
        server.Stop();
    });
    server.Run();
    // Stopped by a signal: the stopper thread is done. Any other end wakes it.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}
