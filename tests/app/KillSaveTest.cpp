// A phone kills a game whenever it likes. These runs play a scripted home session
// (equip, merge in the grid and onto equipped parts, take parts back to the grid,
// pause) in a child process that is SIGKILLed at a random moment, then count what the
// save holds. Merges keep the total of 2^tier over every part, and nothing in the
// session adds or trashes a part, so every committed frame holds the same total: a
// lost part lowers it, a doubled one raises it.
//
// The child builds the game's own scene on the null renderer (no pixels, same rules),
// so one run costs a few hundred milliseconds instead of seconds.
#include "TestEnv.h"
#include "content/GameScene.h"
#include "platform/json/Json.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"
#include "platform/script/ScriptedInput.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

using namespace platform;

namespace {

// Grid cells (x, y) and forge slots of the save every run starts from.
struct Seeded {
    int x, y, tier;
};
const Seeded kGrid[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {0, 1, 1}, {1, 1, 2}, {2, 1, 0}};
const int kForge[4] = {2, 0, -1, -1};  // canon, head, body, wheels

const char* kSession = R"(# equip, merge onto an equipped part, unequip, merge in the grid
drag @"Slot 0,0" @"ForgeSlot body" 0.1
drag @"Slot 1,0" @"ForgeSlot head" 0.1
pause
frames 2
resume
drag @"ForgeSlot head" @"Slot 0,0" 0.1
drag @"Slot 2,0" @"Slot 0,0" 0.1
drag @"ForgeSlot canon" @"Slot 0,0" 0.1
drag @"Slot 0,0" @"ForgeSlot canon" 0.1
drag @"ForgeSlot body" @"Slot 1,0" 0.1
drag @"Slot 2,1" @"Slot 1,0" 0.1
drag @"Slot 1,0" @"ForgeSlot wheels" 0.1
drag @"Slot 0,1" @"ForgeSlot head" 0.1
drag @"ForgeSlot wheels" @"Slot 2,0" 0.1
drag @"ForgeSlot head" @"Slot 2,1" 0.1
pause
frames 3
quit
)";

long long Value(int tier) {
    return tier >= 0 && tier < 40 ? (1LL << tier) : 0;
}

class KillSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetRoot(TF_SOURCE_ASSETS);
        script = dir.path() + "/session.txt";
        std::ofstream(script) << kSession;
    }

    // Writes the starting save: the grid record (3 x 3 cells) and the four forge values.
    void Seed() {
        ASSERT_TRUE(Prefs::Open(dir.path()).ok());
        Json rows = Json::array();
        for (int y = 0; y < 3; ++y) {
            Json cells = Json::array();
            for (int x = 0; x < 3; ++x) {
                int tier = -1;
                for (const Seeded& s : kGrid)
                    if (s.x == x && s.y == y) tier = s.tier;
                cells.push_back(
                    {{"isEmpty", tier < 0},
                     {"objectSave",
                      {{"tier", tier < 0 ? 0 : tier}, {"famillyType", tier < 0 ? 0 : 1}}}});
            }
            rows.push_back({{"listCells", cells}});
        }
        Prefs& p = Prefs::Current();
        p.DeleteAll();
        p.SetString("MergeGrid01", Json{{"matrixSave", {{"listArrays", rows}}}}.dump());
        for (int i = 0; i < 4; ++i) p.SetInt("ForgeSlotValue" + std::to_string(i), kForge[i]);
        // A save that has been played: no first-launch gift joins the parts mid-session.
        p.SetInt("FirstLaunch1", 1);
        Prefs::Close();
    }

    // Total value in the save: grid cells plus forge values; parts counted in `parts`.
    long long Stored(int* parts = nullptr, std::string* what = nullptr) {
        EXPECT_TRUE(Prefs::Open(dir.path()).ok());
        Prefs& p = Prefs::Current();
        long long total = 0;
        int n = 0;
        auto j = ParseJson(p.GetString("MergeGrid01", "{}"));
        if (j && j->contains("matrixSave")) {
            int y = 0;
            for (auto& row : (*j)["matrixSave"]["listArrays"]) {
                int x = 0;
                for (auto& cell : row["listCells"]) {
                    if (!cell["isEmpty"].get<bool>()) {
                        if (what)
                            *what += fmt::format("({},{}):{} ", x, y,
                                                 cell["objectSave"]["tier"].get<int>());
                        total += Value(cell["objectSave"]["tier"].get<int>());
                        ++n;
                    }
                    ++x;
                }
                ++y;
            }
        }
        for (int i = 0; i < 4; ++i) {
            int t = p.GetInt("ForgeSlotValue" + std::to_string(i), -1);
            if (what) *what += fmt::format("forge{}:{} ", i, t);
            if (t >= 0) {
                total += Value(t);
                ++n;
            }
        }
        Prefs::Close();
        if (parts) *parts = n;
        return total;
    }

    // Runs the session in a child; killed after `killAfter` unless it is negative.
    // Returns the child's wait status.
    int Run(std::chrono::microseconds killAfter) {
        pid_t pid = fork();
        if (pid == 0) _exit(PlaySession());
        if (killAfter.count() >= 0) {
            std::this_thread::sleep_for(killAfter);
            kill(pid, SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    // The game's frame loop in the child, as the headless runner drives it.
    int PlaySession() {
        Application::SetDataDir(dir.path());
        Application::SetTestBuild(true);
        Application::ResetQuit();
        if (!Prefs::Open(dir.path()).ok()) return 10;
        Random::Seed(7);
        {
            Scene scene;
            scene.GetOrAddSystem<PrefsCommitter>();
            scene.GetOrAddSystem<RenderSystem>();  // the null backend
            std::string error;
            ScriptedInput* input = InstallInput(scene, script, &error);
            if (!input) return 11;
            if (!content::BuildGameScene(scene).ok()) return 12;
            for (int frame = 0; !Application::quitRequested() && frame < maxFrames; ++frame) {
                scene.Frame(1.f / 60.f);
                if (input->failed()) return 13;
            }
            scene.Quit();
        }
        Prefs::Close();
        return 0;
    }

    tftest::TempDir dir;
    std::string script;
    int maxFrames = 5000;
};

TEST_F(KillSaveTest, NoPartIsLostOrDoubledByAKillAtAnyMoment) {
    long long start = 0;
    for (const Seeded& s : kGrid) start += Value(s.tier);
    for (int t : kForge) start += Value(t);

    // Whole sessions: they must run cleanly and really move parts around. The shorter
    // of two runs bounds the kill times, so nearly every run is killed mid-session.
    auto whole = std::chrono::microseconds::max();
    for (int i = 0; i < 2; ++i) {
        Seed();
        ASSERT_EQ(Stored(), start);
        const auto t0 = std::chrono::steady_clock::now();
        const int status = Run(std::chrono::microseconds(-1));
        whole = std::min(whole, std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now() - t0));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        int parts = 0;
        ASSERT_EQ(Stored(&parts), start);
        ASSERT_LT(parts, int(std::size(kGrid)) + 2) << "the session merged nothing";
    }

    std::mt19937 rng(20261223);
    std::uniform_int_distribution<long long> when(0, whole.count());
    int runs = 0, killed = 0;
    std::vector<std::string> faults;
    while (killed < 60 && runs < 150) {
        Seed();
        const long long at = when(rng);
        const int st = Run(std::chrono::microseconds(at));
        ++runs;
        if (WIFSIGNALED(st)) ++killed;
        std::string what;
        const long long total = Stored(nullptr, &what);
        if (total != start)
            faults.push_back("killed at " + std::to_string(at / 1000) + " ms: total " +
                             std::to_string(total) + ", expected " + std::to_string(start) +
                             " (saved: " + what + ")");
    }
    std::printf(
        "kill test: %d of %d runs killed mid-session (session %lld ms), %zu lost or "
        "doubled parts\n",
        killed, runs, (long long)(whole.count() / 1000), faults.size());
    EXPECT_GE(killed, 50) << "too few of " << runs << " runs were killed before they ended";
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << runs
                                << " runs lost or doubled parts, e.g. " << faults.front()
                                << (faults.size() > 1 ? "; " + faults[1] : "");
}

}  // namespace
