// tankfoundry-collector as a publisher runs it: a good record is stored once (a
// resend of the same session is acknowledged and not counted twice); bad posts get a
// 4xx, are counted, and the collector carries on.
#include "TestEnv.h"
#include "tools/CollectorServers.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

using nlohmann::json;

namespace {

json GoodRecord(const std::string& key) {
    return {{"device_key", "d"},
            {"game_key", "g"},
            {"game_version", "0.1.0"},
            {"session",
             {{"key", key},
              {"nb_start", 0},
              {"nb_win", 1},
              {"nb_lose", 1},
              {"playtime", 61000},
              {"events", {{"interstitial_show", 2}}},
              {"games",
               {{{"level", 1}, {"score", 0}, {"status", "WIN"}, {"playtime", 30000}},
                {{"level", 2}, {"score", 0}, {"status", "LOSE"}, {"playtime", 20000}}}},
              {"ads_interstitial", {{{"revenue", 0.5}}, {{"revenue", 0.25}}}},
              {"ads_rewarded", json::array()},
              {"ads_banner", json::array()}}}};
}

const char* kPath = "/v6/analytics/session";

std::string Key(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-d9cb-469f-a165-70867728950e", n);
    return buf;
}

// A good record padded with spaces (still JSON) to exactly `bytes`.
std::string RecordOfSize(const std::string& key, size_t bytes) {
    std::string text = GoodRecord(key).dump();
    if (text.size() < bytes) text += std::string(bytes - text.size(), ' ');
    return text;
}

// A raw TCP connection to the collector from `from` (any 127.x.x.x address is this
// machine: a second client address without a second machine).
int Connect(int port, const char* from = "127.0.0.1") {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in src{}, dst{};
    src.sin_family = dst.sin_family = AF_INET;
    inet_pton(AF_INET, from, &src.sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
    dst.sin_port = htons(uint16_t(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What the server sent until it closed the connection (or `seconds` passed).
std::string ReadToEnd(int fd, double seconds) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buf[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    return out;
}

int StatusOf(const std::string& answer) {
    int status = 0;
    std::sscanf(answer.c_str(), "HTTP/1.1 %d", &status);
    return status;
}

TEST(Collector, StoresGoodRecordsOnceAndRefusesBadOnes) {
    tftest::TempDir dir;
    tftest::CollectorProcess c(dir.path());
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    const char* path = kPath;
    const std::string key = "0f8fad5b-d9cb-469f-a165-70867728950e";
    auto good = http.Post(path, GoodRecord(key).dump(), "application/json");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 201);
    auto again = http.Post(path, GoodRecord(key).dump(), "application/json");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);  // acknowledged, not stored twice

    json noKey = GoodRecord(key);
    noKey["session"].erase("key");
    json badStatus = GoodRecord("1f8fad5b-d9cb-469f-a165-70867728950e");
    badStatus["session"]["games"][0]["status"] = "DRAW";
    json negative = GoodRecord("2f8fad5b-d9cb-469f-a165-70867728950e");
    negative["session"]["ads_banner"] = {{{"revenue", -1}}};
    json sqlish = GoodRecord("'); DROP TABLE sessions; --");
    struct Case {
        const char* name;
        std::string body;
        const char* type;
        int status;
    };
    const Case cases[] = {
        {"not json", "{oops", "application/json", 422},
        {"array", "[1,2]", "application/json", 422},
        {"no key", noKey.dump(), "application/json", 422},
        {"bad status", badStatus.dump(), "application/json", 422},
        {"negative revenue", negative.dump(), "application/json", 422},
        {"key not a uuid", sqlish.dump(), "application/json", 422},
        {"wrong type", GoodRecord(key).dump(), "text/plain", 415},
        {"too large", std::string(100 * 1024, ' ') + GoodRecord(key).dump(), "application/json",
         413},
        {"far too large", std::string(2 << 20, ' '), "application/json", 413},
        {"deep", std::string(30000, '[') + std::string(30000, ']'), "application/json", 422},
    };
    for (const Case& k : cases) {
        auto r = http.Post(path, k.body, k.type);
        ASSERT_TRUE(r) << k.name;
        EXPECT_EQ(r->status, k.status) << k.name;
    }
    auto alive = http.Post(path, GoodRecord("3f8fad5b-d9cb-469f-a165-70867728950e").dump(),
                           "application/json");
    ASSERT_TRUE(alive);
    EXPECT_EQ(alive->status, 201);

    json s = c.Summary();
    EXPECT_EQ(s["sessions"], 2);
    EXPECT_EQ(s["games"], 4);
    EXPECT_EQ(s["wins"], 2);
    EXPECT_EQ(s["losses"], 2);
    EXPECT_EQ(s["ad_impressions"], 4);
    EXPECT_DOUBLE_EQ(s["ad_revenue"].get<double>(), 1.5);
    EXPECT_DOUBLE_EQ(s["playtime_s"].get<double>(), 122.0);
    EXPECT_EQ(s["rejected"], std::size(cases));
    ASSERT_EQ(s["days"].size(), 1u);
    EXPECT_EQ(s["days"][0]["sessions"], 2);
}

// The limits, each at and just past its value: a body of 64 KiB (65536 bytes) is
// taken, one byte more is refused; the media type is exactly application/json, in any
// case, with or without parameters; the session key is one key in any case.
TEST(Collector, LimitsAndMatchesAtTheirEdges) {
    tftest::TempDir dir;
    tftest::CollectorProcess c(dir.path());
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    struct Case {
        const char* name;
        std::string body;
        const char* type;
        int status;
    };
    const Case cases[] = {
        {"65536 bytes", RecordOfSize(Key(1), 65536), "application/json", 201},
        {"65537 bytes", RecordOfSize(Key(2), 65537), "application/json", 413},
        {"upper-case type", GoodRecord(Key(3)).dump(), "APPLICATION/JSON", 201},
        {"charset", GoodRecord(Key(4)).dump(), "application/json; charset=utf-8", 201},
        {"jsonp", GoodRecord(Key(5)).dump(), "application/jsonp", 415},
        {"json-seq", GoodRecord(Key(6)).dump(), "application/json-seq", 415},
        {"upper-case key of a stored session",
         GoodRecord("0000000A-D9CB-469F-A165-70867728950E").dump(), "application/json", 201},
        {"the same in lower case", GoodRecord("0000000a-d9cb-469f-a165-70867728950e").dump(),
         "application/json", 200},
    };
    for (const Case& k : cases) {
        auto r = http.Post(kPath, k.body, k.type);
        ASSERT_TRUE(r) << k.name;
        EXPECT_EQ(r->status, k.status) << k.name;
    }
    json s = c.Summary();
    EXPECT_EQ(s["sessions"], 4);
    EXPECT_EQ(s["rejected"], 3);
    // The stored session is found by its key in either case.
    EXPECT_FALSE(c.RecordOf("0000000A-D9CB-469F-A165-70867728950E").empty());
    EXPECT_EQ(c.RecordOf("0000000A-D9CB-469F-A165-70867728950E"),
              c.RecordOf("0000000a-d9cb-469f-a165-70867728950e"));
}

// Every 4xx answer is a rejected post, whatever refused it: an unknown path, a wrong
// method, a request that is not HTTP.
TEST(Collector, EveryRefusalIsCountedAsRejected) {
    tftest::TempDir dir;
    tftest::CollectorProcess c(dir.path());
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    auto nope = http.Post("/v6/analytics/nope", GoodRecord(Key(1)).dump(), "application/json");
    ASSERT_TRUE(nope);
    EXPECT_EQ(nope->status, 404);
    auto get = http.Get(kPath);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    const int fd = Connect(c.port());
    ASSERT_GE(fd, 0);
    const std::string junk = "HELLO\r\n\r\n";
    send(fd, junk.data(), junk.size(), 0);
    EXPECT_EQ(StatusOf(ReadToEnd(fd, 5)), 400);
    close(fd);
    EXPECT_EQ(c.Summary()["rejected"], 3);
}

// Twenty connections from one address that send a header byte every 2 s: past the
// per-address cap (8 here) they are refused at once, the others end at the request
// time limit (2 s here) with 408, and a post from another address is served
// meanwhile. One connection that sends endless headers gets 431 after 16 KiB and the
// collector carries on.
TEST(Collector, KeepsServingSlowAndFloodingClients) {
    tftest::TempDir dir;
    tftest::CollectorProcess c(dir.path(), {"--request-seconds", "2", "--per-address", "8"});
    ASSERT_GT(c.port(), 0);
    std::vector<int> slow;
    for (int i = 0; i < 20; ++i) slow.push_back(Connect(c.port(), "127.0.0.2"));
    const std::string head = "POST /v6/analytics/session HTTP/1.1\r\nHost: x\r\n";
    // Each connection read by a thread of its own, so every answer is taken as it
    // comes; a connection stops dripping once answered.
    std::vector<std::string> replies(slow.size());
    std::vector<std::atomic<bool>> answered(slow.size());
    std::vector<std::thread> readers;
    for (size_t i = 0; i < slow.size(); ++i)
        readers.emplace_back([&, i] {
            replies[i] = ReadToEnd(slow[i], 10);
            answered[i] = true;
        });
    std::atomic<bool> done{false};
    std::thread dripper([&] {
        for (size_t i = 0; i < head.size() && !done; ++i) {
            for (size_t k = 0; k < slow.size(); ++k)
                if (!answered[k]) send(slow[k], &head[i], 1, MSG_NOSIGNAL);
            for (int t = 0; t < 40 && !done; ++t)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    httplib::Client http("127.0.0.1", c.port());
    auto good = http.Post(kPath, GoodRecord(Key(1)).dump(), "application/json");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 201);

    std::map<int, int> answers;  // status -> connections
    for (size_t i = 0; i < slow.size(); ++i) {
        readers[i].join();
        ++answers[StatusOf(replies[i])];
        close(slow[i]);
    }
    done = true;
    dripper.join();
    EXPECT_EQ(answers[429], 12);
    EXPECT_EQ(answers[408], 8);

    // The flood: 64 KiB of header bytes at a time, up to 200 MB, until the server
    // stops taking them.
    const int flood = Connect(c.port());
    ASSERT_GE(flood, 0);
    std::string answer;
    std::thread reader([&] { answer = ReadToEnd(flood, 10); });
    const std::string chunk = "X-Filler: " + std::string(65536 - 12, 'a') + "\r\n";
    send(flood, head.data(), head.size(), MSG_NOSIGNAL);
    for (size_t sent = 0; sent < (200u << 20);) {
        const ssize_t n = send(flood, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
    shutdown(flood, SHUT_WR);
    reader.join();
    close(flood);
    EXPECT_EQ(StatusOf(answer), 431);
    auto after = http.Post(kPath, GoodRecord(Key(2)).dump(), "application/json");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 201);
    json s = c.Summary();
    EXPECT_EQ(s["sessions"], 2);
    EXPECT_EQ(s["rejected"], 21);
}

// With a certificate and key it serves https only: a post over TLS is stored, a plain
// http request on the same port gets no answer.
TEST(Collector, ServesHttpsWithACertificate) {
    tftest::TempDir dir;
    const std::string cert = dir.path() + "/cert.pem", key = dir.path() + "/key.pem";
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
        " -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    tftest::CollectorProcess c(dir.path(), {"--cert", cert, "--key", key});
    ASSERT_GT(c.port(), 0);
    httplib::SSLClient https("127.0.0.1", c.port());
    https.enable_server_certificate_verification(false);  // the test's own certificate
    auto r = https.Post(kPath, GoodRecord(Key(1)).dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201);
    httplib::Client plain("127.0.0.1", c.port());
    plain.set_read_timeout(2, 0);
    auto p = plain.Post(kPath, GoodRecord(Key(2)).dump(), "application/json");
    EXPECT_FALSE(p && p->status == 201);
    EXPECT_EQ(c.Summary()["sessions"], 1);
}

// The pages of the one allowed origin may post across origins: their preflight is
// answered and their posts carry the grant; another origin's get neither.
TEST(Collector, AnswersTheAllowedOriginsPreflight) {
    tftest::TempDir dir;
    tftest::CollectorProcess c(dir.path(), {"--allow-origin", "https://play.example"});
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    struct Case {
        const char* origin;
        int preflight;
        bool granted;
    };
    const Case cases[] = {{"https://play.example", 204, true},
                          {"https://evil.example", 405, false},
                          {"https://play.example.evil", 405, false}};
    int n = 0;
    for (const Case& k : cases) {
        httplib::Headers h{{"Origin", k.origin},
                           {"Access-Control-Request-Method", "POST"},
                           {"Access-Control-Request-Headers", "content-type,x-session-end"}};
        auto pre = http.Options(kPath, h);
        ASSERT_TRUE(pre) << k.origin;
        EXPECT_EQ(pre->status, k.preflight) << k.origin;
        if (k.granted) {
            EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), k.origin);
            EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("X-Session-End"),
                      std::string::npos);
        }
        auto post = http.Post(kPath, httplib::Headers{{"Origin", k.origin}},
                              GoodRecord(Key(++n)).dump(), "application/json");
        ASSERT_TRUE(post) << k.origin;
        EXPECT_EQ(post->status, 201) << k.origin;
        EXPECT_EQ(post->get_header_value("Access-Control-Allow-Origin"), k.granted ? k.origin : "")
            << k.origin;
    }
}

}  // namespace
