// The scene pass sends only the GL state that changes from one batch (and, for the
// instance attributes, one frame) to the next. What it skips must never be state that
// changed behind its back: each case here draws a frame after such a change and looks
// at the picture.
#include "RenderTestUtil.h"

#include <functional>
#include <memory>

using namespace platform;
using tftest::RenderTest;

namespace {

// A box mesh of its own (not the shared primitive), so that it is freed with its
// renderer and its GPU names go back to GL.
std::shared_ptr<Mesh> OwnBox() {
    auto m = std::make_shared<Mesh>();
    m->Append(*Mesh::Primitive(PrimitiveShape::Box), glm::mat4(1.f));
    m->RecalculateBounds();
    return m;
}

}  // namespace

TEST_F(RenderTest, StateSkippedBetweenFramesIsStillTheState) {
    auto& rs = OpenOffscreen(120, 120);
    Camera* cam = AddCamera({0, 0, -6}, {0, 0, 0});
    cam->backgroundColor = {0, 0, 0, 1};
    cam->clearFlags = CameraClear::SolidColor;
    const vec3 centre = cam->WorldToScreenPoint({0, 0, -0.5f});

    struct Case {
        const char* what;
        vec4 first, second;
        int hue;  // the second colour's channel (0 red, 1 green, 2 blue)
        // Between the two frames: the change the pass must not miss.
        std::function<void(MeshRenderer*& r, vec4 colour)> change;
    };
    const Case cases[] = {
        // The same batch slot, a new mesh whose vertex array may get the freed one's
        // name: its instance attributes are its own, never the old array's.
        {"a freed mesh's vertex array name handed out again",
         {0.9f, 0.1f, 0.1f, 1},
         {0.1f, 0.9f, 0.1f, 1},
         1,
         [this](MeshRenderer*& r, vec4 colour) {
             scene->Destroy(&r->node());
             Frames(2);  // destroyed at the end of a frame, its names freed at the next
             Node* n = scene->CreateNode("Again");
             r = n->AddComponent<MeshRenderer>();
             r->mesh = OwnBox();
             r->material()->color = colour;
         }},
        // The same mesh edited: uploaded again in the middle of the pass.
        {"a mesh edited between frames",
         {0.1f, 0.1f, 0.9f, 1},
         {0.9f, 0.1f, 0.1f, 1},
         0,
         [](MeshRenderer*& r, vec4 colour) {
             auto m = std::const_pointer_cast<Mesh>(r->mesh);
             ++m->version;
             r->material()->color = colour;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = scene->CreateNode("Box");
        MeshRenderer* r = n->AddComponent<MeshRenderer>();
        r->mesh = OwnBox();
        r->material()->color = c.first;
        Frames(2);
        const vec4 before = rs.ReadPixel(int(centre.x), int(centre.y));
        EXPECT_GT(before.r + before.g + before.b, 0.2f) << "the first box is not drawn";
        c.change(r, c.second);
        Frames(2);
        const vec4 after = rs.ReadPixel(int(centre.x), int(centre.y));
        // Lit or not, the box's face keeps its colour's hue.
        for (int k = 0; k < 3; ++k) {
            if (k == c.hue) continue;
            EXPECT_GT(after[c.hue], 2 * after[k]) << "channel " << k;
        }
        scene->Destroy(&r->node());
        Frames(2);
    }
}
