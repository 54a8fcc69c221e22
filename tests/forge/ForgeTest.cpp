// The forge: equipping, refusing, unequipping, springing back, merging onto an
// equipped part, the forge save and its restore, and the quit rules.
#include "TestEnv.h"
#include "battle/Player.h"
#include "content/Forge.h"
#include "forge/ForgeMenu.h"
#include "forge/ForgeSlot.h"
#include "forge/Tank.h"
#include "foundation/DataManager.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "merge/MergeGridObjectMergeable.h"
#include "merge/MergeGridSlot.h"
#include "platform/tween/Tween.h"

using namespace platform;
using namespace Quavel;

namespace {

class ForgeTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene->CreateNode("Managers")->AddComponent<DataManager>();
        scene->CreateNode("Player")->AddComponent<Player>();
        Template gridTemplate{"Grid", [](Node& n) {
                                  auto* g = n.AddComponent<MergeGrid>();
                                  g->_gridSize = {3, 2};
                                  g->_prefabGridSlot = Template{
                                      "Slot", [](Node& s) { s.AddComponent<MergeGridSlot>(); }};
                                  n.AddComponent<GridManagerExample>();
                              }};
        grid = scene->Instantiate(gridTemplate)->GetComponent<MergeGrid>();
        trash = scene->CreateNode("TrashBin");
        MakeForge();
    }

    virtual void MakeForge() {
        forge = content::BuildForge(*scene, {grid, nullptr, trash, Host()});
    }
    GridManagerExample* Host() const { return grid->GetComponent<GridManagerExample>(); }

    void EnterHome() {
        forge->CreateNewPrefab();
        forge->RetrieveInfo();
    }

    ForgeSlot& Slot(SlotType t) { return *forge->slots[size_t(t)]; }
    Node* PartNode(SlotType t) {
        Tank* tank = forge->currentTank.get();
        switch (t) {
            case SlotType::canon:
                return tank->canon.get();
            case SlotType::head:
                return tank->head.get();
            case SlotType::body:
                return tank->bottom.get();
            case SlotType::wheels:
                return tank->wheels.get();
        }
        return nullptr;
    }
    // Index of the one active model of a part node, -1 when none or several are.
    int Shown(SlotType t) {
        Node* part = PartNode(t);
        int shown = -1;
        for (int i = 0; i < part->childCount(); ++i) {
            if (!part->GetChild(i)->activeSelf()) continue;
            if (shown >= 0) return -1;
            shown = i;
        }
        return shown;
    }
    MergeGridObject* AddToGrid(int tier, int x, int y) {
        return grid->Add(MergeFamily::CubeTest, tier, x, y);
    }
    int Saved(int i) { return Prefs::Current().GetInt(ForgeMenu::SaveKey(i), -99); }

    MergeGrid* grid = nullptr;
    Node* trash = nullptr;
    ForgeMenu* forge = nullptr;
};

TEST_F(ForgeTest, FreshInstallShowsFourEmptySlotsAndStarterParts) {
    EnterHome();
    ASSERT_TRUE(forge->currentTank);
    EXPECT_EQ(forge->currentTank->node().parent(), forge->tBaseTank.get());
    for (SlotType t : {SlotType::canon, SlotType::head, SlotType::body, SlotType::wheels}) {
        EXPECT_TRUE(Slot(t).IsEmpty());
        EXPECT_EQ(Shown(t), 0) << SlotTypeName(t);
        EXPECT_EQ(Slot(t).slotBackground->color(), Slot(t).colors[3]);
        EXPECT_EQ(Slot(t).slotBorder->color(), Slot(t).colors[2]);
    }
    EXPECT_EQ(forge->slots[0]->node().name, "ForgeSlot canon");
    EXPECT_EQ(forge->slots[2]->node().name, "ForgeSlot body");
}

TEST_F(ForgeTest, EquipFromGridThenUnequip) {
    EnterHome();
    MergeGridObject* item = AddToGrid(2, 0, 0);
    ASSERT_NE(item, nullptr);
    ForgeSlot& slot = Slot(SlotType::head);
    slot.EquipMaterial(item);

    EXPECT_EQ(slot.currentHeldObject.get(), item);
    EXPECT_EQ(item->forgeSlot.get(), &slot);
    EXPECT_EQ(item->gridSlot(), nullptr);
    EXPECT_TRUE(grid->IsSlotEmpty(0, 0));
    EXPECT_EQ(item->node().localScale(), vec3(1.5f));
    EXPECT_NEAR(glm::distance(item->node().position(), slot.parentObject->position()), 0, 1e-5);
    EXPECT_EQ(Shown(SlotType::head), 3);
    EXPECT_EQ(slot.slotBackground->color(), slot.colors[1]);
    EXPECT_EQ(slot.slotBorder->color(), slot.colors[0]);
    EXPECT_FLOAT_EQ(slot.slotImage->color().a, 0.25f);
    Frames(40);  // the gauge fills over 0.5 s
    EXPECT_FLOAT_EQ(slot.fillUI->fillAmount(), 1);

    slot.UnequipMaterial();
    EXPECT_TRUE(slot.IsEmpty());
    EXPECT_EQ(item->node().localScale(), vec3(1));
    EXPECT_EQ(item->forgeSlot.get(), &slot) << "the link is the caller's to clear";
    EXPECT_EQ(Shown(SlotType::head), 0);
    EXPECT_EQ(slot.slotImage->color(), vec4(1));
    EXPECT_EQ(slot.slotBackground->color(), slot.colors[3]);
    Frames(40);
    EXPECT_FLOAT_EQ(slot.fillUI->fillAmount(), 0);
}

TEST_F(ForgeTest, FilledSlotRefusesAndStillEndsTheHover) {
    EnterHome();
    MergeGridObject* first = AddToGrid(1, 0, 0);
    MergeGridObject* second = AddToGrid(4, 1, 0);
    ForgeSlot& slot = Slot(SlotType::canon);
    slot.EquipMaterial(first);
    slot.FeedBackSlot();
    ASSERT_TRUE(slot.feedback);

    slot.EquipMaterial(second);
    EXPECT_EQ(slot.currentHeldObject.get(), first);
    EXPECT_EQ(second->gridSlot(), grid->GetSlot(1, 0, true));
    EXPECT_FALSE(second->forgeSlot);
    EXPECT_EQ(Shown(SlotType::canon), 2);
    EXPECT_FALSE(slot.feedback);
    Frames(30);
    EXPECT_NEAR(slot.node().localScale().x, ForgeSlot::kRestScale, 1e-4);
}

TEST_F(ForgeTest, HoverFeedbackStartsOneTweenPerChange) {
    EnterHome();
    ForgeSlot& slot = Slot(SlotType::wheels);
    struct Step {
        void (ForgeSlot::*call)();
        int tweensAfter;
        float scaleAfterSettling;
    };
    const Step steps[] = {
        {&ForgeSlot::FeedBackSlot, 1, ForgeSlot::kHoverScale},
        {&ForgeSlot::FeedBackSlot, 0, ForgeSlot::kHoverScale},  // second call: nothing new
        {&ForgeSlot::StopFeedBackSlot, 1, ForgeSlot::kRestScale},
        {&ForgeSlot::StopFeedBackSlot, 0, ForgeSlot::kRestScale},
    };
    for (const Step& s : steps) {
        (slot.*s.call)();
        EXPECT_EQ(Tweens::Count(&slot.node()), s.tweensAfter);
        Frames(20);
        EXPECT_NEAR(slot.node().localScale().x, s.scaleAfterSettling, 1e-4);
    }
}

TEST_F(ForgeTest, TrashBinGrowsWhileAnItemPointsAtIt) {
    struct Step {
        bool pointing;  // FeedBackTrash when true, KillFeedBackTrash when false
        int tweensAfter;
        float scaleAfterSettling;
    };
    const Step steps[] = {
        {true, 1, ForgeMenu::kBinHoverScale},
        {true, 0, ForgeMenu::kBinHoverScale},
        {false, 1, 1.f},
        {false, 0, 1.f},
    };
    for (const Step& s : steps) {
        if (s.pointing)
            forge->FeedBackTrash();
        else
            forge->KillFeedBackTrash();
        EXPECT_EQ(Tweens::Count(trash), s.tweensAfter);
        Frames(20);
        EXPECT_NEAR(trash->localScale().x, s.scaleAfterSettling, 1e-4);
    }
}

TEST_F(ForgeTest, ItemDraggedOutOfASlotSpringsBackUnlessAMergeIsPending) {
    EnterHome();
    MergeGridObject* item = AddToGrid(3, 2, 1);
    ForgeSlot& slot = Slot(SlotType::body);
    slot.EquipMaterial(item);

    // The cursor's grab from a slot: the slot empties, the item keeps its link.
    slot.UnequipMaterial();
    item->OnRelease();
    EXPECT_EQ(slot.currentHeldObject.get(), item);
    EXPECT_EQ(Shown(SlotType::body), 4);

    slot.UnequipMaterial();
    item->willMerge = true;
    item->OnRelease();
    EXPECT_TRUE(slot.IsEmpty());
    EXPECT_EQ(Shown(SlotType::body), 0);
}

TEST_F(ForgeTest, MergingOntoAnEquippedPartUpgradesItWithoutMergeEvents) {
    EnterHome();
    auto* receiver = dynamic_cast<MergeGridObjectMergeable*>(AddToGrid(2, 0, 0));
    auto* giver = dynamic_cast<MergeGridObjectMergeable*>(AddToGrid(2, 1, 1));
    ASSERT_TRUE(receiver && giver);
    ForgeSlot& slot = Slot(SlotType::canon);
    slot.EquipMaterial(receiver);
    int events = 0;
    giver->onMergeGive.Subscribe([&](auto*, auto*) { ++events; });
    receiver->onMergeReceive.Subscribe([&](auto*, auto*) { ++events; });

    giver->MergeWith(receiver);
    Frames(1);
    MergeGridObject* result = slot.currentHeldObject.get();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->tier(), 3);
    EXPECT_EQ(result->forgeSlot.get(), &slot);
    EXPECT_TRUE(grid->IsSlotEmpty(1, 1));
    EXPECT_EQ(grid->CountItems(), 0);
    EXPECT_EQ(Shown(SlotType::canon), 4);
    EXPECT_EQ(events, 0);
}

TEST_F(ForgeTest, SavedValuesRestoreAsEmptyOrTheirTier) {
    struct Case {
        SlotType slot;
        int stored;  // -2: no key at all
        int shown;
    };
    const Case cases[] = {{SlotType::canon, -1, 0},
                          {SlotType::head, 0, 1},
                          {SlotType::body, 3, 4},
                          {SlotType::wheels, -2, 0}};
    for (const Case& c : cases) {
        if (c.stored != -2) Prefs::Current().SetInt(ForgeMenu::SaveKey(int(c.slot)), c.stored);
    }
    EnterHome();
    for (const Case& c : cases) {
        SCOPED_TRACE(SlotTypeName(c.slot));
        EXPECT_EQ(Shown(c.slot), c.shown);
        MergeGridObject* held = Slot(c.slot).currentHeldObject.get();
        if (c.stored < 0) {
            EXPECT_EQ(held, nullptr);
        } else {
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(held->tier(), c.stored);
            EXPECT_EQ(held->gridSlot(), nullptr);
        }
    }
    EXPECT_EQ(grid->CountItems(), 0) << "restored parts never land on the grid";
}

TEST_F(ForgeTest, UnknownStoredTierLeavesOnlyThatSlotEmpty) {
    Prefs::Current().SetInt(ForgeMenu::SaveKey(0), 42);
    Prefs::Current().SetInt(ForgeMenu::SaveKey(1), 2);
    EnterHome();
    EXPECT_TRUE(Slot(SlotType::canon).IsEmpty());
    EXPECT_EQ(Shown(SlotType::canon), 0);
    ASSERT_FALSE(Slot(SlotType::head).IsEmpty());
    EXPECT_EQ(Shown(SlotType::head), 3);
}

// Battle start as the game runs it: the tank is assembled under the player, then the
// forge saves and stores its items away; at the end of that frame the slots empty.
TEST_F(ForgeTest, BattleStartSavesTiersAndReturningHomeRestoresThem) {
    EnterHome();
    Slot(SlotType::canon).EquipMaterial(AddToGrid(0, 0, 0));
    Slot(SlotType::body).EquipMaterial(AddToGrid(5, 1, 0));
    Tank* tank = forge->currentTank.get();
    QVBehaviour::PLAYER->TakeTank(*tank);
    forge->SaveForgeInfo();
    EXPECT_EQ(Saved(0), 0);
    EXPECT_EQ(Saved(1), -1);
    EXPECT_EQ(Saved(2), 5);
    EXPECT_EQ(Saved(3), -1);
    Frames(1);
    for (auto& s : forge->slots) EXPECT_TRUE(s->IsEmpty());
    // The stored items are gone; the assembled tank's parts were pruned to one model.
    EXPECT_EQ(tank->canon->childCount(), 1);

    scene->Destroy(&tank->node());
    EnterHome();
    ASSERT_FALSE(Slot(SlotType::canon).IsEmpty());
    EXPECT_EQ(Slot(SlotType::canon).currentHeldObject->tier(), 0);
    EXPECT_EQ(Slot(SlotType::body).currentHeldObject->tier(), 5);
    EXPECT_TRUE(Slot(SlotType::head).IsEmpty());
    EXPECT_EQ(Shown(SlotType::body), 6);
}

TEST_F(ForgeTest, QuitDuringABattleKeepsTheRecordSavedAtBattleStart) {
    EnterHome();
    Slot(SlotType::head).EquipMaterial(AddToGrid(3, 0, 0));
    QVBehaviour::PLAYER->TakeTank(*forge->currentTank);
    forge->SaveForgeInfo();
    Frames(3);
    ASSERT_TRUE(Slot(SlotType::head).IsEmpty());
    EXPECT_TRUE(forge->IsStoredAway());

    scene->Quit();  // the grid host saves the forge, then the grid
    EXPECT_EQ(Saved(1), 3);
    EXPECT_EQ(Saved(0), -1);
}

TEST_F(ForgeTest, QuitOnTheHomeScreenWritesWhatTheSlotsHold) {
    EnterHome();
    Slot(SlotType::wheels).EquipMaterial(AddToGrid(7, 0, 0));
    scene->Quit();
    EXPECT_EQ(Saved(3), 7);
    EXPECT_EQ(Saved(0), -1);
}

TEST_F(ForgeTest, QuitWhileAPartIsDraggedOutOfItsSlotKeepsThePart) {
    EnterHome();
    auto* cursor = scene->CreateNode("Cursor")->AddComponent<MergeGridCursor>();
    forge->mergeGridCursor = cursor;
    MergeGridObject* item = AddToGrid(4, 0, 0);
    Slot(SlotType::head).EquipMaterial(item);
    // The cursor's grab from a slot: it holds the item, the slot is empty.
    cursor->_currentHoldedObject = item;
    Slot(SlotType::head).UnequipMaterial();
    scene->Quit();
    EXPECT_EQ(Saved(1), 4);
}

// A phone kills a paused or backgrounded game without a quit: what the slots hold is
// in the store at the end of every frame that changed it, and at once on pause, with
// the items left where they are.
TEST_F(ForgeTest, EveryChangeOfTheSlotsIsStoredInItsOwnFrameAndOnPause) {
    EnterHome();
    Frames(1);
    MergeGridObject* item = AddToGrid(2, 0, 0);
    Slot(SlotType::head).EquipMaterial(item);
    scene->Pause(true);  // no frame in between
    EXPECT_EQ(Saved(1), 2);
    EXPECT_EQ(Slot(SlotType::head).currentHeldObject.get(), item) << "pause keeps the items";
    scene->Pause(false);

    // Merging a grid part onto the equipped one: the upgrade is stored in that frame.
    auto* giver = dynamic_cast<MergeGridObjectMergeable*>(AddToGrid(2, 1, 0));
    ASSERT_NE(giver, nullptr);
    giver->MergeWith(dynamic_cast<MergeGridObjectMergeable*>(item));
    Frames(1);
    EXPECT_EQ(Saved(1), 3);

    // Taken back to the grid: the slot reads empty again in the same frame.
    MergeGridObject* upgraded = Slot(SlotType::head).currentHeldObject.get();
    ASSERT_NE(upgraded, nullptr);
    Slot(SlotType::head).UnequipMaterial();
    grid->GetSlot(2, 1, true)->SetGridObject(upgraded, true, true);
    upgraded->forgeSlot.reset();
    Frames(1);
    EXPECT_EQ(Saved(1), -1);
}

// A part dragged out of its slot and merged onto a grid part is used up: it must not
// spring back into the slot while its fly-in plays (it would be merged and equipped).
TEST_F(ForgeTest, APartMergedFromASlotIntoTheGridDoesNotGoBackIntoTheSlot) {
    EnterHome();
    auto* cursor = scene->CreateNode("Cursor")->AddComponent<MergeGridCursor>();
    forge->mergeGridCursor = cursor;
    auto* giver = dynamic_cast<MergeGridObjectMergeable*>(AddToGrid(1, 0, 0));
    auto* receiver = dynamic_cast<MergeGridObjectMergeable*>(AddToGrid(1, 1, 0));
    ASSERT_TRUE(giver && receiver);
    ForgeSlot& slot = Slot(SlotType::wheels);
    slot.EquipMaterial(giver);
    Frames(1);
    ASSERT_EQ(Saved(3), 1);
    cursor->_currentHoldedObject = giver;  // grabbed from the slot
    slot.UnequipMaterial();
    Frames(1);
    EXPECT_EQ(Saved(3), 1) << "a part in the hand still counts as in its slot";

    giver->MergeWith(receiver);
    cursor->_currentHoldedObject.reset();  // released
    giver->OnRelease();
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        EXPECT_TRUE(slot.IsEmpty()) << "frame " << i;
        EXPECT_EQ(Saved(3), -1) << "frame " << i;
    }
    EXPECT_EQ(grid->GetSlot(1, 0, true)->gridObject()->tier(), 2);
}

// Records whether the grid had been saved when the forge saved.
// What it saw lives with the test, since quitting deletes the probe itself.
struct ForgeSaveLog {
    bool gridSavedFirst = false;
    int saves = 0;
};
class ProbeForgeMenu : public ForgeMenu {
public:
    ForgeSaveLog* log = nullptr;
    void SaveForgeInfo() override {
        ++log->saves;
        log->gridSavedFirst = Prefs::Current().HasKey("MergeGrid01");
        ForgeMenu::SaveForgeInfo();
    }
};

class ForgeQuitOrderTest : public ForgeTest {
protected:
    void MakeForge() override {
        // The game's forge, but with the probe as its menu component, linked to the
        // grid in the built one's place.
        ForgeMenu* built = content::BuildForge(*scene, {grid, nullptr, trash, Host()});
        probe = scene->CreateNode("ProbeForge")->AddComponent<ProbeForgeMenu>();
        probe->log = &saveLog;
        probe->prefabTankConstruction = built->prefabTankConstruction;
        probe->tBaseTank = built->tBaseTank;
        probe->slots = built->slots;
        probe->mergeGrid = grid;
        scene->Destroy(built);
        content::LinkForgeToGrid(*probe, nullptr, Host());
        forge = probe;
    }
    ProbeForgeMenu* probe = nullptr;
    ForgeSaveLog saveLog;
};

TEST_F(ForgeQuitOrderTest, QuitWritesTheForgeBeforeTheGrid) {
    Frames(1);
    ASSERT_EQ(Host()->onStoreForgeObjects.Count(), 1u) << "the probe alone stores the forge";
    EnterHome();
    Slot(SlotType::canon).EquipMaterial(AddToGrid(0, 0, 0));
    AddToGrid(1, 1, 0);
    Prefs::Current().DeleteKey("MergeGrid01");
    scene->Quit();
    EXPECT_EQ(saveLog.saves, 1);
    EXPECT_FALSE(saveLog.gridSavedFirst);
    EXPECT_EQ(Saved(0), 0);
    EXPECT_TRUE(Prefs::Current().HasKey("MergeGrid01"));
}

}  // namespace
