// A phone kills a game whenever it likes. The first test plays a scripted home session
// (equip, merge in the grid and onto equipped parts, take parts back to the grid,
// pause) in a child process that is SIGKILLed at a random moment, then count what the
// save holds. Merges keep the total of 2^tier over every part, and nothing in the
// session adds or trashes a part, so every committed frame holds the same total: a
// lost part lowers it, a doubled one raises it.
//
// The second (LoopKillTest, below) kills the bot's whole loop: home, battle, result
// screen and the chest's delivery, with the chest's queue counted too.
//
// The child builds the game's own scene on the null renderer (no pixels, same rules),
// so one run costs a few hundred milliseconds instead of seconds.
#include "TestEnv.h"
#include "app/Autoplay.h"
#include "content/GameScene.h"
#include "flow/ChestManager.h"
#include "flow/Game.h"
#include "merge/BaseBubble.h"
#include "merge/MergeGridObject.h"
#include "platform/json/Json.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"
#include "platform/script/ScriptedInput.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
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
    void Seed() { Seed(dir.path()); }
    void Seed(const std::string& folder) {
        ASSERT_TRUE(Prefs::Open(folder).ok());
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
        return Stored(dir.path(), parts, what);
    }
    long long Stored(const std::string& folder, int* parts, std::string* what) {
        EXPECT_TRUE(Prefs::Open(folder).ok());
        Prefs& p = Prefs::Current();
        long long total = 0;
        int n = 0;
        auto j = ParseJson(p.GetString("MergeGrid01", "{}"));
        if (j && j->contains("matrixSave")) {
            int y = 0;
            for (auto& row : (*j)["matrixSave"]["listArrays"]) {
                int x = 0;
                for (auto& cell : row["listCells"]) {
                    // A taken cell of family 0 holds an unsaved item (a bubble): no part.
                    if (!cell["isEmpty"].get<bool>() &&
                        cell["objectSave"]["famillyType"].get<int>() != 0) {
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
        // Parts waiting in the chest (battle rewards not yet delivered).
        if (auto q = ParseJson(p.GetString("ChestQueue1", "[]")); q && q->is_array()) {
            for (auto& e : *q) {
                const int tier = e.value("tier", -1);
                if (what) *what += fmt::format("chest:{} ", tier);
                total += Value(tier);
                ++n;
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
        Engine engine(tftest::TestBuild());  // the child's own context, as the app makes one
        Application::SetDataDir(dir.path());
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

namespace {

// The whole loop under kills: the bot plays on from the save (home moves, a battle, the
// result screen, the chest's delivery on the next home screen) and the child is
// SIGKILLed at a random moment inside a chosen phase; the next run goes on from what
// the killed one left, as a player's next start would.
//
// What was earned is kept outside the save, in a ledger file the child appends to with
// plain write() calls (a kill cannot lose what the kernel already has): every part that
// a battle result puts into the chest is written before the frame's commit, and the
// frame is marked committed after it. Merges keep the sum of 2^tier; the bot trashes
// nothing and never opens a bubble (a bubble is an offer, not a part, and is not
// saved). So after every run, with S the sum of 2^tier over the grid, the forge and the
// chest's queue in the save:
//   before + earned in committed frames  <=  S  <=  before + everything earned
// The upper bound: nothing is doubled. The lower: nothing committed is lost; the only
// slack is the rewards of the one frame the kill cut short before its commit.
class LoopKillTest : public KillSaveTest {
protected:
    enum Phase { kHome, kPlaying, kResult, kDelivering, kPhases };
    static constexpr const char* kPhaseNames[kPhases] = {"home", "battle", "result", "delivery"};

    // Writes the ledger from inside the frame: before the store's commit (it is added
    // to the scene before the committer, and systems end their frame in that order).
    class Ledger : public SceneSystem {
    public:
        explicit Ledger(Scene&) {}
        int fd_ = -1;
        bool firstLaunch_ = false;  // the save has not had its first-launch gift
        void EndOfFrame() override {
            Quavel::Game* game = Quavel::QVBehaviour::GAME.get();
            Quavel::ChestManager* chest = game ? game->chestManager.get() : nullptr;
            if (!chest) return;
            for (auto& ref : chest->objectToPopList) {
                Quavel::MergeGridObject* item = ref.get();
                if (!item || dynamic_cast<Quavel::BaseBubble*>(item)) continue;
                if (!seen_.insert(item->node().GetInstanceID()).second) continue;
                // The first frame's queue was restored from the save (not new), but
                // for the first-launch gift.
                if (frame_ > 0 || firstLaunch_) {
                    Write(fmt::format("earn {} {}\n", frame_, Value(item->tier())));
                    earnedThisFrame_ = true;
                }
            }
            Phase p = kHome;
            switch (game->state()) {
                case Quavel::Game::States::Playing:
                    p = kPlaying;
                    break;
                case Quavel::Game::States::Win:
                case Quavel::Game::States::Lose:
                    p = kResult;
                    break;
                default:
                    p = chest->IsDelivering() ? kDelivering : kHome;
            }
            if (p != phase_) Write(fmt::format("phase {}\n", int(phase_ = p)));
        }
        // After the frame (and its commit).
        void FrameDone() {
            if (earnedThisFrame_) Write(fmt::format("commit {}\n", frame_));
            earnedThisFrame_ = false;
            ++frame_;
        }

    private:
        void Write(const std::string& line) {
            if (::write(fd_, line.data(), line.size()) < 0) _exit(21);
        }
        int frame_ = 0;
        bool earnedThisFrame_ = false;
        Phase phase_ = kPhases;
        std::set<int> seen_;
    };

    // The child: the bot plays on from the save until it is killed.
    int PlayLoop(const std::string& folder, const std::string& ledger, uint64_t seed) {
        Engine engine(tftest::TestBuild());
        Application::SetDataDir(folder);
        Application::ResetQuit();
        const int fd = ::open(ledger.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        if (fd < 0) return 20;
        if (!Prefs::Open(folder).ok()) return 10;
        Random::Seed(seed);
        {
            Scene scene;
            auto& book = scene.GetOrAddSystem<Ledger>();
            book.fd_ = fd;
            book.firstLaunch_ = Prefs::Current().GetInt("FirstLaunch1", 0) != 1;
            scene.GetOrAddSystem<PrefsCommitter>();
            scene.GetOrAddSystem<RenderSystem>();  // the null backend
            app::Autoplay::Settings bot;
            bot.seed = seed;
            scene.GetOrAddSystem<InputSystem>().SetSource(std::make_unique<app::Autoplay>(bot));
            if (!content::BuildGameScene(scene).ok()) return 12;
            // 1/30 s frames: the game's rules run on the fixed 0.02 s physics step
            // whatever the frame time, and half the frames make the runs quicker.
            for (int frame = 0; !Application::quitRequested() && frame < 200000; ++frame) {
                scene.Frame(1.f / 30.f);
                book.FrameDone();
            }
            scene.Quit();
        }
        Prefs::Close();
        return 0;
    }

    struct Book {
        long long earned = 0, committed = 0;
        int phase = -1;  // the last phase the child reported
        bool reached = false;
    };
    static Book ReadLedger(const std::string& path, int want) {
        Book b;
        std::ifstream in(path);
        std::string word;
        std::map<int, long long> byFrame;
        std::set<int> done;
        while (in >> word) {
            if (word == "earn") {
                int frame = 0;
                long long v = 0;
                in >> frame >> v;
                b.earned += v;
                byFrame[frame] += v;
            } else if (word == "commit") {
                int frame = 0;
                in >> frame;
                done.insert(frame);
            } else if (word == "phase") {
                in >> b.phase;
                if (b.phase == want) b.reached = true;
            }
        }
        for (auto& [frame, v] : byFrame)
            if (done.count(frame)) b.committed += v;
        return b;
    }
};

TEST_F(LoopKillTest, NoPartIsLostOrDoubledByKillsAcrossTheWholeLoop) {
    // Four independent saves played side by side (one process each), so that the 64
    // kills, a quarter of them after a whole battle, fit in well under a minute.
    // Each save's runs aim at the phases in the loop's own order (a kill on the result
    // screen leaves rewards in the chest, which the next start delivers).
    const Phase order[kPhases] = {kPlaying, kResult, kDelivering, kHome};
    // How long after the phase began the kill comes, at most, in ms: about how long the
    // phase lasts here (home: the moves and the play lock; a battle: tens of seconds of
    // game time; the result screen: the bot's look at it; the delivery: 1.5 s and more
    // of game time).
    const int windowMs[kPhases] = {60, 1200, 30, 60};
    struct Chain {
        tftest::TempDir folder;
        std::string ledger;
        pid_t pid = 0;
        int runs = 0;
        Phase want = kHome;
        long long before = 0;
        std::string had;
        bool aimed = false;  // the kill moment is set
        std::chrono::steady_clock::time_point started, killAt;
    };
    std::vector<Chain> chains(4);
    // Each save starts as a new install: the first-launch gift is delivered, equipped
    // by the bot and taken into the first battle.
    for (Chain& c : chains) {
        c.ledger = c.folder.path() + "/ledger.txt";
    }
    std::mt19937 rng(20270103);
    int killsIn[kPhases] = {};
    int killed = 0, runs = 0;
    long long earnedAll = 0;
    std::vector<std::string> faults;
    const auto t0 = std::chrono::steady_clock::now();
    while (killed < 64 && runs < 200) {
        const auto now = std::chrono::steady_clock::now();
        for (Chain& c : chains) {
            if (!c.pid) {
                if (killed + int(std::count_if(chains.begin(), chains.end(),
                                               [](const Chain& o) { return o.pid != 0; })) >=
                    64)
                    continue;
                c.want = order[c.runs % kPhases];
                c.had.clear();
                c.before = Stored(c.folder.path(), nullptr, &c.had);
                c.aimed = false;
                c.started = now;
                const uint64_t seed = uint64_t(runs + 1);
                // The ledger is emptied here, not only by the child: a kill that comes
                // before the child has opened it (a start under load, aimed at once
                // because the last run's lines showed the wanted phase) would otherwise
                // leave the last run's lines, whose parts `before` already holds.
                if (!std::ofstream(c.ledger, std::ios::trunc))
                    FAIL() << "cannot empty " << c.ledger;
                c.pid = fork();
                if (c.pid == 0) _exit(PlayLoop(c.folder.path(), c.ledger, seed));
                ++runs;
                continue;
            }
            int status = 0;
            bool ended = waitpid(c.pid, &status, WNOHANG) == c.pid;
            if (!ended && !c.aimed &&
                (ReadLedger(c.ledger, c.want).reached ||
                 now - c.started > std::chrono::seconds(30))) {
                c.aimed = true;
                c.killAt = now + std::chrono::microseconds(std::uniform_int_distribution<int>(
                                     0, windowMs[c.want] * 1000)(rng));
            }
            if (!ended && c.aimed && now >= c.killAt) {
                kill(c.pid, SIGKILL);
                waitpid(c.pid, &status, 0);
                ended = true;
            }
            if (!ended) continue;
            c.pid = 0;
            ++c.runs;
            ASSERT_TRUE(WIFSIGNALED(status))
                << "the child stopped by itself, status " << WEXITSTATUS(status);
            ++killed;
            const Book b = ReadLedger(c.ledger, c.want);
            if (b.phase >= 0) ++killsIn[b.phase];
            earnedAll += b.earned;
            std::string what;
            const long long after = Stored(c.folder.path(), nullptr, &what);
            if (after > c.before + b.earned || after < c.before + b.committed)
                faults.push_back(fmt::format(
                    "a kill in the {}: saved {}, expected {} to {} (saved: {}; before: {})",
                    b.phase >= 0 ? kPhaseNames[b.phase] : "start", after, c.before + b.committed,
                    c.before + b.earned, what, c.had));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf(
        "loop kill test: %d kills in %d runs (%.1f s): %d at home, %d in battle, %d on the "
        "result screen, %d during the delivery; %lld earned; %zu faults\n",
        killed, runs, secs, killsIn[kHome], killsIn[kPlaying], killsIn[kResult],
        killsIn[kDelivering], earnedAll, faults.size());
    EXPECT_GE(killed, 60);
    for (int p = 0; p < kPhases; ++p)
        EXPECT_GE(killsIn[p], 5) << "too few kills in the " << kPhaseNames[p];
    EXPECT_GT(earnedAll, 0) << "no battle was finished: the loop was not covered";
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << killed
                                << " kills lost or doubled parts, e.g. " << faults.front()
                                << (faults.size() > 1 ? "; " + faults[1] : "");
}

}  // namespace
