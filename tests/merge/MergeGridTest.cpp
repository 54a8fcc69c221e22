// The grid of slots: free-slot order, adding, layout, the dirty signal and moves.
#include "MergeTestUtil.h"

namespace mergetest {
namespace {

using platform::Log;
using platform::LogLevel;
using platform::vec2;
using platform::vec3;
// Grids come from MakeGrid, or are assembled by hand on an inactive node where a test needs
// control over baking, and the outcome is read back through slots, the Contents text and the log.
// Items enter through Add, which returns the placed object or null. After that the item's gridSlot
// and the slot's own state must agree through moves, merges and destruction. The change signal and
// the removal of nodes wait for the frame loop, so tests that depend on them step the scene with
// Frames.
constexpr auto Cube = MergeFamily::CubeTest;

TEST_F(MergeTest, AddedPartsFillTheGridRowByRow) {
    MergeGrid* g = MakeGrid({3, 2});
    EXPECT_EQ(g->Add(Cube, 0)->gridSlot()->cellPos(), glm::ivec2(0, 0));
    EXPECT_EQ(g->Add(Cube, 1)->gridSlot()->cellPos(), glm::ivec2(1, 0));
    EXPECT_EQ(g->_GetEmptyGridSlot()->cellPos(), glm::ivec2(2, 0));
    // This takes the last cell of row 0, so the search goes on at x = 0 of row 1.
    g->Add(Cube, 2);
    EXPECT_EQ(g->_GetEmptyGridSlot()->cellPos(), glm::ivec2(0, 1));
    EXPECT_EQ(Contents(*g), "0,0:0 1,0:1 2,0:2");
    // A hole earlier in search order is found first.
    g->GetSlot(1, 0, true)->UnsetGridObject(true);
    EXPECT_EQ(g->_GetEmptyGridSlot()->cellPos(), glm::ivec2(1, 0));
}

TEST_F(MergeTest, FullGridAddsNothing) {
    MergeGrid* g = MakeGrid({2, 1});
    g->Add(Cube, 0);
    // Equal parts do not merge on Add: the second tier 0 part takes its own slot.
    g->Add(Cube, 0);
    EXPECT_FALSE(g->HasFreeSpace());
    EXPECT_EQ(g->Add(Cube, 3), nullptr);
    EXPECT_EQ(Log::CountRecent(LogLevel::Info, "No more space available"), 1);
    MergeGridObject* loose = SO_MergeDatas::CreateGridObject(Cube, 4);
    loose->node().SetPosition({5, 0, 5});
    // A refused object stays with its caller, with no slot, parent or position change.
    EXPECT_EQ(g->Add(loose), nullptr);
    EXPECT_EQ(loose->gridSlot(), nullptr);
    EXPECT_EQ(loose->node().parent(), nullptr) << "left where it was";
    EXPECT_EQ(loose->node().position(), vec3(5, 0, 5));
    EXPECT_EQ(Contents(*g), "0,0:0 1,0:0");
}

TEST_F(MergeTest, AddIntoMissingSlotsIsLogged) {
    MergeGrid* g = MakeGrid({2, 2});
    // The arguments after the tier are x, then y. In a 2 by 2 grid x ends at 1, so x = 2 is the
    // first column past the edge.
    EXPECT_EQ(g->Add(Cube, 0, 2, 0), nullptr);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error,
                               "MergeGrid : You tried to get a GridSlot but its null. 2;0"),
              1);
    MergeGridObject* item = SO_MergeDatas::CreateGridObject(Cube, 0);
    item->node().name = "Loose";
    EXPECT_EQ(g->Add(item, nullptr), nullptr);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error,
                               "MergeGrid : You gave a  --> slot null <--  to insert the object "
                               "Loose"),
              1);
    // A slot that does not exist is not empty either, so false alone does not prove that a cell is
    // occupied.
    EXPECT_FALSE(g->IsSlotEmpty(-1, 0));
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "outside of the Grid bounds. -1;0"), 1);
}

TEST_F(MergeTest, BoundsAndFloatLookup) {
    MergeGrid* g = MakeGrid({3, 2});
    EXPECT_EQ(g->GetSlot(-1, 0, true), nullptr);
    EXPECT_EQ(g->GetSlot(3, 0, true), nullptr);
    EXPECT_FALSE(g->IsInsideBounds(3, 0));
    EXPECT_TRUE(g->IsInsideBounds(2, 1));
    // 1.9 is cut to 1, not rounded to 2.
    EXPECT_EQ(g->GetSlot(vec2(1.9f, 0.2f))->cellPos(), glm::ivec2(1, 0));
    EXPECT_TRUE(g->IsInsideBounds(vec2(-0.5f, 0.f))) << "truncation toward zero";
}

TEST_F(MergeTest, LayoutSpacesCellsByCellSizeTimesScale) {
    Node* n = scene->CreateNode("Grid");
    // The node stays asleep until its sizes are set and its slots baked, the same order MakeGrid
    // uses.
    n->SetActive(false);
    MergeGrid* g = n->AddComponent<MergeGrid>();
    g->_gridSize = {3, 2};
    g->_cellSize = {2, 3};
    g->_cellScale = {0.5f, 0.5f, 0.5f};
    g->BakeGrid();
    g->UpdateCellsPosition();
    n->SetActive(true);
    Node& s = g->GetSlot(2, 1, true)->node();
    // x = 2 * 2 * 0.5 = 2 and z = 1 * 3 * 0.5 = 1.5: the grid's y runs along the world's z.
    EXPECT_EQ(s.localPosition(), vec3(2, 0, 1.5f));
    EXPECT_EQ(s.localScale(), vec3(0.5f));
    EXPECT_EQ(s.name, "Slot 2,1");
    // Unlike MakeGrid, this test assigns no _gridParent, which brings the one warning.
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "CreateGridParent"), 1);
}

TEST_F(MergeTest, OnlyRowZeroDecidesARebuild) {
    Node* n = scene->CreateNode("Grid");
    n->SetActive(false);
    MergeGrid* g = n->AddComponent<MergeGrid>();
    g->_gridSize = {3, 2};
    g->BakeGrid();
    // Row 1 made short after baking: still no rebuild, the lone slot stays.
    MergeGridSlot* kept = g->GetSlot(0, 1, true);
    // Row 0 still has its three cells, matching _gridSize, so waking does not bake again and x = 1
    // of row 1 stays null.
    g->list2DSlots()[1].listCells.resize(1);
    n->SetActive(true);
    EXPECT_EQ(g->GetSlot(0, 1, true), kept);
    EXPECT_EQ(g->GetSlot(1, 1, true), nullptr);
}

TEST_F(MergeTest, DirtySignalOncePerFrameWithChanges) {
    MergeGrid* g = MakeGrid({3, 1});
    int raised = 0;
    g->onIsDirty.Subscribe([&](MergeGrid*) { ++raised; });
    Frames(1);
    // Setting up the grid may raise the signal too, so the count restarts after one frame.
    raised = 0;
    g->Add(Cube, 0);
    g->Add(Cube, 1);
    EXPECT_EQ(raised, 0) << "raised after the frame, not inside the change";
    Frames(1);
    EXPECT_EQ(raised, 1);
    Frames(2);
    EXPECT_EQ(raised, 1) << "quiet frames raise nothing";
    g->GetSlot(0, 0, true)->UnsetGridObject(true);
    Frames(1);
    EXPECT_EQ(raised, 2);
}

TEST_F(MergeTest, PlacingInAnotherSlotEmptiesTheFirst) {
    MergeGrid* g = MakeGrid({2, 1});
    MergeGridObject* item = g->Add(Cube, 2);
    MergeGridSlot* a = g->GetSlot(0, 0, true);
    MergeGridSlot* b = g->GetSlot(1, 0, true);
    int unsetA = 0, setB = 0;
    a->onUnsetObject.Subscribe([&] { ++unsetA; });
    b->onSetObject.Subscribe([&] { ++setB; });
    // The item still sits in slot a. Setting it into b must release a by itself, or two slots
    // would claim one item.
    b->SetGridObject(item, true, true);
    EXPECT_EQ(unsetA, 1);
    EXPECT_EQ(setB, 1);
    EXPECT_TRUE(a->IsEmpty());
    EXPECT_EQ(item->gridSlot(), b);
    EXPECT_EQ(item->node().parent(), &b->node());
    EXPECT_EQ(item->node().localPosition(), vec3(0.f));
    // Unsetting an empty slot raises nothing.
    a->UnsetGridObject(true);
    EXPECT_EQ(unsetA, 1);
}

TEST_F(MergeTest, MergeOnTheGridLeavesOneItemOfTheNextTier) {
    MergeGrid* g = MakeGrid({3, 1});
    auto* giver = dynamic_cast<MergeGridObjectMergeable*>(g->Add(Cube, 2));
    auto* receiver = dynamic_cast<MergeGridObjectMergeable*>(g->Add(Cube, 2));
    ASSERT_TRUE(giver && receiver);
    int gives = 0, receives = 0;
    giver->onMergeGive.Subscribe([&](auto*, auto*) { ++gives; });
    // The result is created inside MergeWith, so it can only be reached through the grid's add
    // signal. Counting one receive shows that it is added to the grid before its onMergeReceive is
    // raised.
    g->onAddObject.Subscribe([&](MergeGrid*, MergeGridObject* o) {
        if (auto* m = dynamic_cast<MergeGridObjectMergeable*>(o))
            m->onMergeReceive.Subscribe([&](auto*, auto*) { ++receives; });
    });
    ASSERT_EQ(giver->CanMergeWith(receiver), ResultCanMergeWith::Yes);
    giver->MergeWith(receiver);
    EXPECT_EQ(gives, 1);
    EXPECT_EQ(receives, 1);
    EXPECT_TRUE(g->hasObjectsChanged());
    EXPECT_EQ(Contents(*g), "1,0:3");
    // A Ref turns false once its object is destroyed, while the raw pointers would dangle after
    // these frames.
    platform::Ref<MergeGridObjectMergeable> oldGiver = giver, oldReceiver = receiver;
    Frames(6);  // 0.1 s: past both removal delays
    EXPECT_FALSE(oldGiver);
    EXPECT_FALSE(oldReceiver);
    EXPECT_EQ(Contents(*g), "1,0:3") << "the stale receiver did not empty the slot";
    EXPECT_EQ(scene->FindObjectsOfType<MergeGridObject>().size(), 1u);
}

TEST_F(MergeTest, DestroyedOccupantCountsAsAbsentAndUnlinks) {
    MergeGrid* g = MakeGrid({2, 1});
    MergeGridObject* item = g->Add(Cube, 0);
    // Destroying the node bypasses UnsetGridObject, yet the cell must become free again.
    scene->Destroy(&item->node());
    Frames(1);
    EXPECT_TRUE(g->GetSlot(0, 0, true)->IsEmpty());
    EXPECT_EQ(g->_GetEmptyGridSlot()->cellPos(), glm::ivec2(0, 0));
}

}  // namespace
}  // namespace mergetest
