// The whole game scene for the loop's tests: built as the game builds it, stepped at
// 1/60 s, with helpers to read the grid, the chest and the level.
#pragma once

#include "TestEnv.h"
#include "battle/RankingManager.h"
#include "content/GameScene.h"
#include "flow/ChestManager.h"
#include "flow/Game.h"
#include "flow/MenuGame.h"
#include "foundation/DataManager.h"
#include "merge/BaseBubble.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridObject.h"
#include "merge/MergeGridSlot.h"
#include "merge/SO_MergeDatas.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <vector>

namespace tftest {

class FlowTest : public SceneTest {
protected:
    using States = Quavel::Game::States;

    void SetUp() override {
        SceneTest::SetUp();
        platform::Log::SetQuiet(true);
        platform::Resources::SetRoot(TF_SOURCE_ASSETS);
        Quavel::SO_MergeDatas::SetInstance(nullptr);
    }
    void TearDown() override {
        SceneTest::TearDown();
        platform::Log::SetQuiet(false);
    }
    // Builds the game's scene (its first frame has not run yet).
    void Build() {
        ASSERT_TRUE(content::BuildGameScene(*scene).ok());
        ASSERT_NE(game(), nullptr);
    }
    // Builds a fresh scene on the same save, as the next program start would.
    void Restart() {
        scene->Quit();
        scene.reset();
        scene = std::make_unique<platform::Scene>();
        Build();
    }
    void Seconds(float s) { Frames(int(s * 60.f + 0.5f)); }

    Quavel::Game* game() const { return Quavel::QVBehaviour::GAME.get(); }
    Quavel::ChestManager* chest() const { return game()->chestManager.get(); }
    Quavel::MergeGrid* grid() const { return game()->grid->_grid.get(); }
    Quavel::RankingManager* ranking() const {
        return game()->menuGame->node().GetComponentInChildren<Quavel::RankingManager>(true);
    }
    int Level() const { return Quavel::QVBehaviour::DATAMANAGER->GetLevel(); }
    static bool IsBubble(const Quavel::MergeGridObject* o) {
        return dynamic_cast<const Quavel::BaseBubble*>(o) != nullptr;
    }
    // Tiers of the parts on the grid (bubbles apart), sorted.
    std::vector<int> GridTiers() const {
        std::vector<int> out;
        auto& m = grid()->list2DSlots();
        for (int y = 0; y < m.Count(); ++y)
            for (int x = 0; x < m[y].Count(); ++x)
                if (auto* s = m(y, x).get(); s && s->gridObject() && !IsBubble(s->gridObject()))
                    out.push_back(s->gridObject()->tier());
        std::sort(out.begin(), out.end());
        return out;
    }
    int GridBubbles() const {
        int n = 0;
        auto& m = grid()->list2DSlots();
        for (int y = 0; y < m.Count(); ++y)
            for (int x = 0; x < m[y].Count(); ++x)
                if (auto* s = m(y, x).get(); s && IsBubble(s->gridObject())) ++n;
        return n;
    }
    int QueuedBubbles() const {
        int n = 0;
        for (auto& r : chest()->objectToPopList) n += r && !r->gridSlot() && IsBubble(r.get());
        return n;
    }
    // Tiers of the parts waiting in the chest (bubbles apart), in queue order.
    std::vector<int> QueuedTiers() const {
        std::vector<int> out;
        for (auto& r : chest()->StoredQueue()) out.push_back(r.tier);
        return out;
    }
    // From the first frame to a battle: Home, the play lock over, Playing.
    void StartBattle() {
        Seconds(2.f);
        game()->set_state(States::Playing);
        Frames(2);
    }
};

}  // namespace tftest
