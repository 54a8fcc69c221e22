// The grid host: loading, saving after every changed frame and on quit, the
// developer keys and the per-frame pointer dispatch.
#include "MergeTestUtil.h"

namespace mergetest {
namespace {

constexpr auto Cube = MergeFamily::CubeTest;

TEST_F(MergeTest, HostSavesInTheFrameOfEachChange) {
    MergeGrid* g = MakeGrid({3, 2}, /*withHost=*/true);
    GridManagerExample* host = GridManagerExample::Instance.get();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->_grid.get(), g);
    EXPECT_EQ(Stored(), "<missing>");
    host->AddItem(3);
    Frames(1);
    EXPECT_NE(Stored().find(R"({"tier":3,"famillyType":1})"), std::string::npos);
    // A change made directly in the store is overwritten only by the next change.
    platform::Prefs::Current().SetString("MergeGrid01", "marker");
    Frames(2);
    EXPECT_EQ(Stored(), "marker");
    g->GetSlot(0, 0, true)->UnsetGridObject(true);
    Frames(1);
    EXPECT_NE(Stored(), "marker");
}

TEST_F(MergeTest, AddItemGoesToTheFirstEmptySlot) {
    MergeGrid* g = MakeGrid({3, 2}, true);
    g->Add(Cube, 0, 0, 0);
    g->Add(Cube, 0, 1, 0);
    GridManagerExample::Instance->AddItem(3);
    EXPECT_EQ(Contents(*g), "0,0:0 1,0:0 2,0:3");
}

TEST_F(MergeTest, DevKeysAddTierZeroThenTierFive) {
    MergeGrid* g = MakeGrid({2, 1}, true);
    GridManagerExample::Instance->DevKeys(true, true);
    EXPECT_EQ(Contents(*g), "0,0:0 1,0:5");
    // Full: nothing is placed and nothing is left lying around.
    GridManagerExample::Instance->DevKeys(true, false);
    Frames(1);
    EXPECT_EQ(scene->FindObjectsOfType<MergeGridObject>().size(), 2u);
}

TEST_F(MergeTest, QuitSavesTheGrid) {
    MergeGrid* g = MakeGrid({2, 1}, true);
    g->Add(Cube, 7, 1, 0);
    platform::Prefs::Current().SetString("MergeGrid01", "stale");
    scene->Quit();
    EXPECT_NE(Stored().find(R"({"tier":7,"famillyType":1})"), std::string::npos);
}

TEST_F(MergeTest, HostRunsOnePointerOperationPerFrame) {
    MakeGrid({2, 1}, true, /*withCursor=*/true);
    GridManagerExample* host = GridManagerExample::Instance.get();
    ASSERT_TRUE(host->_cursor);
    int clicks = 0, releases = 0;
    host->_cursor->onClick.Subscribe([&](MergeGridObject*) { ++clicks; });
    host->_cursor->onRelease.Subscribe([&](MergeGridObject*) { ++releases; });
    host->DispatchPointer(true, false, true);  // down and up inside one frame
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(releases, 0);
    host->DispatchPointer(false, false, true);
    EXPECT_EQ(releases, 1);
}

}  // namespace
}  // namespace mergetest
