// tankfoundry-collector as a publisher reads it: the report finds the simulated
// traffic's known A/B retention difference; records are dated by the session's end;
// signed posts, rate limits, erasure and retention; an old database is migrated.
#include "TestEnv.h"
#include "tools/CollectorServers.h"

#include "platform/web/Hmac.h"

#include <httplib.h>
#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

using nlohmann::json;

namespace {

const char* kPath = "/v6/analytics/session";

json Record(const std::string& key, const std::string& device = "d",
            const std::string& sample = "1-control") {
    return {{"device_key", device},
            {"device_platform", 2},
            {"game_key", "g"},
            {"game_version", "0.1.0"},
            {"game_ab_testing", sample},
            {"session",
             {{"key", key},
              {"is_first", true},
              {"nb_start", 0},
              {"nb_win", 1},
              {"nb_lose", 0},
              {"playtime", 61000},
              {"events", json::object()},
              {"games", {{{"level", 3}, {"score", 0}, {"status", "WIN"}, {"playtime", 30000}}}},
              {"ads_interstitial",
               {{{"revenue", 0.5}, {"country_code", "FR"}, {"network_name", "SimNetwork"}},
                {{"revenue", 0.25}, {"country_code", "FR"}, {"network_name", "LocalHouse"}}}},
              {"ads_rewarded", json::array()},
              {"ads_banner", json::array()}}}};
}

std::string Key(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-d9cb-469f-a165-70867728950e", n);
    return buf;
}

std::string DaysAgo(int days, const char* fmt = "%Y-%m-%d") {
    const std::time_t t = std::time(nullptr) - std::time_t(days) * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, fmt, &tm);
    return b;
}

int Post(httplib::Client& http, const json& rec, httplib::Headers headers = {}) {
    auto r = http.Post(kPath, headers, rec.dump(), "application/json");
    return r ? r->status : -1;
}

// 1000 simulated devices over 40 days: half in "1-sticky", whose players churn less.
// The model's retention (active on day n: 0.8 x survive^n, survive 0.85 or 0.93) puts
// D1 at 68.0% / 74.4% and D7 at 25.7% / 47.8%; the report must find both differences
// with intervals that hold the true one and leave out 0, and the total figures must
// add up with what was stored.
TEST(CollectorReport, FindsTheSimulatedABDifference) {
    tftest::TempDir dir;
    const std::string db = dir.path() + "/sim.sqlite3";
    tftest::CollectorProcess c(dir.path(), {}, db);  // a server is not needed: --simulate
    c.Stop();
    const std::string stored = c.Run("--simulate 40 --devices 1000 --seed 7 --to 2024-03-31");
    ASSERT_NE(stored.find("simulated sessions stored"), std::string::npos) << stored;
    json r = json::parse(c.Run("--report --json --from 2024-02-21 --to 2024-03-21"));
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["control"], "1-control");
    struct Case {
        const char* metric;
        double control, sticky;
    };
    const Case cases[] = {{"D1", 0.680, 0.744}, {"D7", 0.2565, 0.4783}};
    for (const Case& k : cases) {
        bool found = false;
        for (const json& a : r["ab"]) {
            if (a["metric"] != k.metric) continue;
            found = true;
            EXPECT_EQ(a["sample"], "1-sticky");
            EXPECT_NEAR(a["control"].get<double>(), k.control, 0.07) << k.metric;
            EXPECT_NEAR(a["value"].get<double>(), k.sticky, 0.07) << k.metric;
            EXPECT_TRUE(a["significant"].get<bool>()) << k.metric;
            EXPECT_LT(a["low"].get<double>(), k.sticky - k.control) << k.metric;
            EXPECT_GT(a["high"].get<double>(), k.sticky - k.control) << k.metric;
        }
        EXPECT_TRUE(found) << k.metric;
    }
    // The breakdown by sample agrees with the comparison, and both samples are there.
    EXPECT_GT(r["breakdowns"]["ab"]["1-sticky"]["d7"].get<double>(),
              r["breakdowns"]["ab"]["1-control"]["d7"].get<double>());
    EXPECT_EQ(r["breakdowns"]["platform"].begin().key(), "android");
    EXPECT_GT(r["total"]["arpdau_network"].get<double>(), r["total"]["arpdau_house"].get<double>());
    EXPECT_GT(r["total"]["arpdau_house"].get<double>(), 0.0);
    EXPECT_GE(r["total"]["session_length_p90_s"].get<double>(),
              r["total"]["session_length_median_s"].get<double>());
    EXPECT_FALSE(r["levels"].empty());

    // The text and CSV forms of the same report.
    const std::string text = c.Run("--report --from 2024-02-21 --to 2024-03-21");
    EXPECT_NE(text.find("1-sticky"), std::string::npos);
    EXPECT_NE(text.find("significant"), std::string::npos);
    const std::string csv = dir.path() + "/csv";
    c.Run("--report --from 2024-02-21 --to 2024-03-21 --csv '" + csv + "'");
    for (const char* f : {"daily.csv", "cohorts.csv", "levels.csv", "breakdowns.csv", "ab.csv"}) {
        std::ifstream in(csv + "/" + f);
        std::string header;
        EXPECT_TRUE(std::getline(in, header)) << f;
        std::string row;
        EXPECT_TRUE(std::getline(in, row)) << f << ": no rows";
    }
}

// The day is the session's end as the game sent it, when plausible; else the arrival.
TEST(CollectorReport, RecordsAreDatedByTheSessionsEnd) {
    tftest::TempDir dir;
    tftest::CollectorProcess c(dir.path());
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    struct Case {
        std::string header;  // "" = none
        std::string day;
    };
    const Case cases[] = {
        {DaysAgo(3, "%Y-%m-%dT%H:%M:%SZ"), DaysAgo(3)},
        {"", DaysAgo(0)},
        {"2001-01-01T00:00:00Z", DaysAgo(0)},             // too old to be true
        {DaysAgo(-3, "%Y-%m-%dT%H:%M:%SZ"), DaysAgo(0)},  // in the future
        {"yesterday", DaysAgo(0)},
    };
    int n = 0;
    for (const Case& k : cases) {
        httplib::Headers h;
        if (!k.header.empty()) h.emplace("X-Session-End", k.header);
        const std::string key = Key(++n);
        ASSERT_EQ(Post(http, Record(key), h), 201) << k.header;
        json s = c.Summary();
        bool found = false;
        for (const json& d : s["days"])
            if (d["day"] == k.day) found = true;
        EXPECT_TRUE(found) << k.header << " " << s.dump();
    }
    json s = c.Summary();
    ASSERT_EQ(s["days"].size(), 2u);
    EXPECT_EQ(s["days"][0]["sessions"], 1);
    EXPECT_EQ(s["days"][1]["sessions"], 4);
}

// With a key, a post is taken only with its signature (HMAC-SHA256 of the end header,
// a line feed and the body); unsigned and wrongly signed ones are 401 and counted.
TEST(CollectorReport, SignedPostsAreEnforcedWithAKey) {
    tftest::TempDir dir;
    const std::string keyFile = dir.path() + "/key";
    std::ofstream(keyFile) << "s3cret-key\n";
    tftest::CollectorProcess c(dir.path(), {"--signing-key-file", keyFile});
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    const std::string ended = DaysAgo(1, "%Y-%m-%dT%H:%M:%SZ");
    auto sign = [&](const json& rec, const std::string& key, const std::string& end) {
        return "sha256=" + platform::HmacSha256Hex(key, end + "\n" + rec.dump());
    };
    struct Case {
        const char* name;
        bool withSignature;
        std::string key, signedEnd, sentEnd;
        int status;
    };
    const Case cases[] = {
        {"signed", true, "s3cret-key", ended, ended, 201},
        {"unsigned", false, "", "", ended, 401},
        {"another key", true, "other", ended, ended, 401},
        {"end time changed", true, "s3cret-key", ended, DaysAgo(2, "%Y-%m-%dT%H:%M:%SZ"), 401},
        {"signed without an end time", true, "s3cret-key", "", "", 201},
    };
    int n = 0;
    for (const Case& k : cases) {
        const json rec = Record(Key(++n));
        httplib::Headers h;
        if (!k.sentEnd.empty()) h.emplace("X-Session-End", k.sentEnd);
        if (k.withSignature) h.emplace("X-Signature", sign(rec, k.key, k.signedEnd));
        EXPECT_EQ(Post(http, rec, h), k.status) << k.name;
    }
    json s = c.Summary();
    EXPECT_EQ(s["sessions"], 2);
    EXPECT_EQ(s["rejected"], 3);
}

TEST(CollectorReport, RateLimitsPerDeviceAndPerAddress) {
    tftest::TempDir dir;
    tftest::CollectorProcess c(dir.path(), {"--rate-device", "3", "--rate-address", "5"});
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) statuses.push_back(Post(http, Record(Key(i), "one")));
    for (int i = 4; i < 7; ++i) statuses.push_back(Post(http, Record(Key(i), "two")));
    // A minute's allowance: 3 for a device, 5 from an address (posts 1-5 pass the
    // address; the device "one" is refused its 4th; the 6th and 7th are past the address).
    EXPECT_EQ(statuses, (std::vector<int>{201, 201, 201, 429, 201, 429, 429}));
    EXPECT_EQ(c.Summary()["rejected"], 3);
}

// --erase removes one device's records; --keep-days removes the days before the last N.
TEST(CollectorReport, ErasureAndRetention) {
    tftest::TempDir dir;
    tftest::CollectorProcess c(dir.path());
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    struct Post_ {
        const char* device;
        int daysAgo;
    };
    const Post_ posts[] = {{"alice", 0}, {"alice", 10}, {"bob", 0}, {"bob", 5}, {"bob", 20}};
    int n = 0;
    for (const Post_& p : posts) {
        httplib::Headers h{{"X-Session-End", DaysAgo(p.daysAgo, "%Y-%m-%dT%H:%M:%SZ")}};
        ASSERT_EQ(Post(http, Record(Key(++n), p.device), h), 201);
    }
    c.Stop();
    EXPECT_EQ(c.Run("--erase alice"), "2 records erased\n");
    EXPECT_EQ(c.Summary()["sessions"], 3);
    EXPECT_EQ(c.Run("--erase alice"), "0 records erased\n");
    EXPECT_EQ(c.Run("--keep-days 6"), "1 records purged\n");  // bob's of 20 days ago
    json s = c.Summary();
    EXPECT_EQ(s["sessions"], 2);
    ASSERT_EQ(s["days"].size(), 2u);
    EXPECT_EQ(s["days"][0]["day"], DaysAgo(5));
}

// A database made by the first collector (no version table, its columns only) is
// migrated at open; its records stay and count.
TEST(CollectorReport, AnOldDatabaseIsMigrated) {
    tftest::TempDir dir;
    const std::string db = dir.path() + "/collector.sqlite3";
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &s), SQLITE_OK);
    const std::string rec = Record(Key(1)).dump();
    const std::string sql =
        "CREATE TABLE sessions (id INTEGER PRIMARY KEY, session_key TEXT NOT NULL UNIQUE,"
        " day TEXT NOT NULL, device_key TEXT, game_key TEXT, game_version TEXT,"
        " playtime_ms INTEGER, games INTEGER, wins INTEGER, losses INTEGER,"
        " ad_impressions INTEGER, ad_revenue REAL, record TEXT NOT NULL);"
        "CREATE TABLE rejected (reason TEXT PRIMARY KEY, count INTEGER NOT NULL);"
        "INSERT INTO sessions VALUES (1, '" +
        Key(1) +
        "', '2024-03-10', 'd', 'g', '0.1.0',"
        " 61000, 1, 1, 0, 2, 0.75, '" +
        rec +
        "');"
        "INSERT INTO rejected VALUES ('not JSON', 4);";
    ASSERT_EQ(sqlite3_exec(s, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(s);

    tftest::CollectorProcess c(dir.path());
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    EXPECT_EQ(Post(http, Record(Key(1))), 200);  // already there
    EXPECT_EQ(Post(http, Record(Key(2))), 201);
    json sum = c.Summary();
    EXPECT_EQ(sum["sessions"], 2);
    EXPECT_EQ(sum["rejected"], 4);
    c.Stop();
    ASSERT_EQ(sqlite3_open(db.c_str(), &s), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, "SELECT version FROM schema_version;", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2);
    sqlite3_finalize(st);
    sqlite3_close(s);
}

// A sample name longer than the 64 bytes kept, cut where a two-byte character
// straddles the limit: the report still reads (no half character in its JSON).
TEST(CollectorReport, ALongSampleNameIsCutOnACharacter) {
    tftest::TempDir dir;
    tftest::CollectorProcess c(dir.path());
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    const std::string sample = std::string(63, 's') + "\xc3\xa9-control";
    ASSERT_EQ(Post(http, Record(Key(1), "d", sample)), 201);
    auto r = http.Get("/report.json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    json rep = json::parse(r->body, nullptr, false);
    ASSERT_TRUE(rep.is_object());
    EXPECT_EQ(rep["breakdowns"]["ab"].begin().key(), std::string(63, 's'));
    EXPECT_TRUE(json::parse(c.Run("--report --json"), nullptr, false).is_object());
}

}  // namespace

namespace {

// The text report goes to the publisher's terminal: the texts in it that come from the
// players' devices (sample names, versions) must not carry the terminal's control
// sequences (clear the screen, set the title, move the cursor over the figures). Each
// control character shows as '?'.
TEST(CollectorReport, TheTextReportShowsNoControlCharacters) {
    tftest::TempDir dir;
    tftest::CollectorProcess c(dir.path());
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    json rec = Record(Key(1), "d", "1-control\x1b[2J\x1b]0;owned\x07");
    rec["game_version"] =
        "0.1\x1b[1A\xc2\x9b"
        "2J";
    ASSERT_EQ(Post(http, rec), 201);
    const std::string text = c.Run("--report");
    ASSERT_NE(text.find("1-control?[2J?]0;owned?"), std::string::npos) << text;
    EXPECT_NE(text.find("0.1?[1A?2J"), std::string::npos) << text;
    for (const char bad : {'\x1b', '\x07'})
        EXPECT_EQ(text.find(bad), std::string::npos) << int(bad);
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos) << "a C1 control (CSI)";
}

// A text a spreadsheet would run as a formula when the CSV is opened: sample names
// come from the players' devices, so a leading =, +, -, @, tab or carriage return gets
// a quote mark before it. Only a plain number ("-5") is left as it is.
TEST(CollectorReport, CsvFieldsNeverStartAFormula) {
    tftest::TempDir dir;
    tftest::CollectorProcess c(dir.path());
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    struct Case {
        std::string sample;  // as posted
        std::string field;   // as it must stand in breakdowns.csv
    };
    const Case cases[] = {
        {"1-control", "\"1-control\""},
        {"=1+1", "\"'=1+1\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"+1+HYPERLINK(\"http://x\")", "\"'+1+HYPERLINK(\"\"http://x\"\")\""},
        {"-2+3+cmd|' /C calc'!A0", "\"'-2+3+cmd|' /C calc'!A0\""},
        {"\t=1+1", "\"'\t=1+1\""},
        {"\r=1+1", "\"'\r=1+1\""},
        {"-5", "\"-5\""},
        {"+3.25", "\"+3.25\""},
    };
    int n = 0;
    for (const Case& k : cases) {
        ++n;
        ASSERT_EQ(Post(http, Record(Key(n), "d" + std::to_string(n), k.sample)), 201) << k.sample;
    }
    const std::string csv = dir.path() + "/csv";
    c.Run("--report --csv '" + csv + "'");
    std::ifstream in(csv + "/breakdowns.csv", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (const Case& k : cases)
        EXPECT_NE(text.str().find("\nab," + k.field + ","), std::string::npos)
            << "sample " << json(k.sample).dump() << " should stand as " << json(k.field).dump();
}

}  // namespace
