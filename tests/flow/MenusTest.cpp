// What the screens do: the nickname, the play button's lock, one transition per
// leaving press, the sound button under the A/B samples, the trophies' times and the
// defeat text.
#include "FlowTestEnv.h"
#include "flow/MenuHome.h"
#include "flow/MenuLose.h"
#include "flow/MenuWin.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "services/QVServices.h"

#include <regex>

using namespace platform;
using namespace Quavel;

namespace {

// Drives the screens by button presses, state changes and simulated frames, then checks the
// widgets, the game state and the save. Times are measured on the scene's clock, so waits are
// counted in game time. Prefs outlive a Restart, which lets a test look at a later launch. Values
// meant for loading are stored before Build; the sample, the language and the ranking are set on
// the running game, before the battle or result screen that shows them.
class MenusTest : public tftest::FlowTest {
protected:
    MenuHome* home() const { return game()->menuHome.get(); }
    // The "?" default tells a name that was never stored from one stored empty.
    std::string StoredName() const { return Prefs::Current().GetString("PlayerName1", "?"); }
};

TEST_F(MenusTest, NicknameMadeOnceKeptOnEveryEditAndMadeAgainWhenCleared) {
    Build();
    Frames(2);
    const std::string first = home()->inputName->text();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(first, m, std::regex("Player([0-9]+)"))) << first;
    // The digits after "Player"; both ends of the range, 500 and 9998, are allowed.
    const int n = std::stoi(m[1]);
    EXPECT_GE(n, 500);
    EXPECT_LE(n, 9998);
    EXPECT_EQ(StoredName(), first);

    // The same save under a new launch: a name made afresh here would almost surely differ from
    // the first.
    Restart();
    Frames(2);
    EXPECT_EQ(home()->inputName->text(), first) << "a later launch shows the stored name";
    home()->inputName->SetText("Tank Girl");
    EXPECT_EQ(StoredName(), "Tank Girl") << "stored at once";
    home()->inputName->SetText("");
    EXPECT_EQ(StoredName(), "") << "an empty name is stored too";

    // The save now holds an empty name, so this launch must make a new one and store it, not just
    // show it.
    Restart();
    Frames(2);
    EXPECT_TRUE(std::regex_match(home()->inputName->text(), std::regex("Player[0-9]+")));
    EXPECT_EQ(StoredName(), home()->inputName->text());
    for (int i = 0; i < 2000; ++i) {
        // Skips the six letters of "Player" to reach the number.
        const int k = std::stoi(MenuHome::LoadOrMakeName().substr(6));
        ASSERT_TRUE(k >= 500 && k <= 9998) << k;
        // Emptied so that the next call draws again; with a name left in the save the loop could
        // check one number 2000 times.
        Prefs::Current().SetString("PlayerName1", "");
    }
}

// The play button is locked for 1.5 s of game time after every showing; presses in
// that time, and repeated presses after it, start one battle.
TEST_F(MenusTest, PlayIsLockedAfterEachShowingAndStartsOneBattle) {
    Build();
    int playing = 0;
    // Counts entries into Playing, since the final state alone would not show a battle started
    // twice.
    game()->onStateChange.Subscribe([&](Game::States s) { playing += s == Game::States::Playing; });
    Frames(2);
    ui::Button* play = home()->bPlay.get();
    EXPECT_FALSE(play->Press());
    EXPECT_TRUE(home()->playLock->node().activeSelf()) << "the lock shows";
    // 1.4 s and the two frames already run are still short of 1.5 s; the 0.15 s below carries the
    // clock past it.
    Seconds(1.4f);
    EXPECT_FALSE(play->interactable);
    Seconds(0.15f);
    ASSERT_TRUE(play->interactable);
    EXPECT_FALSE(home()->playLock->node().activeSelf());
    EXPECT_TRUE(play->Press());
    // A second press right after the first; its result does not matter, only that the count stays
    // at 1.
    play->Press();
    EXPECT_EQ(game()->state(), Game::States::Playing);
    EXPECT_EQ(playing, 1);
    // Back home: locked again.
    Frames(2);
    // Two presses again: the second must not disturb the return to Home.
    game()->menuGame->bBack->Press();
    game()->menuGame->bBack->Press();
    EXPECT_EQ(game()->state(), Game::States::Home);
    Frames(1);
    EXPECT_FALSE(play->interactable);
    EXPECT_FALSE(play->Press());
    EXPECT_EQ(playing, 1);
}

// A leaving press whose interstitial ends after the battle has already ended leaves
// nothing: the result screen stays.
TEST_F(MenusTest, AnExitThatArrivesAfterTheStateChangedIsDropped) {
    Prefs::Current().SetInt("FirstLaunch1", 1);
    Build();
    StartBattle();
    ScreenExit exit;
    // Ties the exit to Playing. Win then changes the state before Leave is called, so the callback
    // must be dropped and 'ran' stays false.
    exit.Arm(Game::States::Playing);
    game()->Win();
    bool ran = false;
    exit.Leave([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(game()->state(), Game::States::Win);
}

TEST_F(MenusTest, TheSoundButtonShowsOnlyInTheSoundSamples) {
    // 'shown' stands for the button and for the SoundEffect setting, which must agree.
    // "1-ab-stats" shows that the "ab" part alone does not bring the button.
    struct Case {
        const char* sample;
        bool shown;
    } cases[] = {{"", false},
                 {"1-control", false},
                 {"1-ab-SoundBase", true},
                 {"1-ab-OnlyMergeSound", true},
                 {"1-ab-CartoonishSound", true},
                 {"1-ab-NoMotorNoDrive", true},
                 {"1-ab-stats", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        Prefs::Current().SetString("QV_PLAYER_SAMPLE1", c.sample);
        Prefs::Current().SetString("QV_PLAYER_SAMPLE", c.sample);
        Build();
        // Set before StartBattle, so the battle screen is checked under this case's sample.
        QVBehaviour::QVMANAGER->abTestingManager->SetSample(c.sample);
        StartBattle();
        EXPECT_EQ(game()->menuGame->bSound->node().activeSelf(), c.shown);
        EXPECT_EQ(QVBehaviour::QVMANAGER->qvConfig->SoundEffect, c.shown);
        // Sound starts on in these samples, so the first press turns it off and the second on
        // again; the setting and the tint must change together.
        if (c.shown) {
            MenuGame* menu = game()->menuGame.get();
            menu->bSound->Press();
            EXPECT_FALSE(QVBehaviour::QVMANAGER->qvConfig->SoundEffect);
            EXPECT_EQ(menu->bSoundImage->color, MenuGame::kSoundOffTint);
            menu->bSound->Press();
            EXPECT_TRUE(QVBehaviour::QVMANAGER->qvConfig->SoundEffect);
            EXPECT_EQ(menu->bSoundImage->color, MenuGame::kSoundOnTint);
        }
        scene->Quit();
        scene = std::make_unique<Scene>();
        // Wiped after Quit, so nothing stored by the old scene on its way out reaches the next
        // case.
        Prefs::Current().DeleteAll();
    }
}

// Three tanks destroyed: trophies at 0.15, 0.35 and 0.55 s; the defeat screen the same.
// In the ab-SoundBase sample the sound button pauses the engine loop and brings it
// back as it was: looping, at its own volume, not a one-shot at full volume.
TEST_F(MenusTest, TurningSoundBackOnResumesTheEngineLoop) {
    Prefs::Current().SetString("QV_PLAYER_SAMPLE", "1-ab-SoundBase");
    Build();
    QVBehaviour::QVMANAGER->abTestingManager->SetSample("1-ab-SoundBase");
    StartBattle();
    auto* sound = QVBehaviour::QVMANAGER->soundManager.get();
    // The source's name ends in the player's instance id, so it is put together once the battle
    // has its player.
    const std::string name =
        "MoteurTank" + std::to_string(QVBehaviour::PLAYER.object()->GetInstanceID());
    AudioSource* engine = sound->GetEffectAudioSource(name);
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->loop);
    // Noted before the first press, to compare with the loop after it resumes.
    const float volume = engine->volume, pitch = engine->pitch;
    MenuGame* menu = game()->menuGame.get();
    menu->bSound->Press();
    Frames(2);
    EXPECT_TRUE(engine->isPaused());
    menu->bSound->Press();
    Frames(2);
    EXPECT_FALSE(engine->isPaused());
    EXPECT_TRUE(engine->loop);
    EXPECT_FLOAT_EQ(engine->volume, volume);
    EXPECT_FLOAT_EQ(engine->pitch, pitch);
    EXPECT_EQ(engine->oneShotCount(), 0) << "no one-shot in place of the loop";
    Frames(120);  // a second and more: the loop goes on
    EXPECT_FALSE(engine->isPaused());
    EXPECT_GT(engine->time(), 0.f);
}

TEST_F(MenusTest, TrophiesPopInAtTheirTimes) {
    Prefs::Current().SetInt("FirstLaunch1", 1);
    Build();
    StartBattle();
    // Set before Win, because the win screen gives one trophy for each tank destroyed.
    ranking()->deadCount = 3;
    game()->Win();
    Node* row = game()->menuWin->alignTrophies.get();
    // Read before any frame runs, so the times count from the win itself.
    const double t0 = scene->clock().time;
    std::vector<double> when;
    // Steps one frame at a time and notes the time once for each new child of the row, even if two
    // came in the same frame. One second leaves 0.45 s after the last trophy for it to reach full
    // size.
    while (scene->clock().time - t0 < 1.0) {
        Frames(1);
        while (int(when.size()) < row->childCount()) when.push_back(scene->clock().time - t0);
    }
    // Must stop the test on a wrong count, as the loop below indexes three entries.
    ASSERT_EQ(when.size(), 3u);
    const double expected[] = {0.15, 0.35, 0.55};
    // A trophy is seen only at the end of a frame, so it may be noted up to one frame late: 0.35 s
    // can read as about 0.367 s.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(when[size_t(i)], expected[i], 1.0 / 60 + 1e-3) << i;
    for (auto& cup : row->children()) EXPECT_FLOAT_EQ(cup->localScale().x, 1.f) << "popped in";
}

TEST_F(MenusTest, TheDefeatTextGivesThePlaceInTheRanking) {
    const std::vector<std::string> list{"Rex", "Kai", "Mo", "Zed", "Anna", "Lu"};
    // The place is the position in the list counted from 1: Anna is at index 4, so 5. A name not
    // in the list gives 0, and so does an empty list.
    EXPECT_EQ(MenuLose::RankText(list, "Anna"), "你的排名 #5");
    EXPECT_EQ(MenuLose::RankText(list, "Rex"), "你的排名 #1");
    EXPECT_EQ(MenuLose::RankText(list, "Nobody"), "你的排名 #0");
    EXPECT_EQ(MenuLose::RankText({}, ""), "你的排名 #0");
    // The optional third argument is the pattern in which {rank} is replaced; without it the
    // Chinese text is used.
    EXPECT_EQ(MenuLose::RankText(list, "Anna", "Rang {rank} !"), "Rang 5 !");
}

// The defeat card speaks the player's language: Chinese keeps its own text, every
// other language its table's.
TEST_F(MenusTest, TheDefeatTextComesFromThePlayersLanguageTable) {
    // Must match the "Anna" in the ranking below, or the place would come out as 0.
    Prefs::Current().SetString("PlayerName1", "Anna");
    Build();
    struct Case {
        const char* language;
        const char* text;
    };
    for (const Case& c :
         {Case{"EN", "Your rank #5"}, Case{"DE", "Dein Rang #5"}, Case{"ES", "Tu puesto #5"},
          Case{"FR", "Ton rang #5"}, Case{"RU", "Твоё место #5"}, Case{"ZH", "你的排名 #5"}}) {
        QVBehaviour::QVMANAGER->i18nManager->SetLanguage(c.language);
        // The case before ended on the defeat screen; going through Home and Playing makes Lose
        // show it anew in the new language.
        game()->set_state(Game::States::Home);
        Frames(2);
        game()->set_state(Game::States::Playing);
        // Filled after Playing is entered and before Lose, which takes the place from it.
        ranking()->rankNameList = {"Rex", "Kai", "Mo", "Zed", "Anna", "Lu"};
        game()->Lose();
        Frames(1);
        EXPECT_EQ(game()->menuLose->textLose->text, c.text) << c.language;
    }
}

}  // namespace
