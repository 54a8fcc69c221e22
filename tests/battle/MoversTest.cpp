// Cosmetic motion: wheels that spin by the tank's real movement, labels that face the
// camera, textures that scroll.
#include "TestEnv.h"
#include "battle/LookAtCam.h"
#include "battle/MoveWheels.h"
#include "battle/ScrollOffsetTexture.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

using namespace platform;
using namespace Quavel;

namespace {

// Runs three cosmetic components in a small test scene and judges them by the nodes and materials
// they change. Each test builds its nodes, fills the component's public fields by hand and lets
// Frames advance the scene, with a chosen step length where the expected value depends on time.
// Expectations are read after a Frames call, since that is what gives the components time to act.
class MoversTest : public tftest::SceneTest {};

TEST_F(MoversTest, WheelsTurnOnlyWhenTheTankReallyMovesAndBackwardTurnsThemBack) {
    Node* tank = scene->CreateNode("Tank");
    tank->SetEulerAngles({0, 90, 0});  // forward is world +x
    Node* base = scene->CreateNode("Wheel", tank);
    Node* inv = scene->CreateNode("WheelInv", tank);
    Node* axe = scene->CreateNode("WheelX", tank);
    auto* w = tank->AddComponent<MoveWheels>();
    w->scrollSpeed = 120;
    w->MainObject = tank;
    w->RotationBase = tank;
    w->wheelsBase = {base};
    w->wheelsInversed = {inv};
    w->wheelsAxeX = {axe};
    Frames(1, 0.1f);
    struct Case {
        vec3 move;   // per frame of 0.1 s
        float turn;  // expected change of the base wheel's y angle
    };
    // The turn is 120 degrees per second × 0.1 s = 12, whether the tank moved 0.02 or 0.5, so
    // distance decides only whether the wheels turn, not how far. A step of 0.005 is too small to
    // count as movement.
    for (Case c : {Case{{0.005f, 0, 0}, 0}, Case{{0.02f, 0, 0}, 12}, Case{{-0.02f, 0, 0}, -12},
                   Case{{0, 0, 0.5f}, 12}}) {  // sideways counts as forward
        SCOPED_TRACE(c.move.x);
        float y0 = base->localEulerAngles().y;
        float inv0 = inv->localEulerAngles().y;
        tank->Translate(c.move);
        Frames(1, 0.1f);
        float dy = base->localEulerAngles().y - y0;
        // Wraps the difference into -180 to 180, so a turn across 0 keeps its size: from 354 to 6
        // is -348, plus 540 is 192, minus 180 is 12.
        dy = std::fmod(dy + 540.f, 360.f) - 180.f;
        EXPECT_NEAR(dy, c.turn, 1e-2);
        float di = std::fmod(inv->localEulerAngles().y - inv0 + 540.f, 360.f) - 180.f;
        EXPECT_NEAR(di, -c.turn, 1e-2);
        if (c.turn != 0) {
            // These wheels hold a y angle of 270 in either direction; adding 360 first lets a
            // reading of -90 pass as the same angle.
            EXPECT_NEAR(std::fmod(axe->localEulerAngles().y + 360.f, 360.f), 270.f, 1e-2);
        }
    }
}

TEST_F(MoversTest, LabelsFaceTheCameraFromEverySide) {
    Node* camNode = scene->CreateNode("Cam");
    camNode->tag = "MainCamera";
    camNode->AddComponent<Camera>();
    Node* label = scene->CreateNode("Label");
    label->SetPosition({0, 2, 0});
    label->AddComponent<LookAtCam>();
    for (vec3 p : {vec3(0, 10, -10), vec3(10, 3, 0), vec3(-4, 2, 7), vec3(0, 8, 12)}) {
        camNode->SetPosition(p);
        Frames(1);
        vec3 want = glm::normalize(p - label->position());
        // The dot product of two unit vectors is 1 only when they point the same way; this
        // tolerance allows a little under one degree.
        EXPECT_NEAR(glm::dot(label->forward(), want), 1.f, 1e-4) << p.x << "," << p.z;
    }
}

TEST_F(MoversTest, TexturesScrollAndPlainMeshesAreLeftAlone) {
    Node* water = scene->CreateNode("Water");
    auto* r = water->AddComponent<MeshRenderer>();
    auto tex = std::make_shared<Texture>();
    r->material()->mainTexture = tex;
    r->materials.push_back(std::make_shared<Material>());  // a plain second material
    auto* s = water->AddComponent<ScrollOffsetTexture>();
    s->_meshRenderer = r;
    s->_speedX = 0.5f;
    s->_speedY = -0.25f;
    Node* plain = scene->CreateNode("Plain");
    auto* pr = plain->AddComponent<MeshRenderer>();
    auto* ps = plain->AddComponent<ScrollOffsetTexture>();
    ps->_meshRenderer = pr;
    Frames(1, 0.1f);  // first frame: the materials are picked
    Frames(5, 0.2f);
    EXPECT_EQ(s->_materials.size(), 1u);
    // The scrolled time is 0.1 + 5 × 0.2 = 1.1 s, so the frame that picks the materials already
    // scrolls them.
    EXPECT_NEAR(r->materials[0]->mainTextureOffset.x, 0.5f * 1.1f, 1e-4);
    EXPECT_NEAR(r->materials[0]->mainTextureOffset.y, -0.25f * 1.1f, 1e-4);
    EXPECT_EQ(r->materials[1]->mainTextureOffset, vec2(0));
    EXPECT_TRUE(ps->_isMaterialsEmpty);
    EXPECT_EQ(pr->material()->mainTextureOffset, vec2(0));
}

}  // namespace
