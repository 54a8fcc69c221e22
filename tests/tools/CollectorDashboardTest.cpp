// The dashboard in headless Chromium, on simulated traffic: the page, its script and
// its chart library all come from the collector; the page reads the report and shows
// the A/B comparison. Its picture (test-pictures/collector/dashboard.png) is for a
// person to look at.
#include "TestEnv.h"
#include "tools/CollectorServers.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <filesystem>
#include <fstream>

namespace {

std::string Shell(const std::string& cmd) {
    return tftest::RunCommand(cmd).out;
}

TEST(CollectorDashboard, ShowsTheReportFromItsOwnFiles) {
    tftest::TempDir dir;
    {
        tftest::CollectorProcess make(dir.path());
        make.Stop();
        ASSERT_NE(make.Run("--simulate 35 --devices 250 --seed 3 --to 2024-03-31")
                      .find("simulated sessions stored"),
                  std::string::npos);
    }
    tftest::CollectorProcess c(dir.path());
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    http.set_read_timeout(60,
                          0);  // the report is computed for the answer: a loaded machine is slow
    struct Case {
        const char* path;
        const char* type;
        int status;
    };
    const Case cases[] = {
        {"/dashboard", "text/html", 200},
        {"/dashboard/dashboard.js", "text/javascript", 200},
        {"/dashboard/dashboard.css", "text/css", 200},
        {"/dashboard/chart.umd.js", "text/javascript", 200},
        {"/dashboard/../../../etc/passwd", "application/json", 404},
        {"/dashboard/node_modules/chart.js/package.json", "application/json", 404},
        {"/report.json?from=2024-03-01&to=2024-03-31", "application/json", 200},
        {"/report.json?from=yesterday", "application/json", 400},
    };
    for (const Case& k : cases) {
        auto r = http.Get(k.path);
        ASSERT_TRUE(r) << k.path;
        EXPECT_EQ(r->status, k.status) << k.path;
        EXPECT_EQ(r->get_header_value("Content-Type").rfind(k.type, 0), 0u) << k.path;
    }
    // Nothing from outside: every script and style the page names is the collector's.
    auto page = http.Get("/dashboard");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body.find("http"), std::string::npos);
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'self'"),
              std::string::npos);

    const std::string url = "http://127.0.0.1:" + std::to_string(c.port()) + "/dashboard";
    const std::string chrome =
        "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
        "--window-size=1280,1300 --virtual-time-budget=15000 ";
    const std::string picture = tftest::PicturePath("collector/dashboard.png");
    std::filesystem::remove(picture);
    Shell(chrome + "--screenshot='" + picture + "' '" + url + "' 2>/dev/null");
    ASSERT_TRUE(std::filesystem::exists(picture));
    EXPECT_GT(std::filesystem::file_size(picture), 40000u);  // charts drawn, not a blank page
    // The page as the script left it: the report read and the comparison in its table.
    const std::string dom = Shell(chrome + "--dump-dom '" + url + "' 2>/dev/null");
    EXPECT_NE(dom.find("control 1-control"), std::string::npos);
    EXPECT_NE(dom.find("<td>1-sticky</td><td>D7</td>"), std::string::npos);
    EXPECT_NE(dom.find("real difference"), std::string::npos);
    EXPECT_EQ(dom.find("Cannot read the report"), std::string::npos);
    EXPECT_NE(dom.find("<canvas id=\"retention\""), std::string::npos);
    // A range in the address is the picker's and the report's.
    const std::string ranged =
        Shell(chrome + "--dump-dom '" + url + "?from=2024-03-10&to=2024-03-20' 2>/dev/null");
    EXPECT_NE(ranged.find("Days 2024-03-10 to 2024-03-20"), std::string::npos);
    Shell(chrome + "--screenshot='" + tftest::PicturePath("collector/dashboard-range.png") + "' '" +
          url + "?from=2024-03-10&to=2024-03-20' 2>/dev/null");
}

// The figures are the publisher's: without a password the dashboard and the report go
// to this machine only; with one, every client must give it. Posts are not affected.
TEST(CollectorDashboard, IsOnlyForThisMachineOrWithThePassword) {
    tftest::TempDir dir;
    const std::string file = dir.path() + "/password";
    std::ofstream(file) << "open sesame\n";
    tftest::CollectorProcess c(dir.path(), {"--dashboard-password-file", file});
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    struct Case {
        const char* name;
        std::string password;  // "" = none sent
        int status;
    };
    const Case cases[] = {{"none", "", 401}, {"wrong", "open", 401}, {"right", "open sesame", 200}};
    for (const Case& k : cases)
        for (const char* path : {"/dashboard", "/report.json"}) {
            httplib::Headers h;
            if (!k.password.empty())
                h = {httplib::make_basic_authentication_header("p", k.password)};
            auto r = http.Get(path, h);
            ASSERT_TRUE(r) << k.name << " " << path;
            EXPECT_EQ(r->status, k.status) << k.name << " " << path;
            if (k.status == 401) {
                EXPECT_EQ(r->get_header_value("WWW-Authenticate").rfind("Basic ", 0), 0u);
            }
        }

    // No password: another machine is refused. Reached through this machine's own
    // non-loopback address, when it has one.
    std::string address;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i && address.empty(); i = i->ifa_next)
            if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET) {
                char b[INET_ADDRSTRLEN];
                inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, b,
                          sizeof b);
                if (std::string(b).rfind("127.", 0) != 0) address = b;
            }
        freeifaddrs(list);
    }
    if (address.empty()) GTEST_SKIP() << "no address but loopback";
    tftest::CollectorProcess open(dir.path() + "/", {"--host", "0.0.0.0"});
    ASSERT_GT(open.port(), 0);
    httplib::Client local("127.0.0.1", open.port()), remote(address, open.port());
    auto here = local.Get("/report.json");
    ASSERT_TRUE(here);
    EXPECT_EQ(here->status, 200);
    auto there = remote.Get("/report.json");
    ASSERT_TRUE(there);
    EXPECT_EQ(there->status, 403);
}

}  // namespace
