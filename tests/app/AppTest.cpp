// The game binary as a player or CI runs it: options, exit codes, the save it leaves.
#include "TestEnv.h"

#include "platform/json/Json.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

TEST(App, HeadlessRunReportsItsFramesAndWritesTheLogAndSave) {
    tftest::TempDir dir;
    auto r = tftest::RunGame("--headless --frames 30 --seed 5 --data-dir " + dir.path());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("ran 30 frames (0.50 s of game time)"), std::string::npos) << r.output;
    std::ifstream log(dir.path() + "/tankfoundry.log");
    std::stringstream ss;
    ss << log.rdbuf();
    EXPECT_NE(ss.str().find("Tank Foundry"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/prefs.sqlite3"));
}

// Headless runs draw only what someone looks at: a run without screenshots draws no
// frame; a script's screenshots and --screenshot draw theirs, and those pictures are
// the ones of a run that draws every frame, byte for byte.
TEST(App, HeadlessRunsDrawOnlyTheFramesWrittenAsScreenshots) {
    tftest::TempDir dir;
    auto plain = tftest::RunGame("--headless --frames 40 --seed 5 --data-dir " + dir.path() + "/a");
    EXPECT_EQ(plain.status, 0) << plain.output;
    EXPECT_NE(plain.output.find("ran 40 frames (0.67 s of game time) in"), std::string::npos);
    EXPECT_NE(plain.output.find(", drew 0;"), std::string::npos) << plain.output;

    auto run = [&](const std::string& name, const std::string& extra) {
        const std::string d = dir.path() + "/" + name;
        std::filesystem::create_directories(d);
        std::ofstream(d + "/run.txt") << "wait 0.3\nkey v\nkey c\nframes 2\n"
                                         "drag @\"Slot 0,0\" @\"Slot 1,1\" 0.3\n"
                                      << "screenshot " << d << "/drag.png\n"
                                      << "click @bSettings\nwait 0.4\n";
        auto r = tftest::RunGame("--headless --dev --seed 3 --data-dir " + d + " --script " + d +
                                 "/run.txt --screenshot " + d + "/end.png " + extra);
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    };
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string every = run("every", "--draw-every-frame");
    const std::string demand = run("demand", "");
    EXPECT_NE(demand.find(", drew 2;"), std::string::npos) << demand;
    EXPECT_EQ(every.find(", drew 2;"), std::string::npos) << every;
    for (const char* picture : {"/drag.png", "/end.png"}) {
        const std::string a = slurp(dir.path() + "/every" + picture);
        EXPECT_FALSE(a.empty()) << picture;
        EXPECT_TRUE(a == slurp(dir.path() + "/demand" + picture)) << picture << " differs";
    }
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
        auto r = tftest::RunGame(c.args + " --headless --data-dir " + dir.path());
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
        EXPECT_LE(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

}  // namespace

namespace {

// Runs the game headless with a script in a fresh data folder and reopens its save.
class ScriptedRun : public ::testing::Test {
protected:
    int Play(const std::string& script) {
        std::ofstream(dir.path() + "/run.txt") << script;
        auto r = tftest::RunGame("--headless --dev --seed 3 --data-dir " + dir.path() +
                                 " --script " + dir.path() + "/run.txt");
        output = r.output;
        return r.status;
    }
    // Tier per cell of the saved grid record, -1 for an empty cell; [row][column].
    std::vector<std::vector<int>> SavedGrid() {
        EXPECT_TRUE(platform::Prefs::Open(dir.path()).ok());
        auto j = platform::Json::parse(platform::Prefs::Current().GetString("MergeGrid01", "{}"));
        platform::Prefs::Close();
        std::vector<std::vector<int>> rows;
        for (auto& row : j["matrixSave"]["listArrays"]) {
            rows.emplace_back();
            for (auto& cell : row["listCells"])
                rows.back().push_back(
                    cell["isEmpty"].get<bool>() ? -1 : cell["objectSave"]["tier"].get<int>());
        }
        return rows;
    }
    int Stored(const std::string& key) {
        EXPECT_TRUE(platform::Prefs::Open(dir.path()).ok());
        int v = platform::Prefs::Current().GetInt(key, -99);
        platform::Prefs::Close();
        return v;
    }
    tftest::TempDir dir;
    std::string output;
};

TEST_F(ScriptedRun, TwoDevPartsDraggedTogetherLeaveOneTierOnePartInTheFirstCell) {
    ASSERT_EQ(Play("key c\nkey c\ndrag @\"Slot 1,0\" @\"Slot 0,0\"\nquit\n"), 0) << output;
    auto grid = SavedGrid();
    ASSERT_FALSE(grid.empty());
    int items = 0;
    for (auto& row : grid)
        for (int t : row) items += t >= 0;
    EXPECT_EQ(grid[0][0], 1);
    EXPECT_EQ(items, 1);
}

TEST_F(ScriptedRun, APartDraggedOntoTheCanonSlotStaysEquippedAcrossARestart) {
    ASSERT_EQ(Play("key c\ndrag @\"Slot 0,0\" @\"ForgeSlot canon\"\nquit\n"), 0) << output;
    EXPECT_EQ(Stored("ForgeSlotValue0"), 0);
    auto grid = SavedGrid();
    ASSERT_FALSE(grid.empty());
    EXPECT_EQ(grid[0][0], -1);
    // A second run restores the canon; quitting again keeps it equipped.
    ASSERT_EQ(Play("frames 10\nquit\n"), 0) << output;
    EXPECT_EQ(Stored("ForgeSlotValue0"), 0);
}

}  // namespace
