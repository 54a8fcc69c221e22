// Words a player reads come from the language tables: the fire button reads in the
// player's language, not "FIRE" in all six; a bubble says what it offers.
#include "TestEnv.h"
#include "content/GameScene.h"
#include "flow/Game.h"
#include "flow/MenuGame.h"
#include "merge/BubbleOfferLabel.h"
#include "merge/SO_MergeDatas.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Text.h"
#include "services/QVServices.h"

using namespace platform;
using namespace Quavel;

namespace {

class LocalisedTexts : public tftest::SceneTest {};

TEST_F(LocalisedTexts, TheFireButtonReadsInThePlayersLanguage) {
    Log::SetQuiet(true);
    Resources::SetRoot(TF_SOURCE_ASSETS);
    SO_MergeDatas::SetInstance(nullptr);
    ASSERT_TRUE(content::BuildGameScene(*scene).ok());
    Frames(2);
    auto* i18n = QVBehaviour::QVMANAGER->i18nManager.get();
    ASSERT_NE(i18n, nullptr);
    QVBehaviour::GAME->set_state(Game::States::Playing);
    Frames(2);
    Node* label = scene->Find("bShoot")->Find("Label");
    ASSERT_NE(label, nullptr);
    for (const std::string lang : {"EN", "DE", "ES", "FR", "RU", "ZH"}) {
        SCOPED_TRACE(lang);
        while (i18n->GetLanguage() != lang) i18n->NextLanguages();
        Frames(1);
        EXPECT_EQ(label->GetComponent<ui::Text>()->text, i18n->GetString("battle_fire"));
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
        EXPECT_EQ(offer->pill()->Find("Text")->GetComponent<ui::Text>()->text,
                  i18n->GetString("bubble_watch_ad"));
    }
    Log::SetQuiet(false);
}

}  // namespace
