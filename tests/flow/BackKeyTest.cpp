// Esc on a keyboard (a phone's back button arrives as the same key) goes back one
// step, as the screen's own button would: it closes the settings panel, and it leaves
// a battle through the back button's path (the interstitial first, one exit only).
#include "flow/FlowTestEnv.h"
#include "services/LicencesPanel.h"
#include "services/QVManager.h"
#include "services/SettingManager.h"

namespace {

using tftest::FlowTest;

class BackKeyTest : public FlowTest {};

TEST_F(BackKeyTest, EscapeClosesTheSettingsPanel) {
    Build();
    Seconds(2.f);
    auto* hub = Quavel::QVBehaviour::QVMANAGER.get();
    ASSERT_TRUE(hub && hub->settingManager);
    PlayScript("click bSettings\nwait 0.5\n");
    ASSERT_TRUE(hub->settingManager->node().activeInHierarchy());
    PlayScript("key escape\nwait 0.2\n");
    EXPECT_FALSE(hub->settingManager->node().activeInHierarchy());
    // With no panel open the home screen stays as it is.
    PlayScript("key escape\nwait 0.2\n");
    EXPECT_EQ(game()->state(), States::Home);
}

// With the licences page open over the settings panel, Esc closes the page alone: the
// panel under it stays (one press, one step back).
TEST_F(BackKeyTest, EscapeClosesTheLicencesPageAndLeavesTheSettingsOpen) {
    Build();
    Seconds(2.f);
    auto* hub = Quavel::QVBehaviour::QVMANAGER.get();
    ASSERT_TRUE(hub && hub->settingManager && hub->settingManager->licences);
    PlayScript("click bSettings\nwait 0.5\nclick bVersion\nwait 0.6\n");
    ASSERT_TRUE(hub->settingManager->licences->isShown());
    PlayScript("key escape\nwait 0.2\n");
    EXPECT_FALSE(hub->settingManager->licences->isShown());
    EXPECT_TRUE(hub->settingManager->node().activeInHierarchy()) << "the settings stay open";
    PlayScript("key escape\nwait 0.2\n");
    EXPECT_FALSE(hub->settingManager->node().activeInHierarchy());
}

// The key and the button leave a battle alike: the same log of the interstitial, home
// with the level unchanged, and a second press while leaving does nothing more.
TEST_F(BackKeyTest, EscapeLeavesABattleAsTheBackButtonDoes) {
    for (const char* press : {"click bBack", "key escape"}) {
        SCOPED_TRACE(press);
        Restart();
        StartBattle();
        ASSERT_EQ(game()->state(), States::Playing);
        const int level = Level();
        platform::Log::ClearRecent();
        PlayScript(std::string(press) + "\n" + press + "\nwait 3\n");
        EXPECT_EQ(game()->state(), States::Home);
        EXPECT_EQ(Level(), level);
        EXPECT_EQ(platform::Log::CountRecent(platform::LogLevel::Info,
                                             "leaving state 2 through the interstitial"),
                  1);
    }
}

}  // namespace
