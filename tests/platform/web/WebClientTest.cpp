// The web client against a server of the test's own (on a free loopback port): an
// answer, an error status, a huge body, a slow and a silent back end. None of them
// blocks a poll or crashes; the allowed addresses are https and loopback http.
#include "platform/web/WebClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace platform;

namespace {

class WebServer {
public:
    WebServer() {
        srv.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("hello", "text/plain");
        });
        srv.Post("/echo", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(q.get_header_value("Content-Type") + "|" + q.body, "text/plain");
        });
        srv.Get("/error", [](const httplib::Request&, httplib::Response& r) {
            r.status = 500;
            r.set_content("boom", "text/plain");
        });
        srv.Get("/huge", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(4 << 20, 'x'), "text/plain");
        });
        srv.Get("/sized", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(std::string(std::stoul(q.get_param_value("n")), 'x'), "text/plain");
        });
        srv.Get("/slow", [this](const httplib::Request&, httplib::Response& r) {
            for (int i = 0; i < 300 && !stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            r.set_content("late", "text/plain");
        });
        // Every request counted, whatever its path (a proxy gets absolute addresses).
        srv.set_logger([this](const httplib::Request&, const httplib::Response&) { ++requests; });
        // Each answer closes its connection: no idle keep-alive for stop() to wait out
        // (5 s), and nothing curl could try to reuse while the server closes it.
        srv.set_keep_alive_max_count(1);
        port = srv.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { srv.listen_after_bind(); });
        // stop() before the server runs would be lost: wait until it listens.
        for (int i = 0; i < 500 && !srv.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~WebServer() {
        stopping = true;
        srv.stop();
        thread.join();
    }
    std::string url(const char* path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    httplib::Server srv;
    std::atomic<bool> stopping{false};
    std::atomic<int> requests{0};
    int port = 0;
    std::thread thread;
};

// Polls as the game does, once per "frame", until done; returns the result.
WebResponse RunToEnd(WebClient::RequestId id) {
    WebClient& w = WebClient::Get();
    for (int i = 0; i < 2000 && !w.IsFinished(id); ++i) {
        w.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto r = w.Take(id);
    EXPECT_TRUE(r.has_value());
    return r.value_or(WebResponse{});
}

TEST(WebClient, HelloGetAndPost) {
    WebServer s;
    WebRequestDef get;
    get.url = s.url("/ok");
    WebResponse r = RunToEnd(WebClient::Get().Start(get));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello");

    WebRequestDef post;
    post.method = WebMethod::Post;
    post.url = s.url("/echo");
    post.body = R"({"a":1})";
    post.headers = {{"Content-Type", "application/json"}};
    r = RunToEnd(WebClient::Get().Start(post));
    EXPECT_EQ(r.body, "application/json|{\"a\":1}");
}

TEST(WebClient, BadBackEndsEndAsFailedRequests) {
    WebServer s;
    struct Case {
        const char* path;
        long timeoutMs;
        long status;
        const char* error;  // part of the message
    };
    const Case cases[] = {
        {"/error", 5000, 500, "HTTP status 500"},
        {"/huge", 5000, 200, "larger than"},
        {"/slow", 300, 0, "imeout"},
    };
    for (const Case& c : cases) {
        WebRequestDef d;
        d.url = s.url(c.path);
        d.timeoutMs = c.timeoutMs;
        WebResponse r = RunToEnd(WebClient::Get().Start(d));
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.path << ": " << r.error;
        EXPECT_TRUE(r.body.size() < d.maxResponseBytes) << c.path;
    }
    // Nothing listening at all.
    WebRequestDef d;
    d.url = "http://127.0.0.1:1/";
    WebResponse r = RunToEnd(WebClient::Get().Start(d));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

// The answer cap, at and just past 256 KiB (the default of every request).
TEST(WebClient, AnAnswerOfAtMost256KiBIsTaken) {
    WebServer s;
    struct Case {
        size_t bytes;
        bool ok;
    };
    for (const Case& c : {Case{262144, true}, Case{262145, false}}) {
        WebRequestDef d;
        d.url = s.url("/sized?n=") + std::to_string(c.bytes);
        WebResponse r = RunToEnd(WebClient::Get().Start(d));
        EXPECT_EQ(r.ok, c.ok) << c.bytes << ": " << r.error;
        EXPECT_EQ(r.body.size(), c.ok ? c.bytes : 0u) << c.bytes;
    }
}

// A proxy set in the environment never sees a request for a loopback host.
TEST(WebClient, ALoopbackHostIsNeverReachedThroughAProxy) {
    WebServer target, proxy;
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port);
    for (const char* var : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) {
        setenv(var, proxyUrl.c_str(), 1);
        WebRequestDef d;
        d.url = target.url("/ok");
        WebResponse r = RunToEnd(WebClient::Get().Start(d));
        unsetenv(var);
        EXPECT_TRUE(r.ok) << var << ": " << r.error;
        EXPECT_EQ(r.body, "hello") << var;
    }
    EXPECT_EQ(proxy.requests, 0);
    EXPECT_EQ(target.requests, 4);
}

// A poll with a request in flight to a back end that does not answer returns at once.
TEST(WebClient, PollingNeverWaitsForTheBackEnd) {
    WebServer s;
    WebRequestDef d;
    d.url = s.url("/slow");
    auto id = WebClient::Get().Start(d);
    ASSERT_NE(id, 0u);
    for (int i = 0; i < 20; ++i) WebClient::Get().Poll();
    EXPECT_FALSE(WebClient::Get().IsFinished(id));
    WebClient::Get().Cancel(id);
    EXPECT_EQ(WebClient::Get().inFlight(), 0u);
}

TEST(WebClient, OnlyHttpsOrLoopbackHttpIsRequested) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://collector.example/v6/analytics/session", true},
        {"http://127.0.0.1:8080/v6", true},
        {"http://127.4.5.6/", true},
        {"http://localhost:9/x", true},
        {"http://[::1]:9/x", true},
        {"http://collector.example/v6", false},
        {"http://10.0.0.1/", false},
        {"http://127.0.0.1.example/", false},
        {"ftp://collector.example/", false},
        {"file:///etc/passwd", false},
        {"https://a b/", false},
        {"", false},
        {"6/analytics/session", false},
        // Where two URL parsers (curl's, the browser's) could read a different host:
        // refused outright, so the desktop and the page allow the same peers.
        {"http://127.0.0.1\\@collector.example/", false},
        {"http://127.0.0.1@collector.example/", false},
        {"https://user@collector.example/", false},
        {"http://127.1/", false},
        {"http://localhost:99999/", false},
        {"http://[::1/", false},
        {"HTTP://LOCALHOST/x", true},
        {"https://collector.example:8443/v6?x=1#f", true},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(WebClient::IsAllowedUrl(c.url, &why), c.allowed) << c.url << " " << why;
        WebRequestDef d;
        d.url = c.url;
        if (!c.allowed) {
            EXPECT_EQ(WebClient::Get().Start(d), 0u) << c.url;
        }
    }
}

}  // namespace
