// The renderer end to end on the offscreen backend: pixels where they should be.
#include "RenderTestUtil.h"
#include "platform/json/Json.h"
#include "platform/render/Model.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/resources/Resources.h"

#include <filesystem>

using namespace platform;
using tftest::RenderTest;

namespace {

// Ray against an axis-aligned box; the distance or -1.
float HitBox(const Ray& r, vec3 lo, vec3 hi) {
    float t0 = 0, t1 = 1e9f;
    for (int i = 0; i < 3; ++i) {
        float inv = 1.f / r.direction[i];
        float a = (lo[i] - r.origin[i]) * inv, b = (hi[i] - r.origin[i]) * inv;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return -1;
    }
    return t0;
}

float Luma(vec4 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

}  // namespace

// A red box on a grey ground under a blue sky, with its blob shadow: each shows up
// where the camera math says it should.
TEST_F(RenderTest, ScreenshotShowsObjectSkyAndShadow) {
    auto& rs = OpenOffscreen(180, 390);
    Camera* cam = AddCamera({0, 6, -9}, {0, 0.5f, 0}, 60);
    AddShape(PrimitiveShape::Plane, {0, 0, 0}, {40, 1, 40}, {0.6f, 0.6f, 0.6f, 1}, "Ground");
    Node* sun = scene->CreateNode("Sun");
    sun->SetEulerAngles({90, 0, 0});  // straight down: the blob sits right under the box
    sun->AddComponent<DirectionalLight>();
    MeshRenderer* box = AddShape(PrimitiveShape::Box, {0, 0.5f, 0}, vec3(1), {0.9f, 0.1f, 0.1f, 1});
    auto* shadow = box->node().AddComponent<BlobShadow>();
    shadow->radius = 1.4f;
    shadow->opacity = 0.6f;
    AddShape(PrimitiveShape::Box, {2.f, 0.4f, 0}, vec3(0.8f), {0.1f, 0.2f, 0.9f, 1}, "RightBox");
    Frames(2);
    ASSERT_EQ(rs.backend(), RenderBackendKind::Offscreen);

    // The red box's front face.
    vec3 p = cam->WorldToScreenPoint({0, 0.5f, -0.5f});
    vec4 c = rs.ReadPixel(int(p.x), int(p.y));
    // (Only ambient light reaches the side faces under a noon sun: compare hues.)
    EXPECT_GT(c.r, 0.25f);
    EXPECT_GT(c.r, 3 * c.g);
    EXPECT_GT(c.r, 3 * c.b);

    // +x is on the right of the picture, and the blue box shows there.
    vec3 q = cam->WorldToScreenPoint({2.f, 0.4f, -0.4f});
    EXPECT_GT(q.x, p.x + 20);
    vec4 blue = rs.ReadPixel(int(q.x), int(q.y));
    EXPECT_GT(blue.b, 0.25f);
    EXPECT_GT(blue.b, 3 * blue.r);

    // The sky at the top of the picture: bright and bluish, no object.
    vec4 sky = rs.ReadPixel(90, 385);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(Luma(sky), 0.5f);

    // The shadow: ground right beside the box is darker than open ground at the same
    // distance.
    vec3 s = cam->WorldToScreenPoint({-0.8f, 0, 0});
    vec3 open = cam->WorldToScreenPoint({-2.2f, 0, 0});
    ASSERT_GT(open.x, 0);
    vec4 shaded = rs.ReadPixel(int(s.x), int(s.y)), lit = rs.ReadPixel(int(open.x), int(open.y));
    EXPECT_LT(Luma(shaded), Luma(lit) - 0.08f) << "no blob shadow under the box";
    EXPECT_NEAR(lit.r, lit.g, 0.05f);  // grey ground stays grey

    tftest::TempDir out;
    std::string path = out.path() + "/shot/frame.png";
    if (const char* keep = std::getenv("TF_KEEP_SHOTS"))
        path = std::string(keep) + "/render-test.png";
    ASSERT_TRUE(rs.SaveScreenshot(path).ok());
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

// Screen rays: the ray through a box's screen point hits that box, and a ray through
// the sky misses it.
TEST_F(RenderTest, ScreenPointToRayHitsWhatItPointsAt) {
    OpenOffscreen(180, 390);
    Camera* cam = AddCamera({3, 6, -8}, {0, 0, 0}, 55);
    Frames(1);
    const vec3 lo{1.5f, 0, 1}, hi{2.5f, 1, 2};
    vec3 screen = cam->WorldToScreenPoint((lo + hi) * 0.5f);
    EXPECT_GT(screen.z, 0);
    Ray r = cam->ScreenPointToRay({screen.x, screen.y});
    EXPECT_NEAR(glm::length(r.direction), 1.f, 1e-5f);
    float t = HitBox(r, lo, hi);
    EXPECT_GT(t, 0) << "the ray misses the box it points at";
    Ray sky = cam->ScreenPointToRay({90, 389});
    EXPECT_LT(HitBox(sky, lo, hi), 0);
    // Round trip: screen -> world at a depth -> screen.
    vec3 w = cam->ScreenToWorldPoint({40, 100, 7});
    vec3 back = cam->WorldToScreenPoint(w);
    EXPECT_NEAR(back.x, 40, 1e-3);
    EXPECT_NEAR(back.y, 100, 1e-3);
    EXPECT_NEAR(back.z, 7, 1e-4);
}

TEST_F(RenderTest, NullBackendHasNoPictureButKeepsStatistics) {
    auto& rs = scene->GetOrAddSystem<RenderSystem>();
    EXPECT_EQ(rs.backend(), RenderBackendKind::Null);
    AddCamera({0, 10, -10}, {0, 0, 0});
    for (int i = 0; i < 30; ++i)
        AddShape(i % 3 == 0 ? PrimitiveShape::Sphere : PrimitiveShape::Box,
                 {float(i % 6) - 3, 0.5f, float(i / 6)}, vec3(0.5f), {1, 1, 1, 1});
    AddShape(PrimitiveShape::Box, {0, 0, -500}, vec3(1), {1, 1, 1, 1}, "Behind");
    Frames(1);
    EXPECT_EQ(rs.stats().batches, 2);  // boxes and spheres
    EXPECT_EQ(rs.stats().visibleRenderers, 30);
    EXPECT_EQ(rs.stats().culledRenderers, 1);
    EXPECT_FALSE(rs.SaveScreenshot("/tmp/never.png").ok());
    EXPECT_TRUE(rs.ReadPixels().empty());
}

TEST_F(RenderTest, ModelFilesBuildOneRendererPerPart) {
    const char* text = R"({"parts": [
        {"shape": "box", "position": [0, 0.5, 0], "scale": [1, 1, 2], "color": [1, 0, 0]},
        {"shape": "roundedBox", "radius": 0.1, "scale": [1, 0.5, 1], "color": [0, 1, 0, 0.5]},
        {"shape": "teapot"},
        {"shape": "cylinder", "segments": 8, "rotation": [90, 0, 0], "color": [0, 0, 1],
         "emissive": 0.5, "name": "Barrel"},
        {"shape": "torus", "color": "red"}
    ]})";
    Log::SetQuiet(true);
    auto model = ParseModel(*ParseJson(text), "Models/Test.json");
    Log::SetQuiet(false);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->parts.size(), 3u);  // the teapot and the mistyped colour are skipped
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "parts[2].shape"), 1);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "parts[4].color"), 1);
    Node* root = scene->CreateNode("Model");
    ASSERT_TRUE(AttachModel(*root, *model));
    ASSERT_EQ(root->childCount(), 3);
    Node* barrel = root->Find("Barrel");
    ASSERT_TRUE(barrel);
    auto* r = barrel->GetComponent<MeshRenderer>();
    EXPECT_FLOAT_EQ(r->material()->emissive, 0.5f);
    EXPECT_EQ(r->mesh->name, "cylinder");
    EXPECT_TRUE(root->GetChild(1)->GetComponent<MeshRenderer>()->material()->IsTransparent());
    // Every model file in the game's assets loads.
    for (const std::string& name : Resources::List("Models"))
        EXPECT_TRUE(LoadModel("Models/" + name)) << name;
    Log::SetQuiet(true);
    EXPECT_FALSE(LoadModel("Models/NoSuchModel"));
    Log::SetQuiet(false);
}

// Clones of one model file share its meshes but each has materials of its own, so a
// recolour of one leaves the other as it was. The parts hold the cached model: the
// sweep of unused assets keeps it while a clone is alive (the next clone reuses it
// rather than reading the file again) and lets it go with the last one.
TEST_F(RenderTest, ModelClonesShareMeshesNotMaterialsAndKeepTheModelCached) {
    const std::string path = "Models/Canon3";
    Node* a = scene->CreateNode("A");
    Node* b = scene->CreateNode("B");
    ASSERT_TRUE(AttachModel(*a, path));
    ASSERT_TRUE(AttachModel(*b, path));
    ASSERT_GT(a->childCount(), 0);
    ASSERT_EQ(a->childCount(), b->childCount());
    for (int i = 0; i < a->childCount(); ++i) {
        auto* ra = a->GetChild(i)->GetComponent<MeshRenderer>();
        auto* rb = b->GetChild(i)->GetComponent<MeshRenderer>();
        ASSERT_TRUE(ra && rb);
        EXPECT_EQ(ra->mesh, rb->mesh) << "part " << i;
        EXPECT_NE(ra->material(), rb->material()) << "part " << i;
        const vec4 was = rb->material()->color;
        ra->material()->color = {0.1f, 0.2f, 0.3f, 1.f};
        EXPECT_EQ(rb->material()->color, was) << "part " << i;
    }
    std::weak_ptr<const Model> cached = LoadModel(path);
    ASSERT_FALSE(cached.expired());
    AssetCache::Get().UnloadUnused();
    EXPECT_EQ(LoadModel(path), cached.lock()) << "swept while two clones show it";
    scene->Destroy(a);
    Frames(1);
    AssetCache::Get().UnloadUnused();
    EXPECT_EQ(LoadModel(path), cached.lock()) << "swept while one clone shows it";
    scene->Destroy(b);
    Frames(1);
    AssetCache::Get().UnloadUnused();
    EXPECT_TRUE(cached.expired()) << "kept after its last clone went";
}

// Texture offsets: a two-colour texture on a plane shows its left half on the left;
// shifted by half a texture width, the colours swap.
TEST_F(RenderTest, TextureOffsetScrollsTheTexture) {
    auto& rs = OpenOffscreen(100, 100);
    Camera* cam = AddCamera({0, 5, 0}, {0, 0, 0}, 40);
    cam->node().SetRotation(Euler(90, 0, 0));  // straight down, +x on the right
    auto tex = std::make_shared<Texture>(2, 1);
    tex->smooth = false;
    const uint8_t px[8] = {230, 20, 20, 255, 20, 20, 230, 255};  // red | blue
    tex->pixels.assign(px, px + 8);
    MeshRenderer* plane = AddShape(PrimitiveShape::Plane, {0, 0, 0}, {3, 1, 3}, {1, 1, 1, 1});
    plane->material()->mainTexture = tex;
    plane->material()->unlit = true;
    Frames(1);
    vec3 left = cam->WorldToScreenPoint({-0.7f, 0, 0}),
         right = cam->WorldToScreenPoint({0.7f, 0, 0});
    ASSERT_LT(left.x, right.x);
    vec4 l = rs.ReadPixel(int(left.x), int(left.y)), r = rs.ReadPixel(int(right.x), int(right.y));
    EXPECT_GT(l.r, 0.8f);
    EXPECT_GT(r.b, 0.8f);
    plane->material()->mainTextureOffset = {0.5f, 0};
    Frames(1);
    l = rs.ReadPixel(int(left.x), int(left.y));
    r = rs.ReadPixel(int(right.x), int(right.y));
    EXPECT_GT(l.b, 0.8f);
    EXPECT_GT(r.r, 0.8f);
}

// Material colours change what is drawn at once (tweens drive them); a half-transparent
// material blends with what is behind it; every renderer keeps its own material.
TEST_F(RenderTest, MaterialColourAndTransparency) {
    auto& rs = OpenOffscreen(100, 100);
    Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0}, 40);
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    MeshRenderer* back = AddShape(PrimitiveShape::Box, {0, 0, 2}, {4, 4, 0.1f}, {0, 0, 1, 1});
    back->material()->unlit = true;
    MeshRenderer* front = AddShape(PrimitiveShape::Box, {0, 0, 0}, vec3(1), {1, 0, 0, 1});
    front->material()->unlit = true;
    Frames(1);
    EXPECT_GT(rs.ReadPixel(50, 50).r, 0.9f);
    front->material()->color = {0, 1, 0, 1};
    Frames(1);
    vec4 c = rs.ReadPixel(50, 50);
    EXPECT_GT(c.g, 0.9f);
    EXPECT_LT(c.r, 0.1f);
    EXPECT_LT(back->material()->color.g, 0.1f);  // not shared
    front->material()->color = {1, 0, 0, 0.5f};
    Frames(1);
    c = rs.ReadPixel(50, 50);
    EXPECT_NEAR(c.r, 0.5f, 0.06f);
    EXPECT_NEAR(c.b, 0.5f, 0.06f);
    EXPECT_EQ(rs.stats().drawCalls, 2);  // one opaque batch, one transparent draw
}

// Overlays run after the 3D pass with the picture's size, in the order added, and a
// removed one no longer runs.
TEST_F(RenderTest, OverlaysRunAfterTheScene) {
    auto& rs = OpenOffscreen(64, 128);
    AddCamera({0, 0, -5}, {0, 0, 0});
    std::vector<std::string> calls;
    rs.AddOverlay(
        [&](int w, int h) { calls.push_back("a" + std::to_string(w) + "x" + std::to_string(h)); });
    int b = rs.AddOverlay([&](int, int) { calls.push_back("b"); });
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a64x128", "b"}));
    rs.RemoveOverlay(b);
    Frames(1);
    EXPECT_EQ(calls.back(), "a64x128");
    EXPECT_EQ(calls.size(), 3u);
}

// Drawing on demand (headless game runs): every frame is built — particles move, trails
// grow, overlays prepare — but the rasteriser runs only for a frame that is read, and
// that picture is the one a renderer drawing every frame shows for the same state.
TEST_F(RenderTest, OnDemandDrawsOnlyTheFramesThatAreReadAndShowsTheSamePicture) {
    auto& rs = scene->GetOrAddSystem<RenderSystem>();
    RenderSettings demand{RenderBackendKind::Offscreen, 120, 260};
    demand.drawEveryFrame = false;
    ASSERT_TRUE(rs.Open(demand).ok());
    EXPECT_FALSE(rs.drawsEveryFrame());
    Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0}, 40);
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.1f, 0.1f, 0.1f, 1};
    AddShape(PrimitiveShape::Box, {1.5f, 2.f, 0}, vec3(1), {0.2f, 0.3f, 0.9f, 1});
    auto* ps = scene->CreateNode("Fx")->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startSpeed = 3.f;  // where they are depends on every skipped frame
    ps->main.startSize = 0.8f;
    ps->main.startLifetime = 10.f;
    ps->main.startColor = {0.05f, 0.8f, 0.05f, 1.f};
    ps->Emit(6);
    Node* shell = scene->CreateNode("Shell");
    auto* trail = shell->AddComponent<TrailRenderer>();
    trail->time = 5.f;
    trail->startWidth = trail->endWidth = 0.4f;
    int prepared = 0, drawn = 0;
    rs.AddOverlay([&](int, int) { ++drawn; }, [&](int, int) { ++prepared; });
    for (int i = 0; i < 20; ++i) {
        shell->SetPosition({-2.f + 0.2f * float(i), -2.5f, 0});
        Frames(1);
    }
    EXPECT_EQ(rs.framesDrawn(), 0);
    EXPECT_EQ(prepared, 20);
    EXPECT_EQ(drawn, 0);
    EXPECT_GT(rs.stats().drawCalls, 0);  // the frame was still built

    const std::vector<uint8_t> kept = rs.ReadPixels();
    (void)rs.ReadPixel(5, 5);  // reading again draws nothing new
    EXPECT_EQ(rs.framesDrawn(), 1);
    EXPECT_EQ(drawn, 1);
    int green = 0;
    for (size_t i = 0; i + 3 < kept.size(); i += 4) green += kept[i + 1] > 150 && kept[i] < 100;
    EXPECT_GT(green, 20) << "the particles are on the picture";

    RenderSettings every{RenderBackendKind::Offscreen, 120, 260};
    ASSERT_TRUE(rs.Open(every).ok());
    scene->RunRender();  // the same state, drawn at once
    EXPECT_EQ(rs.ReadPixels(), kept);
}

// What a particle system, a trail or a sprite says it will append is what it appends:
// an undrawn frame places each one's triangles by these counts, and a count that is
// off would shift every dynamic batch after it.
TEST_F(RenderTest, RenderablesCountTheVerticesTheyAppend) {
    OpenOffscreen(64, 128);
    Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0});
    CameraView view;
    view.camera = cam;
    view.position = cam->node().position();
    view.right = cam->node().right();
    view.up = cam->node().up();
    view.forward = cam->node().forward();

    auto* burst = scene->CreateNode("Burst")->AddComponent<ParticleSystem>();
    burst->main.playOnAwake = false;
    burst->main.startLifetime = 2.f;
    burst->Emit(5);
    auto* shrinking = scene->CreateNode("Shrinking")->AddComponent<ParticleSystem>();
    shrinking->main.playOnAwake = false;
    shrinking->main.startLifetime = 1.f;
    shrinking->sizeOverLifetime.enabled = true;  // down to nothing (and below) at the end
    shrinking->sizeOverLifetime.start = 1.f;
    shrinking->sizeOverLifetime.end = -1.f;
    shrinking->Emit(4);
    auto* empty = scene->CreateNode("Empty")->AddComponent<ParticleSystem>();
    empty->main.playOnAwake = false;

    Node* shell = scene->CreateNode("Shell");
    auto* trail = shell->AddComponent<TrailRenderer>();
    trail->time = 5.f;
    Node* parked = scene->CreateNode("Parked");
    auto* still = parked->AddComponent<TrailRenderer>();  // never moves: points on one spot
    still->time = 5.f;
    auto* off = scene->CreateNode("Off")->AddComponent<TrailRenderer>();
    off->time = 5.f;
    off->emitting = false;
    auto* sprite = scene->CreateNode("Sprite")->AddComponent<SpriteRenderer>();

    for (int i = 0; i < 40; ++i) {
        // The shell stops now and then, so its trail holds points on the same spot.
        if (i % 5 != 0) shell->SetPosition({-2.f + 0.1f * float(i), 0, 0});
        Frames(1);
    }
    struct Case {
        const char* name;
        RenderableComponent* r;
    } cases[] = {{"burst", burst},  {"shrinking", shrinking}, {"empty", empty},
                 {"trail", trail},  {"still trail", still},   {"trail not emitting", off},
                 {"sprite", sprite}};
    for (const Case& c : cases) {
        std::vector<DynamicVertex> out;
        DynamicBatch how;
        c.r->AppendGeometry(view, out, how);
        EXPECT_EQ(c.r->VertexCount(view), out.size()) << c.name;
    }
    EXPECT_GT(trail->VertexCount(view), 0u);
    EXPECT_GT(burst->VertexCount(view), 0u);
}

// The game's own GPU memory: the frame's render targets as their formats store them
// (colour and depth, four samples, and the resolved colour), and a texture from its
// first draw until it is freed.
TEST_F(RenderTest, GpuMemoryCountsTargetsAndTextures) {
    auto& rs = OpenOffscreen(64, 128);
    AddCamera({0, 0, -5}, {0, 0, 0});
    Frames(1);
    const size_t pixels = 64 * 128;
    EXPECT_EQ(rs.gpuBytes().targets, pixels * 4 * 4 * 2 + pixels * 4);
    const size_t texturesBefore = rs.gpuBytes().textures;

    MeshRenderer* plane = AddShape(PrimitiveShape::Box, {0, 0, 0}, vec3(2), vec4(1));
    {
        auto tex = std::make_shared<Texture>(32, 16);
        tex->smooth = false;  // no mipmaps: exactly its pixels
        plane->material()->mainTexture = tex;
    }
    Frames(1);
    EXPECT_EQ(rs.gpuBytes().textures, texturesBefore + 32 * 16 * 4);
    plane->material()->mainTexture = nullptr;
    Frames(3);  // the frame that still held it is gone; the freed name is deleted
    EXPECT_EQ(rs.gpuBytes().textures, texturesBefore);

    rs.Close();
    EXPECT_EQ(rs.gpuBytes().total(), 0u) << "the null backend holds nothing";
}
