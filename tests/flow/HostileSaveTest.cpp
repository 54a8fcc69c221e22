// Save values a damaged or edited save can hold, each bounded where it is read: the
// game starts, plays a battle, pauses and quits on them, with one line per refusal.
#include "FlowTestEnv.h"
#include "platform/json/Json.h"
#include "services/ABTestingManager.h"
#include "services/QVServices.h"

#include <chrono>

using namespace platform;
using namespace Quavel;

namespace {

// Plants raw values in the save, builds the game on them and compares what it reads, stores and
// logs with a table of expected results. The cases share one Prefs store and one list of recent
// log lines, so each case wipes the store, plants its value and clears the log before Build; the
// log count then belongs to that case alone. At its end a case quits the scene and puts a new one
// in its place, ready for the next Build.
class HostileSaveTest : public tftest::FlowTest {
protected:
    // A whole loop on the save as it stands: home, a battle, a win, pause, quit.
    void PlayThrough() {
        Build();
        StartBattle();
        game()->Win();
        Frames(2);
        scene->Pause(true);
        scene->Pause(false);
        scene->Quit();
        scene = std::make_unique<Scene>();
    }
};

TEST_F(HostileSaveTest, LevelsStayBetweenOneAndTheLimit) {
    struct Case {
        // 'reads' is the level the game reports after loading, 'afterWin' the number in the save
        // after one win. For example 0 is refused and read as 1, so a win stores 2, while 1000001
        // is cut to 1000000 and stays there.
        int stored, reads, afterWin;
        bool refused;
    } cases[] = {
        {1, 1, 2, false},
        {999999, 999999, 1000000, false},
        {1000000, 1000000, 1000000, false},  // the limit: a win stays there
        {1000001, 1000000, 1000000, true},
        {2147483647, 1000000, 1000000, true},
        {0, 1, 2, true},
        {-2147483647 - 1, 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::Current().DeleteAll();
        // Goes in after DeleteAll, which would erase it.
        Prefs::Current().SetInt("FirstLaunch1", 1);
        Prefs::Current().SetInt("LEVEL1", c.stored);
        Log::ClearRecent();
        Build();
        EXPECT_EQ(Level(), c.reads);
        StartBattle();
        game()->Win();
        Frames(2);
        // Taken from the save, not from Level(), so it shows that the win was stored. The log
        // count below spans load and win: a refused level must give one line over both, not one at
        // each reading.
        EXPECT_EQ(Prefs::Current().GetInt("LEVEL1"), c.afterWin);
        EXPECT_EQ(Log::CountRecent(LogLevel::Error, "stored level"), c.refused ? 1 : 0);
        scene->Quit();
        scene = std::make_unique<Scene>();
    }
}

TEST_F(HostileSaveTest, ANameIsWhatTheFieldAllows) {
    struct Case {
        // The limit counts characters: the two-byte letter plus 16 'b' is 17 characters in 18
        // bytes, and is cut to 16 characters in 17 bytes.
        std::string stored, reads;
        bool refused;
    } cases[] = {
        {"Tanker", "Tanker", false},
        {std::string(16, 'a'), std::string(16, 'a'), false},  // the field's 16
        {std::string(17, 'a'), std::string(16, 'a'), true},   // one past it
        {"\xD0\x96" + std::string(16, 'b'), "\xD0\x96" + std::string(15, 'b'),
         true},                                                      // characters, not bytes
        {std::string(100 * 1024, 'x'), std::string(16, 'x'), true},  // 100 KB
        {"a\nb\tc\x01", "abc", true},
        {"\xff\xfe", "", true},  // not UTF-8: a new name is made
    };
    for (const Case& c : cases) {
        // Twenty bytes name the case without printing 100 KB on a failure.
        SCOPED_TRACE(c.stored.substr(0, 20));
        Prefs::Current().DeleteAll();
        Prefs::Current().SetInt("FirstLaunch1", 1);
        Prefs::Current().SetString("PlayerName1", c.stored);
        Log::ClearRecent();
        Build();
        const std::string name = QVBehaviour::DATAMANAGER->GetPlayerName();
        if (c.reads.empty()) {
            EXPECT_EQ(name, "");
        } else {
            EXPECT_EQ(name, c.reads);
        }
        EXPECT_EQ(Log::CountRecent(LogLevel::Error, "PlayerName1"), c.refused ? 1 : 0);
        StartBattle();
        Frames(10);
        scene->Quit();
        scene = std::make_unique<Scene>();
    }
    // Typed into the field: control characters never reach the save.
    Prefs::Current().DeleteAll();
    Build();
    QVBehaviour::DATAMANAGER->SetPlayerName("Max\r\n\x7F");
    EXPECT_EQ(Prefs::Current().GetString("PlayerName1"), "Max");
}

TEST_F(HostileSaveTest, ASampleThatIsNotTextIsDrawnAnew) {
    // Two reasons to refuse: bytes that are not UTF-8, and 65 bytes, one past the 64 checked
    // below.
    for (const std::string& bad : {std::string("\xff\xfe\x80"), std::string(65, 's')}) {
        SCOPED_TRACE(bad.substr(0, 10));
        Prefs::Current().DeleteAll();
        Prefs::Current().SetInt("FirstLaunch1", 1);
        Prefs::Current().SetString("QV_PLAYER_SAMPLE", bad);
        Log::ClearRecent();
        PlayThrough();  // pause and quit used to throw
        EXPECT_EQ(Log::CountRecent(LogLevel::Error, "QV_PLAYER_SAMPLE"), 1);
        const std::string now = Prefs::Current().GetString("QV_PLAYER_SAMPLE", "?");
        // The new sample is not known in advance, so only its form is checked; a failure prints
        // the length, not the bytes.
        EXPECT_TRUE(IsValidUtf8(now) && now.size() <= 64) << now.size();
    }
}

TEST_F(HostileSaveTest, AStoredQueueKeepsAtMostTwoHundredParts) {
    struct Case {
        size_t stored, kept;
    } cases[] = {{200, 200}, {201, 200}, {100000, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::Current().DeleteAll();
        Prefs::Current().SetInt("FirstLaunch1", 1);
        Json arr = Json::array();
        for (size_t i = 0; i < c.stored; ++i) arr.push_back({{"family", 1}, {"tier", 0}});
        Prefs::Current().SetString("ChestQueue1", arr.dump());
        Log::ClearRecent();
        Build();
        Frames(1);
        // Parts may have moved from the queue to the board in that frame, so both are counted: 201
        // stored must leave 200 in the two together.
        EXPECT_EQ(chest()->StoredQueue().size() + size_t(grid()->CountItems()), c.kept);
        EXPECT_EQ(Log::CountRecent(LogLevel::Error, "chest queue"), c.stored > c.kept ? 1 : 0);
        scene->Quit();
        scene = std::make_unique<Scene>();
    }
}

}  // namespace
