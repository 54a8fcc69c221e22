// Frame time of a game-like scene on the offscreen backend at 540 x 1170: 300 low-poly
// objects (six kinds of primitives, a third with blob shadows), a ground, 5 particle
// systems, a sun and a sky; beside a bare baseline that draws the same object
// triangles as one mesh in one draw call. Each iteration is one whole frame, waited
// for on the GPU. Counters: draw calls and triangles of the frame.
//
//   cmake --build --preset release && build/release/bench_render
// (LP_NUM_THREADS defaults to 8 here for repeatable timings.)
#include "platform/core/Application.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace platform;

namespace {

constexpr int kW = 540, kH = 1170;

std::shared_ptr<const Mesh> KindMesh(int i) {
    switch (i % 6) {
        case 0:
            return Mesh::Primitive(PrimitiveShape::Box);
        case 1:
            return Mesh::Primitive(PrimitiveShape::Cylinder, 8);
        case 2:
            return Mesh::Primitive(PrimitiveShape::Cone, 8);
        case 3:
            return Mesh::Primitive(PrimitiveShape::Sphere, 8);
        case 4:
            return Mesh::Primitive(PrimitiveShape::Wedge);
        default:
            return Mesh::RoundedBox(vec3(0.15f), 1);
    }
}

glm::mat4 ObjectTransform(int i) {
    float x = float(i % 15) * 1.3f - 9.1f, z = float(i / 15) * 1.3f - 6.f;
    return glm::translate(glm::mat4(1.f), vec3(x, 0.45f, z)) *
           glm::mat4_cast(Euler(0, float(i * 37 % 360), 0)) *
           glm::scale(glm::mat4(1.f), vec3(0.9f));
}

void AddCameraAndSun(Scene& scene) {
    Node* cam = scene.CreateNode("Main Camera");
    cam->tag = "MainCamera";
    cam->SetPosition({0, 22, -22});
    cam->LookAt({0, 0, 6});
    cam->AddComponent<Camera>()->fieldOfView = 55;
    Node* sun = scene.CreateNode("Sun");
    sun->SetEulerAngles({50, -30, 0});
    sun->AddComponent<DirectionalLight>();
}

MeshRenderer* AddRenderer(Scene& scene, std::shared_ptr<const Mesh> mesh, const glm::mat4& m,
                          vec4 color) {
    Node* n = scene.CreateNode("Obj");
    n->SetPosition(vec3(m[3]));
    n->SetRotation(glm::quat_cast(glm::mat3(m)));
    n->SetLocalScale(
        vec3(glm::length(vec3(m[0])), glm::length(vec3(m[1])), glm::length(vec3(m[2]))));
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->material()->color = color;
    return r;
}

RenderSystem& Open(Scene& scene, benchmark::State& state) {
    auto& rs = scene.GetOrAddSystem<RenderSystem>();
    RenderSettings settings{RenderBackendKind::Offscreen, kW, kH};
    settings.msaaSamples = int(state.range(0));
    if (Status st = rs.Open(settings); !st) state.SkipWithError(st.error().c_str());
    return rs;
}

void Report(benchmark::State& state, RenderSystem& rs) {
    state.counters["draw_calls"] = rs.stats().drawCalls;
    state.counters["triangles"] = rs.stats().triangles;
}

void BM_GameScene300Objects5ParticleSystems(benchmark::State& state) {
    Scene scene;
    auto& rs = Open(scene, state);
    AddCameraAndSun(scene);
    AddRenderer(scene, Mesh::Primitive(PrimitiveShape::Plane),
                glm::scale(glm::mat4(1.f), vec3(60, 1, 60)), {0.56f, 0.78f, 0.42f, 1});
    for (int i = 0; i < 300; ++i) {
        // Every object its own material colour: colours do not split batches.
        MeshRenderer* r = AddRenderer(scene, KindMesh(i), ObjectTransform(i),
                                      {0.3f + 0.002f * i, 0.5f, 0.9f - 0.002f * i, 1});
        if (i % 3 == 0) r->node().AddComponent<BlobShadow>()->radius = 0.7f;
    }
    for (int k = 0; k < 5; ++k) {
        Node* n = scene.CreateNode("Fx");
        n->SetPosition({-8.f + 4.f * k, 1.f, 4.f});
        auto* ps = n->AddComponent<ParticleSystem>();
        ps->main.startLifetime = MinMax(0.8f, 1.2f);
        ps->main.startColor = {1.f, 0.6f, 0.2f, 1.f};
        ps->emission.rateOverTime = 60;
        ps->blend = k % 2 ? BlendMode::Additive : BlendMode::Alpha;
        ps->colorOverLifetime.enabled = true;
        ps->colorOverLifetime.color = Gradient::Between({1, 1, 1, 1}, {0.3f, 0.3f, 0.3f, 0});
    }
    for (int i = 0; i < 90; ++i) scene.Frame(1.f / 60.f);  // particles reach steady state
    rs.WaitForGpu();
    for (auto _ : state) {
        scene.Frame(1.f / 60.f);
        rs.WaitForGpu();
    }
    Report(state, rs);
}
// Argument: anti-aliasing samples (1: off; 4: the game's default).
BENCHMARK(BM_GameScene300Objects5ParticleSystems)
    ->ArgName("msaa")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()  // the frame is drawn by the renderer's threads
    ->MinTime(2.0);

void BM_BaselineSameTrianglesOneDraw(benchmark::State& state) {
    Scene scene;
    auto& rs = Open(scene, state);
    AddCameraAndSun(scene);
    auto merged = std::make_shared<Mesh>();
    merged->Append(*Mesh::Primitive(PrimitiveShape::Plane),
                   glm::scale(glm::mat4(1.f), vec3(60, 1, 60)));
    for (int i = 0; i < 300; ++i) merged->Append(*KindMesh(i), ObjectTransform(i));
    AddRenderer(scene, merged, glm::mat4(1.f), {0.5f, 0.5f, 0.7f, 1});
    scene.Frame(1.f / 60.f);
    rs.WaitForGpu();
    for (auto _ : state) {
        scene.Frame(1.f / 60.f);
        rs.WaitForGpu();
    }
    Report(state, rs);
}
BENCHMARK(BM_BaselineSameTrianglesOneDraw)
    ->ArgName("msaa")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()  // the frame is drawn by the renderer's threads
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "8", 0);  // repeatable timings on the software renderer
    Application::SetScreenSize(kW, kH);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
