// Drag and drop in the real home scene, driven by scripted pointer input as a player's
// finger would: the game's own board, forge, trash bin and camera.
#include "TestEnv.h"
#include "content/GameScene.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "merge/MergeGridObject.h"
#include "merge/MergeGridSlot.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"

#include <string>

using namespace platform;
using namespace Quavel;

namespace {

class HomeDragTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Log::SetQuiet(true);
        auto* render = &scene->GetOrAddSystem<RenderSystem>();
        if (!render->Open({RenderBackendKind::Offscreen, 540, 1170}).ok() ||
            render->backend() != RenderBackendKind::Offscreen)
            GTEST_SKIP() << "no offscreen renderer on this machine";
        Resources::SetRoot(TF_SOURCE_ASSETS);
        ASSERT_TRUE(content::BuildGameScene(*scene).ok());
        Frames(30);
        grid = GridManagerExample::Instance ? GridManagerExample::Instance->_grid.get() : nullptr;
        ASSERT_NE(grid, nullptr);
    }
    void TearDown() override {
        SceneTest::TearDown();
        Log::SetQuiet(false);
    }
    // Plays a script to its end (at most `maxFrames`); false when it failed.
    bool Play(const std::string& source, int maxFrames = 600) {
        std::string error;
        auto s = ScriptedInput::Parse(source, "test", &error);
        EXPECT_TRUE(s) << error;
        if (!s) return false;
        ScriptedInput* raw = s.get();
        scene->GetOrAddSystem<InputSystem>().SetSource(std::move(s));
        for (int i = 0; i < maxFrames && !raw->finished() && !raw->failed(); ++i) {
            Frames(1);
        }
        EXPECT_FALSE(raw->failed()) << raw->error();
        Application::ResetQuit();
        return !raw->failed();
    }
    // Row 0 as "tier tier - tier" (- for an empty cell).
    std::string Contents() {
        std::string out;
        for (int x = 0; x < grid->gridSize().x; ++x) {
            MergeGridSlot* s = grid->GetSlot(x, 0, true);
            if (!out.empty()) out += " ";
            out += s && !s->IsEmpty() ? std::to_string(s->gridObject()->tier()) : "-";
        }
        return out;
    }
    MergeGrid* grid = nullptr;
};

// Row 0 holds four tier-0 parts; the second is merged into the third, and the press of
// the fling comes the frame after that release. The fling's path to the bin (on the
// right, level with row 0) crosses the merged part and the last one: both stay.
TEST_F(HomeDragTest, AFastFlingToTheTrashRightAfterAMergeTrashesOnlyTheDraggedPart) {
    for (const char* glide : {"0.1", "0.05", "0"}) {
        SCOPED_TRACE(glide);
        grid->Load("none");  // an empty board
        for (int i = 0; i < 4; ++i) GridManagerExample::Instance->AddItem(0);
        Frames(20);
        ASSERT_EQ(Contents(), "0 0 0 0");
        ASSERT_TRUE(Play(std::string("drag @\"Slot 1,0\" @\"Slot 2,0\" 0.3\n"
                                     "drag @\"Slot 0,0\" @TrashBin ") +
                         glide + "\nwait 0.5\n"));
        EXPECT_EQ(Contents(), "- - 1 0");
        EXPECT_EQ(scene->FindObjectsOfType<MergeGridObject>().size(), 2u);
    }
}

}  // namespace
