// Words a player reads come from the language tables: the fire button reads in the
// player's language, not "FIRE" in all six; a bubble says what it offers.
#include "TestEnv.h"
#include "content/GameScene.h"
#include "flow/Game.h"
#include "flow/MenuGame.h"
#include "forge/TankStatsReadout.h"
#include "merge/BubbleOfferLabel.h"
#include "merge/SO_MergeDatas.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Text.h"
#include "services/I18nManager.h"
#include "services/QVServices.h"

using namespace platform;
using namespace Quavel;

namespace {

// Each test builds the full game scene, steps frames so its objects can settle, then steps the
// language manager to a chosen language and reads the text off the live UI node. The fire button
// and the bubble are compared with the string table's own entry, the reload time with unit strings
// written out here. The manager is reached through QVBehaviour::QVMANAGER, so it is fetched only
// after the build.
class LocalisedTexts : public tftest::SceneTest {};

TEST_F(LocalisedTexts, TheFireButtonReadsInThePlayersLanguage) {
    Log::SetQuiet(true);
    Resources::SetRoot(TF_SOURCE_ASSETS);
    // Cleared before the build so that an instance set earlier in the same process is not carried
    // into this scene.
    SO_MergeDatas::SetInstance(nullptr);
    ASSERT_TRUE(content::BuildGameScene(*scene).ok());
    Frames(2);
    auto* i18n = QVBehaviour::QVMANAGER->i18nManager.get();
    ASSERT_NE(i18n, nullptr);
    QVBehaviour::GAME->set_state(Game::States::Playing);
    Frames(2);
    Node* label = scene->Find("bShoot")->Find("Label");
    ASSERT_NE(label, nullptr);
    // Each code here must be one that NextLanguages reaches, because the inner loop ends only on a
    // match.
    for (const std::string lang : {"EN", "DE", "ES", "FR", "RU", "ZH"}) {
        SCOPED_TRACE(lang);
        while (i18n->GetLanguage() != lang) i18n->NextLanguages();
        // The label is read one frame after the switch, not in the same step.
        Frames(1);
        EXPECT_EQ(label->GetComponent<ui::Text>()->text, i18n->GetString("battle_fire"));
        // The comparison above would also pass if the table itself held "FIRE"; this one rules
        // that out, for EN too.
        EXPECT_NE(label->GetComponent<ui::Text>()->text, "FIRE");
    }
    Log::SetQuiet(false);
}

// A bubble says what it offers, over its countdown, in the player's language.
TEST_F(LocalisedTexts, ABubbleSaysWhatItOffers) {
    Log::SetQuiet(true);
    Resources::SetRoot(TF_SOURCE_ASSETS);
    SO_MergeDatas::SetInstance(nullptr);
    ASSERT_TRUE(content::BuildGameScene(*scene).ok());
    Frames(150);  // the gift is out
    Game* game = QVBehaviour::GAME.get();
    game->set_state(Game::States::Playing);
    Frames(2);
    game->set_state(Game::States::Home);  // back: the bubble comes
    Frames(240);
    BubbleOfferLabel* offer = scene->FindObjectOfType<BubbleOfferLabel>();
    ASSERT_NE(offer, nullptr);
    ASSERT_NE(offer->pill(), nullptr);
    EXPECT_TRUE(offer->pill()->activeInHierarchy());
    auto* i18n = QVBehaviour::QVMANAGER->i18nManager.get();
    for (const std::string lang : {"EN", "ZH"}) {
        SCOPED_TRACE(lang);
        while (i18n->GetLanguage() != lang) i18n->NextLanguages();
        Frames(1);
        // Label and table are compared in the same language, so the test holds when a translation
        // is reworded.
        EXPECT_EQ(offer->pill()->Find("Text")->GetComponent<ui::Text>()->text,
                  i18n->GetString("bubble_watch_ad"));
    }
    Log::SetQuiet(false);
}

// The reload time's unit on the home screen's stats reads in the player's language.
TEST_F(LocalisedTexts, TheReloadTimesUnitReadsInThePlayersLanguage) {
    Log::SetQuiet(true);
    Resources::SetRoot(TF_SOURCE_ASSETS);
    SO_MergeDatas::SetInstance(nullptr);
    ASSERT_TRUE(content::BuildGameScene(*scene).ok());
    Frames(2);
    auto* readout = scene->FindObjectOfType<TankStatsReadout>();
    ASSERT_NE(readout, nullptr);
    auto* i18n = QVBehaviour::QVMANAGER->i18nManager.get();
    struct Case {
        const char* lang;
        const char* unit;
    };
    // The RU unit is the Cyrillic letter, which looks like the Latin one but has different bytes.
    for (Case c : {Case{"EN", " s"}, Case{"DE", " s"}, Case{"RU", " с"}, Case{"ZH", " 秒"}}) {
        SCOPED_TRACE(c.lang);
        while (i18n->GetLanguage() != c.lang) i18n->NextLanguages();
        Frames(1);
        const std::string shown = readout->values[TankStatsReadout::kReload]->text;
        // A text shorter than the unit would make the unsigned subtraction below wrap and substr
        // throw.
        ASSERT_GE(shown.size(), std::string(c.unit).size());
        // Sizes are in bytes, not characters: in UTF-8 " 秒" takes 4, so a 7-byte "2.5 秒" is cut at
        // 3, leaving just the unit.
        EXPECT_EQ(shown.substr(shown.size() - std::string(c.unit).size()), c.unit) << shown;
    }
    Log::SetQuiet(false);
}

}  // namespace
