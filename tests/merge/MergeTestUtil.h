// Shared set-up for the merge grid's tests: a scene with the game's DataManager, a
// catalogue built in code, and grids built the way the home board builds them.
#pragma once

#include "TestEnv.h"
#include "foundation/DataManager.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "merge/MergeGridObjectMergeable.h"
#include "merge/MergeGridSlot.h"
#include "merge/SO_MergeDatas.h"

namespace mergetest {

using namespace Quavel;
using platform::Node;
using platform::Template;

// A tier model that builds an empty node (no renderer in these tests).
inline Template TierModel(int tier) {
    return Template{"Tier" + std::to_string(tier), [](Node&) {}};
}

inline std::shared_ptr<SO_MergeFamily> MakeFamily(MergeFamily type, int tiers) {
    auto f = std::make_shared<SO_MergeFamily>();
    f->mergeFamilyType = type;
    f->_prefabBaseObject = SO_MergeDatas::FindItemTemplate("ItemMergeable");
    for (int t = 0; t < tiers; ++t) f->listPrefabTier.push_back(TierModel(t));
    return f;
}

// One CubeTest family of `tiers` tiers, as the game ships.
inline std::shared_ptr<SO_MergeDatas> GameLikeCatalogue(int tiers = 10) {
    auto c = std::make_shared<SO_MergeDatas>();
    c->prefabBaseGridObject = SO_MergeDatas::FindItemTemplate("Item");
    c->listMergeFamillies.push_back(MakeFamily(MergeFamily::CubeTest, tiers));
    return c;
}

class MergeTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        tftest::SceneTest::SetUp();
        platform::Log::SetQuiet(true);
        Node* managers = scene->CreateNode("Managers");
        data = managers->AddComponent<DataManager>();
        SO_MergeDatas::SetInstance(GameLikeCatalogue());
    }
    void TearDown() override {
        tftest::SceneTest::TearDown();
        SO_MergeDatas::SetInstance(nullptr);
        platform::Log::SetQuiet(false);
    }

    // A grid node carrying a MergeGrid (and, when asked, a cursor and the host), baked
    // and laid out before it wakes, as the home board does.
    MergeGrid* MakeGrid(glm::ivec2 size, bool withHost = false, bool withCursor = false) {
        Node* n = scene->CreateNode("Grid");
        n->SetActive(false);
        MergeGrid* g = n->AddComponent<MergeGrid>();
        g->_gridSize = size;
        g->_gridParent = scene->CreateNode("gridParent", n);
        g->BakeGrid();
        g->UpdateCellsPosition();
        if (withCursor) n->AddComponent<MergeGridCursor>();
        if (withHost) n->AddComponent<GridManagerExample>();
        n->SetActive(true);
        return g;
    }

    // "x,y:tier" for every occupied slot, row by row.
    static std::string Contents(const MergeGrid& g) {
        std::string out;
        auto& m = const_cast<MergeGrid&>(g).list2DSlots();
        for (int y = 0; y < m.Count(); ++y) {
            for (int x = 0; x < m[y].Count(); ++x) {
                MergeGridSlot* s = m(y, x).get();
                if (!s || s->IsEmpty()) continue;
                if (!out.empty()) out += " ";
                out += std::to_string(x) + "," + std::to_string(y) + ":" +
                       std::to_string(s->gridObject()->tier());
            }
        }
        return out;
    }

    std::string Stored(const std::string& key = "MergeGrid01") {
        return platform::Prefs::Current().GetString(key, "<missing>");
    }

    DataManager* data = nullptr;
};

}  // namespace mergetest
