// A new player's first session through the real binary, headless, from a fresh data
// folder and with no developer keys, in English and in Chinese: the gift arrives, the
// hand shows the drag onto the tank, then the play button; after the first battle
// (played by the bot: a script cannot aim) the rewards arrive and the hand shows the
// first merge. The hint changes with the board at each step; every step is stored once
// done, and a later start shows no pointer. Pictures of every step go to
// test-pictures/first-session/<language>/ in the build folder.
#include "TestEnv.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

class FirstSession : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (const char* v = std::getenv("LC_ALL")) saved = v;
        setenv("LC_ALL", Locale().c_str(), 1);
    }
    void TearDown() override {
        if (saved)
            setenv("LC_ALL", saved->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    std::string Locale() const {
        return std::string(GetParam()) == "ZH" ? "zh_CN.UTF-8" : "en_US.UTF-8";
    }
    std::string Picture(const std::string& name) const {
        return tftest::PicturePath(std::string("first-session/") + GetParam() + "/" + name);
    }
    // Plays `script` as a player on the session's save; the run's output.
    std::string Play(const std::string& script) {
        const std::string file = data.path() + "/script.txt";
        std::ofstream(file) << script;
        auto r =
            tftest::RunGame("--headless --seed 3 --data-dir " + data.path() + " --script " + file);
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }
    int Stored(const std::string& key) {
        EXPECT_TRUE(platform::Prefs::Open(data.path()).ok());
        const int v = platform::Prefs::Current().GetInt(key, -99);
        platform::Prefs::Close();
        return v;
    }
    // Every line of `expected` appears in `output`, in this order.
    static void ExpectInOrder(const std::string& output, const std::vector<std::string>& expected) {
        size_t at = 0;
        for (const std::string& line : expected) {
            const size_t found = output.find(line, at);
            ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n"
                                                << output;
            at = found + line.size();
        }
    }
    tftest::TempDir data;
    std::optional<std::string> saved;
};

TEST_P(FirstSession, ThePointerLeadsThroughTheFirstMovesAndTheHintFollows) {
    // The gift: the chest opens (1.6 s), the gift lands in the first cell; the hand
    // drags it onto the tank; then the hand taps Play.
    const std::string first =
        Play("wait 1.6\nscreenshot " + Picture("1-gift-chest.png") + "\nwait 3\nscreenshot " +
             Picture("2-pointer-equip.png") +
             "\ndrag @\"Slot 0,0\" @\"ForgeSlot canon\" 0.6\nwait 1.2\n"
             "screenshot " +
             Picture("3-pointer-play.png") + "\nclick bPlay\nwait 1\nscreenshot " +
             Picture("4-battle.png") + "\nquit\n");
    ExpectInOrder(first, {"Guide: hint home_hint_one", "Guide: pointer shows the equip step",
                          "Guide: step equip done", "Guide: hint home_hint_play",
                          "Guide: pointer shows the play step", "Guide: step play done"});
    EXPECT_EQ(Stored("GuideEquip1"), 1);
    EXPECT_EQ(Stored("GuidePlay1"), 1);
    EXPECT_EQ(Stored("GuideMerge1"), -99) << "not before the first battle";

    // The first battle, by the bot; it quits on the result screen, the rewards queued.
    auto battle = tftest::RunGame(
        "--headless --seed 3 --autoplay --autoplay-battles 1 "
        "--frames 20000 --data-dir " +
        data.path());
    ASSERT_EQ(battle.status, 0) << battle.output;
    ASSERT_NE(battle.output.find("autoplay: battle 1 level 1 won"), std::string::npos)
        << battle.output;
    EXPECT_EQ(battle.output.find("Guide: pointer shows"), std::string::npos)
        << "the bot's home screen needs no lesson it has had";

    // Back home: the rewards arrive (tiers 1, 1, 2 in the first three cells), the hint
    // says merge and the hand drags one equal part onto the other.
    const std::string home = Play("wait 1.6\nscreenshot " + Picture("5-rewards-chest.png") +
                                  "\nwait 3.5\nscreenshot " + Picture("6-pointer-merge.png") +
                                  "\ndrag @\"Slot 0,0\" @\"Slot 1,0\" 0.6\nwait 1.2\n"
                                  "screenshot " +
                                  Picture("7-merged.png") + "\n");
    ExpectInOrder(home, {"Guide: hint home_hint", "Guide: pointer shows the merge step",
                         "Guide: step merge done"});
    EXPECT_EQ(Stored("GuideMerge1"), 1);

    // Done for good: a later start shows no pointer.
    const std::string later = Play("wait 3\nscreenshot " + Picture("8-later-start.png") + "\n");
    EXPECT_EQ(later.find("Guide: pointer shows"), std::string::npos) << later;
}

INSTANTIATE_TEST_SUITE_P(Languages, FirstSession, ::testing::Values("EN", "ZH"));

// A save from before the guide existed (the gift long handed out) gets no lessons.
TEST(FirstSessionOldSave, AnEarlierPlayerSeesNoPointer) {
    tftest::TempDir data;
    ASSERT_TRUE(platform::Prefs::Open(data.path()).ok());
    platform::Prefs::Current().SetInt("FirstLaunch1", 1);
    platform::Prefs::Close();
    std::ofstream(data.path() + "/script.txt") << "wait 3\n";
    auto r = tftest::RunGame("--headless --seed 3 --data-dir " + data.path() + " --script " +
                             data.path() + "/script.txt");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Guide: pointer shows"), std::string::npos) << r.output;
}

}  // namespace
