// The game binary as a player or CI runs it: options, exit codes, the save it leaves.
#include "TestEnv.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

struct RunResult {
    int status;
    std::string output;
};

RunResult RunGame(const std::string& args) {
    std::string cmd = std::string(TF_GAME_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (p && fgets(buf.data(), int(buf.size()), p)) out += buf.data();
    int st = p ? pclose(p) : -1;
    return {WIFEXITED(st) ? WEXITSTATUS(st) : 128, out};
}

TEST(App, HeadlessRunReportsItsFramesAndWritesTheLogAndSave) {
    tftest::TempDir dir;
    auto r = RunGame("--headless --frames 30 --seed 5 --data-dir " + dir.path());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("ran 30 frames (0.50 s of game time)"), std::string::npos) << r.output;
    std::ifstream log(dir.path() + "/tankfoundry.log");
    std::stringstream ss;
    ss << log.rdbuf();
    EXPECT_NE(ss.str().find("Tank Foundry"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/prefs.sqlite3"));
}

TEST(App, BadOptionsAndUnreadableFilesGiveOneLineAndAFailingStatus) {
    tftest::TempDir dir;
    struct Case {
        std::string args;
        std::string says;
    };
    for (const Case& c :
         {Case{"--bogus", "--bogus"}, Case{"--frames -3", "--frames"},
          Case{"--frames abc", "--frames"}, Case{"--script /nonexistent/script.txt", "script"},
          Case{"--frame-dt 0", "--frame-dt"}}) {
        auto r = RunGame(c.args + " --headless --data-dir " + dir.path());
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
        EXPECT_LE(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

}  // namespace
