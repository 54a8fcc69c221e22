// Words on the battle screen come from the language tables: the fire button reads in
// the player's language, not "FIRE" in all six.
#include "TestEnv.h"
#include "content/GameScene.h"
#include "flow/Game.h"
#include "flow/MenuGame.h"
#include "merge/SO_MergeDatas.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Text.h"
#include "services/QVManager.h"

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

}  // namespace
