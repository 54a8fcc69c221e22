// The cursor's camera: the main camera, found whenever it appears (it may be made after
// the grid's cursor woke), or the camera rig's that the scene builder hands it.
#include "MergeTestUtil.h"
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
    cursor->rigCamera = rig;
    EXPECT_TRUE(PressPicksThePart(*rig));
}

// The rig's camera is used while it lives; once it is destroyed the cursor holds no
// camera (and presses pick nothing) rather than a dangling one.
TEST_F(CursorCameraTest, TheRigsCameraIsUsedUntilItIsDestroyed) {
    Camera* rigCamera = MakeCamera("RigCamera");
    rigCamera->SetEnabled(false);
    ASSERT_EQ(Camera::main(), nullptr);
    Frames(2);
    cursor->rigCamera = rigCamera;
    EXPECT_EQ(cursor->_Camera(), rigCamera);
    EXPECT_TRUE(PressPicksThePart(*rigCamera));

    scene->Destroy(&rigCamera->node());
    Frames(1);
    EXPECT_EQ(cursor->_Camera(), nullptr);
}

}  // namespace
}  // namespace mergetest
