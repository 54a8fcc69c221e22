// The virtual-camera rig, on the Null backend: which virtual camera drives the main
// camera, the blend between them, shakes and their return to rest, and the rotation
// constraint.
#include "RenderTestUtil.h"
#include "platform/render/RotationConstraint.h"
#include "platform/render/VirtualCamera.h"

using namespace platform;
using tftest::RenderTest;

namespace {
struct Rig {
    Camera* camera;
    CameraBrain* brain;
};
}  // namespace

class CameraRigTest : public RenderTest {
protected:
    Rig MakeRig() {
        Camera* cam = AddCamera({0, 0, 0}, {0, 0, 1});
        auto* brain = cam->node().AddComponent<CameraBrain>();
        return {cam, brain};
    }
    VirtualCamera* AddVirtual(const char* name, vec3 pos, vec3 euler, int priority = 10) {
        Node* n = scene->CreateNode(name);
        n->SetPosition(pos);
        n->SetEulerAngles(euler);
        auto* v = n->AddComponent<VirtualCamera>();
        v->priority = priority;
        return v;
    }
};

TEST_F(CameraRigTest, ActiveVirtualCameraDrivesTheCameraAndBlendsOnSwitch) {
    Rig rig = MakeRig();
    rig.brain->defaultBlend = 0.5f;
    VirtualCamera* base = AddVirtual("CamBase", {1, 17.6f, -22.75f}, {36.5f, -1.2f, 0});
    VirtualCamera* win = AddVirtual("CamWin", {0, 3, 5}, {0, 180, 0});
    win->node().SetActive(false);
    Frames(1);
    EXPECT_EQ(rig.brain->ActiveVirtualCamera(), base);
    EXPECT_NEAR(glm::distance(rig.camera->node().position(), base->node().position()), 0, 1e-4);
    EXPECT_LT(Angle(rig.camera->node().rotation(), base->node().rotation()), 0.01f);

    // Switching: blends over half a second, then sits on the new one.
    base->node().SetActive(false);
    win->node().SetActive(true);
    Frames(3);
    EXPECT_TRUE(rig.brain->IsBlending());
    float mid = glm::distance(rig.camera->node().position(), win->node().position());
    EXPECT_GT(mid, 1.f);
    Frames(40);
    EXPECT_FALSE(rig.brain->IsBlending());
    EXPECT_NEAR(glm::distance(rig.camera->node().position(), win->node().position()), 0, 1e-4);

    // Priority decides among several live ones; moving the virtual camera moves the
    // camera with it.
    base->node().SetActive(true);
    base->priority = 20;
    rig.brain->defaultBlend = 0;
    base->node().SetPosition({5, 5, 5});
    Frames(1);
    EXPECT_EQ(rig.brain->ActiveVirtualCamera(), base);
    EXPECT_NEAR(glm::distance(rig.camera->node().position(), vec3(5, 5, 5)), 0, 1e-4);
}

TEST_F(CameraRigTest, ShakeMovesTheCameraAndReturnsToRest) {
    Rig rig = MakeRig();
    VirtualCamera* base = AddVirtual("CamBase", {0, 10, -10}, {40, 0, 0});
    auto* noise = base->node().AddComponent<NoiseChannel>();
    Frames(2);
    const vec3 restPos = base->node().position();
    const quat restRot = base->node().rotation();
    EXPECT_NEAR(glm::distance(rig.camera->node().position(), restPos), 0, 1e-5);

    // A strong shake: amplitude 5, frequency 5.
    noise->frequencyGain = 5;
    noise->amplitudeGain = 5;
    float maxOff = 0, maxAngle = 0;
    for (int i = 0; i < 15; ++i) {
        Frames(1);
        maxOff = std::max(maxOff, glm::distance(rig.camera->node().position(), restPos));
        maxAngle = std::max(maxAngle, Angle(rig.camera->node().rotation(), restRot));
    }
    EXPECT_GT(maxOff, 0.05f);
    EXPECT_GT(maxAngle, 0.5f);
    EXPECT_LT(maxOff, 0.6f);  // bounded by the profile: 5 x (0.05, 0.05, 0.02)

    // Both gains back to 0: exactly at rest from the next frame on.
    noise->amplitudeGain = 0;
    noise->frequencyGain = 0;
    Frames(1);
    EXPECT_NEAR(glm::distance(rig.camera->node().position(), restPos), 0, 1e-5);
    EXPECT_LT(Angle(rig.camera->node().rotation(), restRot), 1e-3f);
    Frames(10);
    EXPECT_NEAR(glm::distance(rig.camera->node().position(), restPos), 0, 1e-5);
}

TEST_F(CameraRigTest, RotationConstraintCopiesWeightedSources) {
    Node* turret = scene->CreateNode("Turret");
    Node* other = scene->CreateNode("Other");
    Node* anchor = scene->CreateNode("PosCamFight");
    auto* rc = anchor->AddComponent<RotationConstraint>();
    Frames(1);
    EXPECT_EQ(Angle(anchor->rotation(), quat(1, 0, 0, 0)), 0.f);  // no source: untouched

    turret->SetEulerAngles({0, 90, 0});
    EXPECT_EQ(rc->AddSource({turret, 1.f}), 0);
    Frames(1);
    EXPECT_LT(Angle(anchor->rotation(), Euler(0, 90, 0)), 0.01f);

    // Two equal sources: halfway between them.
    other->SetEulerAngles({0, 30, 0});
    rc->AddSource({other, 1.f});
    Frames(1);
    EXPECT_LT(Angle(anchor->rotation(), Euler(0, 60, 0)), 0.01f);

    // A destroyed source drops out; yaw only keeps the anchor level.
    scene->Destroy(other);
    turret->SetEulerAngles({20, 45, 0});
    rc->affectX = rc->affectZ = false;
    Frames(2);
    EXPECT_LT(Angle(anchor->rotation(), Euler(0, 45, 0)), 0.05f);
    EXPECT_EQ(rc->sourceCount(), 2);  // kept in the list, as added
}
