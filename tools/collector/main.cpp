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

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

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

// A mistake on the command line: what is wrong and the usage on stderr, status 2.
int Usage(const std::string& what = "") {
    if (!what.empty()) std::fprintf(stderr, "tankfoundry-collector: %s\n", what.c_str());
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

// The option "--name N": a decimal whole number in [lo, hi] (no hex or octal, unlike
// CLI11's own conversion), stored into *out.
CLI::Option* AddWhole(CLI::App& cli, const std::string& name, long lo, long hi, long* out,
                      const std::string& help) {
    const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
    return cli
        .add_option_function<std::string>(
            name, [out, lo, hi](const std::string& v) { ParseInt(v, lo, hi, out); }, help)
        ->check(CLI::Validator(
            [lo, hi, range](const std::string& v) {
                long n = 0;
                return ParseInt(v, lo, hi, &n)
                           ? std::string()
                           : "expected a whole number " + range + ", got '" + v.substr(0, 32) + "'";
            },
            range))
        ->type_name("N");
}

// --help: the usage above, then each option with what it does (CLI11's list).
class HelpFormat : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App*, std::string) const override {
        return std::string("\n") + kUsage;
    }
};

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
        std::printf("%s\n",
                    j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        return 0;
    }
    std::printf("%-10s  %8s  %6s  %5s  %6s  %11s  %7s  %12s\n", "day", "sessions", "games", "wins",
                "losses", "playtime_s", "ads", "revenue_usd");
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
    long port = -1, perAddress = 0, rateAddress = 0, rateDevice = 0;
    long simulateDays = 0, devices = 0, seed = 1, keepDays = 0;
    bool summary = false, asJson = false, report = false;
    collector::ServeOptions serve;
    serve.limits.maxBodyBytes = kMaxBody;
#ifdef TF_DASHBOARD_DIR
    serve.dashboardDir = TF_DASHBOARD_DIR;
#endif
    CLI::App cli{"tankfoundry-collector: the back end that receives Tank Foundry's usage records",
                 "tankfoundry-collector"};
    cli.formatter(std::make_shared<HelpFormat>());
    cli.set_help_flag("-h,--help", "This usage and every option, on stdout");
    cli.set_version_flag("--version", std::string("tankfoundry-collector ") + TF_VERSION);
    // An option given twice counts once, the last value (as a shell alias then a
    // correction on the command line expects).
    cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Anything unknown is reported by name below, not by CLI11's own words.
    cli.allow_extras();

    cli.add_option("--db", db, "SQLite file, or postgresql://USER@HOST:PORT/DB");
    cli.add_option("--host", host, "Address to serve on (127.0.0.1)");
    cli.add_option("--cert", cert, "TLS certificate (PEM), with --key: serve https");
    cli.add_option("--key", key, "TLS private key (PEM), with --cert");
    AddWhole(cli, "--port", 0, 65535, &port, "Serve on port N (0: a free one)");
    cli.add_option_function<std::string>(
           "--request-seconds",
           [&](const std::string& v) {
               serve.limits.requestSeconds = std::strtod(v.c_str(), nullptr);
           },
           "Longest time one request may take (10)")
        ->check(CLI::Validator(
            [](const std::string& v) {
                char* end = nullptr;
                const double sec = std::strtod(v.c_str(), &end);
                if (!v.empty() && end && !*end && sec >= 0.1 && sec <= 3600) return std::string();
                return "expected seconds from 0.1 to 3600, got '" + v.substr(0, 32) + "'";
            },
            "0.1..3600"))
        ->type_name("S");
    auto* perAddressOpt = AddWhole(cli, "--per-address", 0, 100000, &perAddress,
                                   "Connections at once from one address (32; 0: no limit)");
    auto* rateAddressOpt = AddWhole(cli, "--rate-address", 0, 10000000, &rateAddress,
                                    "Posts a minute from one address (600; 0: no limit)");
    auto* rateDeviceOpt = AddWhole(cli, "--rate-device", 0, 10000000, &rateDevice,
                                   "Posts a minute from one device (60; 0: no limit)");
    cli.add_option("--signing-key-file", keyFile, "Take only posts signed with the key in FILE");
    cli.add_option("--dashboard-dir", serve.dashboardDir, "The dashboard page's files");
    cli.add_option("--allow-origin", serve.allowOrigin, "Let pages of this web origin post (CORS)");
    cli.add_option("--dashboard-password-file", dashboardPasswordFile,
                   "The dashboard asks for the password in FILE");
    cli.add_flag("--summary", summary, "Sessions, games, play time, ads in total and per day");
    cli.add_flag("--json", asJson, "With --summary or --report: one JSON object");
    cli.add_flag("--report", report, "What a publisher reads, for the days given");
    cli.add_option("--csv", csvDir, "With --report: CSV files into DIR");
    const CLI::Validator day(
        [](const std::string& v) {
            return collector::DayNumber(v)
                       ? std::string()
                       : "expected a day YYYY-MM-DD, got '" + v.substr(0, 32) + "'";
        },
        "DAY");
    cli.add_option("--from", from, "First day of the report (YYYY-MM-DD)")->check(day);
    cli.add_option("--to", to, "Last day of the report or of the simulation")->check(day);
    cli.add_option("--control", control, "With --report: the A/B control sample");
    cli.add_option("--record", record, "Print the stored record of SESSION_KEY");
    AddWhole(cli, "--simulate", 1, 3650, &simulateDays, "Store DAYS days of simulated traffic");
    AddWhole(cli, "--devices", 1, 10000000, &devices, "With --simulate: N devices");
    AddWhole(cli, "--seed", 0, 2147483647, &seed, "With --simulate: the random seed (1)");
    cli.add_option("--erase", erase, "Delete every record of DEVICE_ID")
        ->check(CLI::Validator(
            [](const std::string& v) { return v.empty() ? "expected a device id" : ""; },
            "DEVICE_ID"));
    auto* keepOpt = AddWhole(cli, "--keep-days", 1, 100000, &keepDays,
                             "Delete the records of days before the last N");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return cli.exit(e);  // --version
        // An option with no value ("--db" last) is named like an unknown one; a value
        // out of its range is said as CLI11 checked it.
        const std::string what = e.what();
        if (dynamic_cast<const CLI::ArgumentMismatch*>(&e))
            return Usage("unknown option or missing value: " + what.substr(0, what.find(':')));
        return Usage(what);
    }
    if (!cli.remaining().empty())
        return Usage("unknown option or missing value: " + cli.remaining().front());
    if (*perAddressOpt) serve.limits.maxConnectionsPerAddress = int(perAddress);
    if (*rateAddressOpt) serve.ratePerAddress = int(rateAddress);
    if (*rateDeviceOpt) serve.ratePerDevice = int(rateDevice);
    const bool keepGiven = bool(*keepOpt);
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
        const std::string shown =
            collector::Sql::IsPostgresUrl(db) ? "the PostgreSQL database" : db;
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
            std::fprintf(stderr, "tankfoundry-collector: no session \"%s\" in %s\n", record.c_str(),
                         shown.c_str());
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
        std::printf("%s\n",
                    asJson ? collector::ReportJson(r).c_str() : collector::ReportText(r).c_str());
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
    serve.port = int(port);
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
