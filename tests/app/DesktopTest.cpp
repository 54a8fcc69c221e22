// The game as a Linux desktop program: --version, the log where the desktop keeps
// state (with the run before's kept beside it), the log level, no folders left in the
// temporary folder, a display that does not answer, and the window on real screen
// sizes under a virtual display (Xvfb): fitted, remembered, full screen.
#include "TestEnv.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    auto be = [&](int at) {
        return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
    };
    return {be(16), be(20)};
}

TEST(Desktop, VersionPrintsTheGamesNameAndVersion) {
    auto r = tftest::RunGame("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, std::string("tankfoundry ") + TF_VERSION + "\n");
}

// The player's own data folder (no --data-dir): the log goes to $XDG_STATE_HOME, and
// the next start keeps this run's log as the previous one.
TEST(Desktop, LogLivesInTheStateFolderAndKeepsThePreviousRun) {
    tftest::TempDir dir;
    const std::string env = "HOME='" + dir.path() + "' XDG_DATA_HOME='" + dir.path() +
                            "/data' XDG_STATE_HOME='" + dir.path() + "/state' ";
    const std::string cmd = "env " + env + TF_GAME_BINARY;
    auto run = [&](const std::string& seed) {
        std::string c = cmd + " --headless --frames 5 --seed " + seed + " 2>&1";
        FILE* p = popen(c.c_str(), "r");
        char buf[4096];
        while (p && fgets(buf, sizeof buf, p)) {
        }
        return p ? pclose(p) : -1;
    };
    ASSERT_EQ(run("111"), 0);
    ASSERT_EQ(run("222"), 0);
    const fs::path state = fs::path(dir.path()) / "state/tankfoundry";
    EXPECT_TRUE(Contains(ReadFile(state / "tankfoundry.log"), "seed 222"));
    EXPECT_TRUE(Contains(ReadFile(state / "tankfoundry.previous.log"), "seed 111"));
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "data/tankfoundry/prefs.sqlite3"));
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "data/tankfoundry/tankfoundry.log"));
}

// Unconfigured publisher services are normal on a desktop: noted at debug, not warned
// about at every start. --log-level picks what is written.
TEST(Desktop, LogLevelDecidesWhatIsWritten) {
    const std::string unconfigured = "primary attribution app token is empty";
    struct Case {
        std::string args;
        int status;
        bool notes;  // the unconfigured-service notes shown
        bool info;   // information lines shown
    } cases[] = {
        {"", 0, false, true},
        {"--log-level debug", 0, true, true},
        {"--dev", 0, true, true},
        {"--log-level warn", 0, false, false},
        {"--log-level loud", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        tftest::TempDir dir;
        auto r = tftest::RunGame("--headless --frames 5 --data-dir " + dir.path() + " " + c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_EQ(Contains(r.output, unconfigured), c.notes) << r.output;
        EXPECT_EQ(Contains(r.output, "no app id: the social SDK is off"), c.notes);
        EXPECT_EQ(Contains(r.output, "[info]"), c.info);
        if (c.status == 0) {
            EXPECT_EQ(Contains(ReadFile(dir.path() + "/tankfoundry.log"), unconfigured), c.notes);
        }
    }
}

// Without XDG_RUNTIME_DIR the game makes a private one in the temporary folder for
// the window system; it is gone when the game has quit.
TEST(Desktop, LeavesNoRuntimeFolderBehind) {
    tftest::TempDir dir;
    const fs::path tmp = fs::path(dir.path()) / "tmp";
    fs::create_directories(tmp);
    const std::string cmd = "env -u XDG_RUNTIME_DIR TMPDIR='" + tmp.string() + "' " +
                            TF_GAME_BINARY + " --headless --frames 5 --data-dir '" + dir.path() +
                            "/data' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    int left = 0;
    for (const auto& e : fs::directory_iterator(tmp))
        if (e.path().filename().string().rfind("tankfoundry-runtime-", 0) == 0) ++left;
    EXPECT_EQ(left, 0);
}

// A DISPLAY that no server answers: the game says so and what to do, and stops,
// instead of running for ever where nobody sees it.
TEST(Desktop, ADeadDisplayEndsTheRunWithAMessage) {
    tftest::TempDir dir;
    const std::string cmd = "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:1987 timeout 60 " +
                            std::string(TF_GAME_BINARY) + " --data-dir '" + dir.path() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    const int st = p ? pclose(p) : -1;
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1) << out;
    EXPECT_TRUE(Contains(out, "no display server answers (DISPLAY=:1987")) << out;
    EXPECT_TRUE(Contains(out, "--headless")) << out;
    EXPECT_TRUE(Contains(out, "scripts/play --web")) << out;
}

// ---- the window on a virtual screen ----

bool HaveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// Runs the game in a window on a virtual screen of w x h; returns its exit status.
int RunInWindow(int w, int h, const std::string& dataDir, const std::string& args,
                std::string* output = nullptr) {
    const std::string cmd = "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY xvfb-run -a -s '-screen 0 " +
                            std::to_string(w) + "x" + std::to_string(h) + "x24' " + TF_GAME_BINARY +
                            " --data-dir '" + dataDir + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    const int st = p ? pclose(p) : -1;
    if (output) *output = out;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
}

nlohmann::json Placement(const std::string& dataDir) {
    return nlohmann::json::parse(ReadFile(dataDir + "/window.json"), nullptr, false);
}

TEST(DesktopWindow, FitsTheScreenKeepsItsPlaceAndGoesFullScreen) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup test)";
    struct Screen {
        int w, h;
    } screens[] = {{1366, 768}, {1920, 1080}};
    for (const Screen& s : screens) {
        const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
        SCOPED_TRACE(size);
        tftest::TempDir dir;
        const std::string data = dir.path() + "/data";
        // First start: the largest phone-shaped window on the screen (no panels on a
        // bare virtual screen: the whole height), centred.
        const std::string shot = tftest::PicturePath("desktop/window-" + size + ".png");
        std::string out;
        ASSERT_EQ(RunInWindow(s.w, s.h, data, "--frames 30 --screenshot '" + shot + "'", &out), 0)
            << out;
        auto p = Placement(data);
        ASSERT_TRUE(p.is_object()) << out;
        const int fitW = s.h * 540 / 1170;
        EXPECT_EQ(p["height"], s.h);
        EXPECT_EQ(p["width"], fitW);
        EXPECT_EQ(p["x"], (s.w - fitW) / 2);
        EXPECT_EQ(p["fullscreen"], false);
        EXPECT_EQ(PngSize(shot), std::make_pair(fitW, s.h));

        // Where the player left it is where it opens next.
        std::ofstream(data + "/window.json")
            << R"({"x":40,"y":30,"width":300,"height":650,"fullscreen":false})";
        ASSERT_EQ(RunInWindow(s.w, s.h, data, "--frames 10", &out), 0) << out;
        p = Placement(data);
        EXPECT_EQ(p["width"], 300);
        EXPECT_EQ(p["height"], 650);
        EXPECT_EQ(p["x"], 40);
        EXPECT_EQ(p["y"], 30);

        // A placement the screen cannot hold (a larger screen before): fitted again.
        std::ofstream(data + "/window.json")
            << R"({"x":0,"y":0,"width":1500,"height":3250,"fullscreen":false})";
        ASSERT_EQ(RunInWindow(s.w, s.h, data, "--frames 10", &out), 0) << out;
        EXPECT_EQ(Placement(data)["height"], s.h);

        // F11 fills the screen and is remembered, with the window to come back to.
        std::ofstream(dir.path() + "/f11.txt")
            << "frames 5\nkey f11\nframes 20\nscreenshot " + dir.path() + "/full.png\n";
        ASSERT_EQ(RunInWindow(s.w, s.h, data, "--script '" + dir.path() + "/f11.txt'", &out), 0)
            << out;
        p = Placement(data);
        EXPECT_EQ(p["fullscreen"], true);
        EXPECT_EQ(p["height"], s.h);
        EXPECT_EQ(p["width"], fitW);
        // --fullscreen starts that way; F11 again comes back to the window.
        std::ofstream(dir.path() + "/back.txt") << "frames 5\nkey f11\nframes 10\n";
        ASSERT_EQ(RunInWindow(s.w, s.h, data, "--script '" + dir.path() + "/back.txt' --fullscreen",
                              &out),
                  0)
            << out;
        EXPECT_EQ(Placement(data)["fullscreen"], false);
    }
}

}  // namespace
