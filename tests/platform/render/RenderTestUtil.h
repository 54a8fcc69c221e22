// Helpers for the renderer's tests: a fixture that restores the screen size the
// renderer changes, and small scene builders.
#pragma once

#include "TestEnv.h"
#include "platform/core/Application.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

namespace tftest {

// Extends the scene fixture with what a rendering test needs. A test that reads pixels calls
// OpenOffscreen, places a camera and shapes, runs frames and then samples the picture; without
// that call the render system stays on its Null backend. The builders add nodes to the shared
// scene and return components owned by those nodes, so the pointers last only as long as the nodes
// do.
class RenderTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        savedW_ = platform::Application::screenWidth();
        savedH_ = platform::Application::screenHeight();
    }
    void TearDown() override {
        SceneTest::TearDown();
        platform::Application::SetScreenSize(savedW_, savedH_);
    }
    platform::RenderSystem& OpenOffscreen(int w, int h) {
        auto& rs = scene->GetOrAddSystem<platform::RenderSystem>();
        platform::Status st = rs.Open({platform::RenderBackendKind::Offscreen, w, h});
        // A fatal assertion cannot be used in a function that returns a value, so after a failed
        // open the test is marked failed but runs on.
        EXPECT_TRUE(st.ok()) << st.error();
        return rs;
    }
    platform::Camera* AddCamera(platform::vec3 pos, platform::vec3 lookAt, float fov = 60.f) {
        platform::Node* n = scene->CreateNode("Main Camera");
        n->tag = "MainCamera";
        n->SetPosition(pos);
        n->LookAt(lookAt);
        auto* c = n->AddComponent<platform::Camera>();
        c->fieldOfView = fov;
        return c;
    }
    platform::MeshRenderer* AddShape(platform::PrimitiveShape shape, platform::vec3 pos,
                                     platform::vec3 scale, platform::vec4 color,
                                     const char* name = "Shape") {
        platform::Node* n = scene->CreateNode(name);
        n->SetPosition(pos);
        n->SetLocalScale(scale);
        auto* r = n->AddComponent<platform::MeshRenderer>();
        r->mesh = platform::Mesh::Primitive(shape);
        // The mesh is shared between equal shapes, but the material belongs to this renderer, so
        // the colour affects no other shape.
        r->material()->color = color;
        return r;
    }

private:
    int savedW_ = 540, savedH_ = 1170;
};

}  // namespace tftest
