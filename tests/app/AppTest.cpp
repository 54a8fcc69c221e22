// The game binary as a player or CI runs it: options, exit codes, the save it leaves.
#include "TestEnv.h"

#include "platform/json/Json.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

// The line of `output` that holds `text`, empty when none does.
std::string LineWith(const std::string& output, const std::string& text) {
    const size_t at = output.find(text);
    if (at == std::string::npos) return {};
    const size_t begin = output.rfind('\n', at);
    const size_t end = output.find('\n', at);
    return output.substr(begin == std::string::npos ? 0 : begin + 1,
                         end == std::string::npos
                             ? std::string::npos
                             : end - (begin == std::string::npos ? 0 : begin + 1));
}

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

// A headless run with nothing to look at opens no GL context (the null renderer: no
// GPU memory to report); one that writes a screenshot draws it on the offscreen one.
TEST(App, HeadlessRunsWithoutAPictureUseTheNullRenderer) {
    tftest::TempDir dir;
    auto plain = tftest::RunGame("--headless --frames 20 --seed 5 --data-dir " + dir.path() + "/a");
    EXPECT_EQ(plain.status, 0) << plain.output;
    EXPECT_EQ(plain.output.find("gpu memory"), std::string::npos) << plain.output;
    auto shot = tftest::RunGame("--headless --frames 20 --seed 5 --data-dir " + dir.path() +
                                "/b --screenshot " + dir.path() + "/b/end.png");
    EXPECT_EQ(shot.status, 0) << shot.output;
    EXPECT_NE(shot.output.find("gpu memory"), std::string::npos) << shot.output;
    EXPECT_NE(shot.output.find(", drew 1;"), std::string::npos) << shot.output;
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/b/end.png"));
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
          Case{"--frame-dt 0", "--frame-dt"},
          // Numbers out of range are refused, never wrapped, clamped or ignored.
          Case{"--frames 0", "from 1 to 2147483647"},
          Case{"--frames 2147483648", "from 1 to 2147483647"}, Case{"--frame-dt nan", "--frame-dt"},
          Case{"--seed -1", "--seed"}, Case{"--seed 18446744073709551616", "--seed"},
          Case{"--data-dir '' --frames 1", "--data-dir: the folder name is empty"},
          Case{"--script /dev/zero", "/dev/zero is not a regular file"},
          // the same plain decimal numbers as --frames and the scripts take
          Case{"'--frame-dt=  0.1'", "--frame-dt"}, Case{"--frame-dt 0x1p-4", "--frame-dt"},
          Case{"--frame-dt 1.0001", "from 0.0001 to 1"},
          Case{"--frame-dt 0.00009", "from 0.0001 to 1"},
          Case{"--frame-dt 1000", "from 0.0001 to 1"},
          Case{"--autoplay --autoplay-battles 0", "from 1 to 2147483647"}}) {
        const bool ownDir = c.args.find("--data-dir") != std::string::npos;
        auto r = tftest::RunGame(c.args + " --headless" +
                                 (ownDir ? std::string() : " --data-dir " + dir.path()));
        EXPECT_NE(r.status, 0) << c.args;
        // One line names what was wrong, short and plain.
        const std::string line = LineWith(r.output, c.says);
        EXPECT_FALSE(line.empty()) << c.args << ": " << r.output;
        EXPECT_LT(line.size(), 200u) << line;
        if (c.args.rfind("--script", 0) != 0) {
            EXPECT_LE(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        }
    }
}

// The bot and a script both drive the input; asked for both, the game says so in one
// line instead of failing with an empty message.
TEST(App, AutoplayWithAScriptIsRefusedWithOneClearLine) {
    tftest::TempDir dir;
    std::ofstream(dir.path() + "/run.txt") << "wait 0.1\n";
    auto r = tftest::RunGame("--headless --autoplay --script " + dir.path() +
                             "/run.txt --data-dir " + dir.path());
    EXPECT_EQ(r.status, 2) << r.output;
    const std::string line = LineWith(r.output, "cannot be combined");
    EXPECT_NE(line.find("--autoplay"), std::string::npos) << r.output;
    EXPECT_NE(line.find("--script"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("tankfoundry: \n"), std::string::npos) << r.output;
    EXPECT_LE(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

}  // namespace

namespace {

// Runs the game headless with a script in a fresh data folder and reopens its save.
class ScriptedRun : public tftest::GameRunTest {
protected:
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

namespace {

// The game started in the background (its output in `out`), for signals and for a
// second copy beside it.
class RunningGame {
public:
    RunningGame(const std::string& args, const std::string& out) {
        pid_ = fork();
        if (pid_ == 0) {
            const std::string cmd =
                "exec " + std::string(TF_GAME_BINARY) + " " + args + " >" + out + " 2>&1";
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~RunningGame() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    // Waits (up to 20 s) until `file` holds `text`.
    static bool WaitFor(const std::string& file, const std::string& text) {
        for (int i = 0; i < 400; ++i) {
            if (Read(file).find(text) != std::string::npos) return true;
            usleep(50 * 1000);
        }
        return false;
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Signal(int sig) { kill(pid_, sig); }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

// `timeout`, Ctrl-C and a container stop quit the game as a player would, headless
// too (SDL turned them into a quit event that only the window backend read).
TEST(App, TermAndIntQuitAsAPlayerWouldInHeadlessRuns) {
    for (int sig : {SIGTERM, SIGINT}) {
        tftest::TempDir dir;
        const std::string out = dir.path() + "/out.txt";
        RunningGame game("--headless --frames 1000000 --data-dir " + dir.path(), out);
        ASSERT_TRUE(RunningGame::WaitFor(dir.path() + "/tankfoundry.log", "starting"))
            << RunningGame::Read(out);
        game.Signal(sig);
        const int status = game.Wait();
        const std::string said = RunningGame::Read(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sig << ": " << said;
        EXPECT_NE(said.find(sig == SIGTERM ? "SIGTERM received" : "SIGINT received"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("tankfoundry: ran "), std::string::npos) << said;
    }
}

// A second copy is refused before it touches the running copy's log.
TEST(App, ASecondCopyIsRefusedAndLeavesTheFirstCopysLogAlone) {
    tftest::TempDir dir;
    const std::string log = dir.path() + "/tankfoundry.log";
    RunningGame first("--headless --frames 1000000 --data-dir " + dir.path(),
                      dir.path() + "/out.txt");
    ASSERT_TRUE(RunningGame::WaitFor(log, "starting"));
    const std::string before = RunningGame::Read(log);

    auto second = tftest::RunGame("--headless --frames 5 --data-dir " + dir.path());
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("in use by another copy"), std::string::npos) << second.output;
    EXPECT_EQ(RunningGame::Read(log).rfind(before, 0), 0u) << "the first copy's log was cut";
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
}

}  // namespace

namespace {

// A damaged catalogue loaded an empty grid and saved it over the player's record, and
// wrote -1 into the forge: the save was gone for good even after the asset was fixed.
// Now the game says the installation is damaged, naming the file, and saves nothing.
TEST(App, ADamagedCatalogueStopsTheGameAndLeavesTheSaveAlone) {
    tftest::TempDir dir;
    const std::string assets = dir.path() + "/assets";
    std::filesystem::copy(TF_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    const std::string data = dir.path() + "/data";
    const std::string grid =
        R"({"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,"objectSave":)"
        R"({"tier":3,"famillyType":1}}]}]}})";
    ASSERT_TRUE(platform::Prefs::Open(data).ok());
    platform::Prefs::Current().SetString("MergeGrid01", grid);
    platform::Prefs::Current().SetInt("ForgeSlotValue0", 4);
    platform::Prefs::Close();

    std::string good;
    {
        std::ifstream in(assets + "/MergeDatas.json");
        std::stringstream ss;
        ss << in.rdbuf();
        good = ss.str();
    }
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"wrong shape", "[1, 2, 3]"},
        {"no tiers", R"({"listMergeFamillies":[{"mergeFamilyType":1,"listPrefabTier":[]}]})"},
    };
    setenv("TF_ASSETS", assets.c_str(), 1);
    for (const auto& [what, text] : cases) {
        std::ofstream(assets + "/MergeDatas.json", std::ios::trunc) << text;
        auto r = tftest::RunGame("--headless --frames 5 --data-dir " + data);
        EXPECT_NE(r.status, 0) << what;
        const std::string line = LineWith(
            r.output, "tankfoundry: the installation is damaged: " + assets + "/MergeDatas.json");
        EXPECT_FALSE(line.empty()) << what << ": " << r.output;
        EXPECT_LT(line.size(), 300u) << line;
    }
    unsetenv("TF_ASSETS");
    ASSERT_TRUE(platform::Prefs::Open(data).ok());
    EXPECT_EQ(platform::Prefs::Current().GetString("MergeGrid01"), grid);
    EXPECT_EQ(platform::Prefs::Current().GetInt("ForgeSlotValue0"), 4);
    platform::Prefs::Close();
}

}  // namespace

namespace {

// The other side of the limits above: the ends of each range are accepted.
TEST(App, OptionsAtTheEndsOfTheirRangesRun) {
    tftest::TempDir dir;
    for (const char* args : {"--frame-dt 1 --frames 2", "--frame-dt 0.0001 --frames 2",
                             "--frames 1 --autoplay --autoplay-battles 2147483647"}) {
        auto r = tftest::RunGame(std::string(args) + " --headless --data-dir " + dir.path());
        EXPECT_EQ(r.status, 0) << args << ": " << r.output;
    }
}

// A FIFO as the script: refused at once with one line, never opened (opening waits for
// a writer that never comes).
TEST(App, AScriptThatIsAFifoIsRefusedAtOnce) {
    tftest::TempDir dir;
    const std::string fifo = dir.path() + "/script.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A writer that lets a game blocked in opening the FIFO go on (an empty script), so
    // that a game that opens it fails this test instead of hanging it.
    std::atomic<bool> done{false}, waited{false};
    std::thread writer([&] {
        for (int i = 0; i < 400 && !done; ++i) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {  // only possible while the game waits in open()
                waited = true;
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    auto r = tftest::RunGame("--headless --script " + fifo + " --data-dir " + dir.path() + "/data");
    done = true;
    writer.join();
    EXPECT_FALSE(waited) << "the game opened the FIFO and waited for a writer";
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_FALSE(LineWith(r.output, "is not a regular file").empty()) << r.output;
}

}  // namespace
