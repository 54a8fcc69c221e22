// The collector's command line as an operator meets it: help and version on stdout
// with status 0, mistakes named on stderr, and the read-only commands (--summary,
// --record) refusing a database that is not there instead of making an empty one.
#include "TestEnv.h"
#include "tools/CollectorServers.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun Collector(const std::string& args, const std::string& dir) {
    const std::string err = dir + "/stderr.txt";
    const tftest::CommandRun r =
        tftest::RunCommand(std::string(TF_COLLECTOR_BINARY) + " " + args + " 2>'" + err + "'");
    std::ifstream e(err);
    std::stringstream es;
    es << e.rdbuf();
    return {r.status, r.out, es.str()};
}

}  // namespace

TEST(CollectorCommandLine, AnswersAsATerminalUserExpects) {
    tftest::TempDir dir;
    const std::string missing = dir.path() + "/nothing-here.sqlite3";
    struct Case {
        std::string args;
        int status;
        std::string out;  // expected in stdout ("" : stdout empty)
        std::string err;  // expected in stderr ("" : stderr empty)
    } cases[] = {
        {"--help", 0, "usage: tankfoundry-collector", ""},
        {"-h", 0, "--summary", ""},
        {"--version", 0, std::string("tankfoundry-collector ") + TF_VERSION, ""},
        {"--frobnicate", 2, "", "unknown option or missing value: --frobnicate"},
        {"--db", 2, "", "unknown option or missing value: --db"},
        {"--db '" + missing + "' --summary", 1, "", "no database at " + missing},
        {"--db '" + missing + "' --summary --json", 1, "", "no database at " + missing},
        {"--db '" + missing + "' --record abc", 1, "", "no database at " + missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = Collector(c.args, dir.path());
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        if (c.out.empty())
            EXPECT_EQ(r.out, "");
        else
            EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        if (c.err.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // A mistyped path was never turned into an empty database.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(CollectorCommandLine, NamesARecordKeyTheDatabaseLacks) {
    tftest::TempDir dir;
    const std::string db = dir.path() + "/collector.sqlite3";
    // Not there yet: refused.
    ASSERT_EQ(Collector("--db '" + db + "' --summary --json", dir.path()).status, 1);
    {
        // An empty but real database, made by a serving run of the collector, stopped:
        // its summary answers zeros, and a session it lacks is named.
        tftest::CollectorProcess serving(dir.path());
        ASSERT_GT(serving.port(), 0);
    }
    ASSERT_TRUE(std::filesystem::exists(db));
    const ToolRun summary = Collector("--db '" + db + "' --summary --json", dir.path());
    EXPECT_EQ(summary.status, 0) << summary.err;
    EXPECT_NE(summary.out.find("\"sessions\":0"), std::string::npos) << summary.out;
    const ToolRun record = Collector("--db '" + db + "' --record no-such-session", dir.path());
    EXPECT_EQ(record.status, 1);
    EXPECT_EQ(record.out, "");
    EXPECT_NE(record.err.find("no session \"no-such-session\" in " + db), std::string::npos)
        << record.err;
}
