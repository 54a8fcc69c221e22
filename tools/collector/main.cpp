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
//   tankfoundry-collector --db FILE --report [--from DAY] [--to DAY] [--control SAMPLE]
//                         [--json | --csv DIR]
//       prints what a publisher reads (Report.h) for the days given (default: all).
//   tankfoundry-collector --db FILE --simulate DAYS --devices N [--seed S] [--to DAY]
//       stores realistic traffic (Simulate.h) whose A/B retention difference is known.
//   tankfoundry-collector --db FILE --erase DEVICE_ID
//       deletes every record of that device (a player's erasure request).
//   tankfoundry-collector --db FILE --keep-days N
//       deletes the records of days before the last N (also hourly while serving).
//   tankfoundry-collector --help | --version
//       the usage, or the version, on stdout (status 0).
// --summary, --record and --report read an existing database only: a SQLite file that
// is not there is an error (exit 1), not a new empty one; so is a session key the
// database does not hold.
//
//   FILE is a SQLite file, or postgresql://USER@HOST:PORT/DB for PostgreSQL (several
//   collectors may share it). Serving also takes --dashboard-dir DIR (the page's files,
//   default the build's), --rate-address N and --rate-device N (posts a minute; 600
//   and 60; 0 turns a limit off), and a signing key from the environment
//   (TF_COLLECTOR_SIGNING_KEY) or a file (--signing-key-file FILE): with a key, only
//   posts signed with it are taken (401 otherwise). The key is never printed.
//   --dashboard-password-file FILE: the dashboard asks for that password (HTTP Basic);
//   without it, the dashboard and /report.json are served to this machine only.
//   --allow-origin ORIGIN lets the pages of that one web origin (the game's browser
//   build served from elsewhere) post records across origins (CORS).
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
#include "Report.h"
#include "Server.h"
#include "SessionRecord.h"
#include "Simulate.h"
#include "services/UsageRecordLimits.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t kMaxBody = Quavel::GameUtils::kMaxUsageRecordBytes;

constexpr const char* kUsage =
    "usage: tankfoundry-collector --port N --db FILE [--host ADDR]"
    " [--cert FILE --key FILE]\n"
    "           [--request-seconds S] [--per-address N] [--rate-address N]\n"
    "           [--rate-device N] [--signing-key-file FILE] [--keep-days N]\n"
    "           [--dashboard-dir DIR] [--allow-origin ORIGIN]"
    " [--dashboard-password-file FILE]\n"
    "       tankfoundry-collector --db FILE --summary [--json]\n"
    "       tankfoundry-collector --db FILE --record SESSION_KEY\n"
    "       tankfoundry-collector --db FILE --report [--from DAY] [--to DAY]"
    " [--control SAMPLE] [--json | --csv DIR]\n"
    "       tankfoundry-collector --db FILE --simulate DAYS --devices N [--seed S]"
    " [--to DAY]\n"
    "       tankfoundry-collector --db FILE --erase DEVICE_ID\n"
    "       tankfoundry-collector --db FILE --keep-days N\n"
    "       tankfoundry-collector --help | --version\n";

// A mistake on the command line: the usage on stderr, status 2.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// A whole number in [lo, hi], or false.
bool ParseInt(const std::string& v, long lo, long hi, long* out) {
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || !end || *end || n < lo || n > hi) return false;
    *out = n;
    return true;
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
        std::printf("%s\n", j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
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
    std::string db, host = "127.0.0.1", cert, key, record, from, to, control, csvDir, erase;
    std::string keyFile, dashboardPasswordFile;
    int port = -1;
    long simulateDays = 0, devices = 0, seed = 1, keepDays = 0;
    bool summary = false, asJson = false, report = false, keepGiven = false;
    collector::ServeOptions serve;
    serve.limits.maxBodyBytes = kMaxBody;
#ifdef TF_DASHBOARD_DIR
    serve.dashboardDir = TF_DASHBOARD_DIR;
#endif
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--db" && value(db)) {
        } else if (a == "--host" && value(host)) {
        } else if (a == "--cert" && value(cert)) {
        } else if (a == "--key" && value(key)) {
        } else if (a == "--record" && value(record)) {
        } else if (a == "--port" && value(v)) {
            if (!ParseInt(v, 0, 65535, &n)) return Usage();
            port = int(n);
        } else if (a == "--request-seconds" && value(v)) {
            char* end = nullptr;
            const double sec = std::strtod(v.c_str(), &end);
            if (!end || *end || !(sec >= 0.1 && sec <= 3600)) return Usage();
            serve.limits.requestSeconds = sec;
        } else if (a == "--per-address" && value(v)) {
            if (!ParseInt(v, 0, 100000, &n)) return Usage();
            serve.limits.maxConnectionsPerAddress = int(n);
        } else if (a == "--rate-address" && value(v)) {
            if (!ParseInt(v, 0, 10000000, &n)) return Usage();
            serve.ratePerAddress = int(n);
        } else if (a == "--rate-device" && value(v)) {
            if (!ParseInt(v, 0, 10000000, &n)) return Usage();
            serve.ratePerDevice = int(n);
        } else if (a == "--signing-key-file" && value(keyFile)) {
        } else if (a == "--dashboard-dir" && value(serve.dashboardDir)) {
        } else if (a == "--allow-origin" && value(serve.allowOrigin)) {
        } else if (a == "--dashboard-password-file" && value(dashboardPasswordFile)) {
        } else if (a == "--summary") {
            summary = true;
        } else if (a == "--json") {
            asJson = true;
        } else if (a == "--report") {
            report = true;
        } else if (a == "--csv" && value(csvDir)) {
        } else if (a == "--from" && value(from)) {
            if (!collector::DayNumber(from)) return Usage();
        } else if (a == "--to" && value(to)) {
            if (!collector::DayNumber(to)) return Usage();
        } else if (a == "--control" && value(control)) {
        } else if (a == "--simulate" && value(v)) {
            if (!ParseInt(v, 1, 3650, &simulateDays)) return Usage();
        } else if (a == "--devices" && value(v)) {
            if (!ParseInt(v, 1, 10000000, &devices)) return Usage();
        } else if (a == "--seed" && value(v)) {
            if (!ParseInt(v, 0, 2147483647, &seed)) return Usage();
        } else if (a == "--erase" && value(erase)) {
            if (erase.empty()) return Usage();
        } else if (a == "--keep-days" && value(v)) {
            if (!ParseInt(v, 1, 100000, &keepDays)) return Usage();
            keepGiven = true;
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
    if (simulateDays > 0 && devices <= 0) return Usage();
    if ((summary || report || !record.empty()) && !collector::Sql::IsPostgresUrl(db) &&
        access(db.c_str(), F_OK) != 0) {
        // Opening would create an empty database and report zeros for a mistyped path.
        std::fprintf(stderr, "tankfoundry-collector: no database at %s\n", db.c_str());
        return 1;
    }
    collector::CollectorStore store;
    std::string error;
    if (!store.Open(db, &error)) {
        // A PostgreSQL address may hold a password: never printed.
        const std::string shown = collector::Sql::IsPostgresUrl(db) ? "the PostgreSQL database" : db;
        std::fprintf(stderr, "tankfoundry-collector: cannot open %s: %s\n", shown.c_str(),
                     error.c_str());
        return 1;
    }
    if (summary) return PrintSummary(store, asJson);
    if (!record.empty()) {
        const std::string text = store.RecordOf(record);
        if (text.empty()) {
            const std::string shown =
                collector::Sql::IsPostgresUrl(db) ? "the PostgreSQL database" : db;
            std::fprintf(stderr, "tankfoundry-collector: no session \"%s\" in %s\n",
                         record.c_str(), shown.c_str());
            return 1;
        }
        std::printf("%s\n", text.c_str());
        return 0;
    }
    if (simulateDays > 0) {
        collector::SimulateOptions so;
        so.days = int(simulateDays);
        so.devices = int(devices);
        so.seed = uint64_t(seed);
        so.lastDay = to;
        const long long n = collector::Simulate(store, so);
        if (n < 0) return 1;
        std::printf("%lld simulated sessions stored\n", n);
        return 0;
    }
    if (report) {
        const collector::Report r = collector::BuildReport(store, from, to, control);
        if (!csvDir.empty()) {
            if (!collector::WriteReportCsv(r, csvDir, &error)) {
                std::fprintf(stderr, "tankfoundry-collector: %s\n", error.c_str());
                return 1;
            }
            return 0;
        }
        std::printf("%s\n", asJson ? collector::ReportJson(r).c_str() : collector::ReportText(r).c_str());
        return 0;
    }
    if (!erase.empty()) {
        const long long n = store.EraseDevice(erase);
        if (n < 0) return 1;
        std::printf("%lld records erased\n", n);
        return 0;
    }
    if (keepGiven && port < 0) {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char today[16];
        std::strftime(today, sizeof today, "%Y-%m-%d", &tm);
        const long long n =
            store.PurgeBefore(collector::DayText(*collector::DayNumber(today) - keepDays + 1));
        if (n < 0) return 1;
        std::printf("%lld records purged\n", n);
        return 0;
    }
    if (port < 0) return Usage();
    serve.host = host;
    serve.port = port;
    serve.cert = cert;
    serve.key = key;
    serve.keepDays = int(keepDays);
    if (const char* k = std::getenv("TF_COLLECTOR_SIGNING_KEY")) serve.signingKey = k;
    // A secret from a file (not the command line, which other users can see); its
    // last line end is not part of it.
    auto readSecret = [](const std::string& path, std::string* out) {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream text;
        text << f.rdbuf();
        *out = text.str();
        while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
        if (f && !out->empty()) return true;
        std::fprintf(stderr, "tankfoundry-collector: cannot read a secret from %s\n", path.c_str());
        return false;
    };
    if (!keyFile.empty() && !readSecret(keyFile, &serve.signingKey)) return 1;
    if (!dashboardPasswordFile.empty() &&
        !readSecret(dashboardPasswordFile, &serve.dashboardPassword))
        return 1;
    return collector::Serve(store, serve);
}
