// The cursor's camera: the main camera, or the camera rig's, found whenever it
// appears (a rig may make its camera after the grid's cursor woke).
#include "MergeTestUtil.h"
#include "flow/Cam.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace mergetest {
namespace {

using platform::Camera;

class CursorCameraTest : public MergeTest {
protected:
    void SetUp() override {
        MergeTest::SetUp();
        scene->GetOrAddSystem<platform::RenderSystem>();
        input = &scene->GetOrAddSystem<platform::InputSystem>();
        grid = MakeGrid({3, 1}, /*withHost=*/true, /*withCursor=*/true);
        grid->Add(MergeFamily::CubeTest, 2, 1, 0);
        cursor = GridManagerExample::Instance->_cursor.get();
    }
    void TearDown() override {
        MergeGridCursor::rigCamera = nullptr;
        MergeTest::TearDown();
    }
    // A camera above the board looking down at it.
    Camera* MakeCamera(const char* name) {
        Node* n = scene->CreateNode(name);
        n->SetPosition({0, 12, 6});
        n->LookAt(grid->GetSlot(1, 0, true)->node().position());
        return n->AddComponent<Camera>();
    }
    // Presses on slot (1, 0) as `camera` shows it; true when the cursor holds its item.
    bool PressPicksThePart(Camera& camera) {
        const platform::vec3 s =
            camera.WorldToScreenPoint(grid->GetSlot(1, 0, true)->node().position());
        input->FeedPointerDown(0, {s.x, s.y});
        Frames(1);
        const bool held = cursor->isHoldingObject();
        input->FeedPointerUp(0, {s.x, s.y});
        Frames(1);
        return held;
    }
    platform::InputSystem* input = nullptr;
    MergeGrid* grid = nullptr;
    MergeGridCursor* cursor = nullptr;
};

TEST_F(CursorCameraTest, AMainCameraMadeAfterTheCursorWokeIsFound) {
    ASSERT_NE(cursor, nullptr);
    Frames(3);  // no camera yet
    Camera* cam = MakeCamera("Main Camera");
    cam->node().tag = "MainCamera";
    EXPECT_TRUE(PressPicksThePart(*cam));
}

TEST_F(CursorCameraTest, WithoutAMainCameraTheRigsCameraIsUsed) {
    Camera* rig = MakeCamera("RigCamera");
    rig->SetEnabled(false);  // drawn by the rig, not a main camera
    ASSERT_EQ(Camera::main(), nullptr);
    Frames(2);
    MergeGridCursor::rigCamera = [rig] { return rig; };
    EXPECT_TRUE(PressPicksThePart(*rig));
}

// The game's camera rig is what fills the fallback: its camera (given after the rig
// woke, as the scene builder does) is found, and the rig's end leaves no fallback.
TEST_F(CursorCameraTest, TheCameraRigOffersItsCameraUntilItIsDestroyed) {
    Camera* rigCamera = MakeCamera("RigCamera");
    rigCamera->SetEnabled(false);
    ASSERT_EQ(Camera::main(), nullptr);
    Node* rigNode = scene->CreateNode("Cam");
    Cam* rig = rigNode->AddComponent<Cam>();
    rig->qvCamera = rigCamera;
    Frames(2);
    ASSERT_TRUE(MergeGridCursor::rigCamera);
    EXPECT_EQ(MergeGridCursor::rigCamera(), rigCamera);
    EXPECT_TRUE(PressPicksThePart(*rigCamera));

    scene->Destroy(rigNode);
    Frames(1);
    EXPECT_FALSE(MergeGridCursor::rigCamera);
}

}  // namespace
}  // namespace mergetest
