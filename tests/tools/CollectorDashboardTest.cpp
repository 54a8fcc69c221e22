// The dashboard in headless Chromium, on simulated traffic: the page, its script and
// its chart library all come from the collector; the page reads the report and shows
// the A/B comparison. Its picture (test-pictures/collector/dashboard.png) is for a
// person to look at.
#include "tools/CollectorProcess.h"

#include <httplib.h>

#include <filesystem>

namespace {

std::string Shell(const std::string& cmd) {
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    return out;
}

TEST(CollectorDashboard, ShowsTheReportFromItsOwnFiles) {
    tftest::TempDir dir;
    {
        tftest::CollectorProcess make(dir.path());
        make.Stop();
        ASSERT_NE(make.Run("--simulate 35 --devices 400 --seed 3 --to 2024-03-31")
                      .find("simulated sessions stored"),
                  std::string::npos);
    }
    tftest::CollectorProcess c(dir.path());
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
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
}

}  // namespace
