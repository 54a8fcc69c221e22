#include "platform/render/RenderSystem.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Renderable.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/Node.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

namespace platform {

namespace {

template <class T>
void Prune(std::vector<Ref<T>>& v) {
    std::erase_if(v, [](const Ref<T>& r) { return !r; });
}

template <class T>
void AddOnce(std::vector<Ref<T>>& v, T* p) {
    for (auto& r : v)
        if (r.get() == p) return;
    v.emplace_back(p);
}

using Planes = std::array<vec4, 6>;

// Frustum planes (inward normals) of a view-projection matrix.
Planes FrustumPlanes(const glm::mat4& m) {
    Planes p;
    glm::mat4 t = glm::transpose(m);
    p[0] = t[3] + t[0];
    p[1] = t[3] - t[0];
    p[2] = t[3] + t[1];
    p[3] = t[3] - t[1];
    p[4] = t[3] + t[2];
    p[5] = t[3] - t[2];
    for (auto& q : p) q /= glm::length(vec3(q));
    return p;
}

bool SphereVisible(const Planes& planes, vec3 c, float r) {
    for (auto& p : planes)
        if (glm::dot(vec3(p), c) + p.w < -r) return false;
    return true;
}

bool InMask(uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && (mask >> layer) & 1u;
}

struct BatchKey {
    const Mesh* mesh;
    const Texture* texture;
    bool doubleSided;
    bool operator<(const BatchKey& o) const {
        if (mesh != o.mesh) return mesh < o.mesh;
        if (texture != o.texture) return texture < o.texture;
        return doubleSided < o.doubleSided;
    }
    bool operator==(const BatchKey& o) const {
        return mesh == o.mesh && texture == o.texture && doubleSided == o.doubleSided;
    }
};

struct OpaqueItem {
    BatchKey key;
    uint32_t group;  // batches are drawn in the order their first renderer registered
    InstanceData data;
};

InstanceData MakeInstance(const glm::mat4& model, const Material& m) {
    InstanceData d;
    d.model = model;
    d.color = m.color;
    d.uv = vec4(m.mainTextureOffset, m.mainTextureScale);
    d.params = vec4(m.emissive, m.unlit ? 1.f : 0.f, 0, 0);
    return d;
}

}  // namespace

RenderSystem::RenderSystem(Scene& scene) : scene_(scene), frame_(std::make_unique<FrameData>()) {
    width_ = Application::screenWidth();
    height_ = Application::screenHeight();
    backend_ = CreateNullBackend(width_, height_);
    lighting_ = defaultLighting;
}

RenderSystem::~RenderSystem() = default;

Status RenderSystem::Open(const RenderSettings& settings) {
    backend_.reset();
    builtFrame_ = frameDrawn_ = false;
    drawEveryFrame_ = settings.drawEveryFrame || settings.backend == RenderBackendKind::Window;
    if (settings.backend == RenderBackendKind::Null) {
        width_ = settings.width;
        height_ = settings.height;
        backend_ = CreateNullBackend(width_, height_);
        Application::SetScreenSize(width_, height_);
        return Status::Ok();
    }
    WindowCallbacks cb;
    cb.onQuit = [] { Application::Quit(); };
    cb.onFocus = [this](bool focused) {
        if (Application::isFocused() == focused) return;
        Application::SetFocused(focused);
        scene_.Pause(!focused);
    };
    cb.onResize = [this](int w, int h) {
        width_ = w;
        height_ = h;
        Application::SetScreenSize(w, h);
    };
    std::string error;
    backend_ = CreateGlBackend(settings, cb, error);
    if (!backend_) {
        Log::Error("Render", "cannot start the {} renderer: {}; drawing nothing",
                   settings.backend == RenderBackendKind::Window ? "window" : "offscreen", error);
        backend_ = CreateNullBackend(settings.width, settings.height);
        width_ = settings.width;
        height_ = settings.height;
        Application::SetScreenSize(width_, height_);
        return Status::Error("cannot start the renderer: " + error);
    }
    backend_->Size(width_, height_);
    Application::SetScreenSize(width_, height_);
    return Status::Ok();
}

std::optional<WindowPlacement> RenderSystem::windowPlacement() const {
    if (backend() != RenderBackendKind::Window) return std::nullopt;
    return CurrentWindowPlacement();
}

bool RenderSystem::SetFullscreen(bool on) {
    if (backend() != RenderBackendKind::Window) return false;
    return SetWindowFullscreen(on);
}

bool RenderSystem::isFullscreen() const {
    auto p = windowPlacement();
    return p && p->fullscreen;
}

void RenderSystem::Close() {
    backend_ = CreateNullBackend(width_, height_);
    builtFrame_ = frameDrawn_ = false;
}

RenderBackendKind RenderSystem::backend() const {
    return backend_->kind();
}

int RenderSystem::AddOverlay(Overlay draw, Overlay prepare) {
    overlays_.push_back({++nextOverlay_, std::move(draw), std::move(prepare)});
    return nextOverlay_;
}

void RenderSystem::RemoveOverlay(int id) {
    std::erase_if(overlays_, [id](const OverlayEntry& e) { return e.id == id; });
}

void RenderSystem::Register(Camera* c) {
    AddOnce(cameras_, c);
}
void RenderSystem::Register(MeshRenderer* r) {
    AddOnce(renderers_, r);
}
void RenderSystem::Register(BlobShadow* s) {
    AddOnce(shadows_, s);
}
void RenderSystem::Register(DirectionalLight* l) {
    AddOnce(lights_, l);
}
void RenderSystem::Register(RenderableComponent* r) {
    AddOnce(renderables_, r);
}
void RenderSystem::Register(CameraBrain* b) {
    AddOnce(brains_, b);
}
void RenderSystem::Register(VirtualCamera* v) {
    AddOnce(virtualCameras_, v);
}

std::vector<Camera*> RenderSystem::ActiveCameras() {
    Prune(cameras_);
    std::vector<Camera*> out;
    for (auto& c : cameras_)
        if (c->isActiveAndEnabled() && !c->IsPendingDestroy()) out.push_back(c.get());
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

std::vector<VirtualCamera*> RenderSystem::ActiveVirtualCameras() {
    Prune(virtualCameras_);
    std::vector<VirtualCamera*> out;
    for (auto& v : virtualCameras_)
        if (v->isActiveAndEnabled() && !v->IsPendingDestroy()) out.push_back(v.get());
    return out;
}

void RenderSystem::UpdateRig() {
    Prune(brains_);
    const float dt = scene_.clock().deltaTime;
    for (auto& b : brains_)
        if (b->isActiveAndEnabled()) b->UpdateCamera(dt);
}

void RenderSystem::BuildFrame(FrameData& frame) {
    frame.Clear();
    backend_->Size(frame.width, frame.height);
    width_ = frame.width;
    height_ = frame.height;

    Prune(lights_);
    lighting_ = defaultLighting;
    for (auto& l : lights_) {
        if (l->isActiveAndEnabled()) {
            lighting_ = l->ToLighting();
            break;
        }
    }
    frame.lighting = lighting_;

    Prune(renderers_);
    Prune(shadows_);
    Prune(renderables_);
    stats_ = RenderStats{};

    static thread_local std::vector<OpaqueItem> opaque;
    static thread_local std::map<BatchKey, uint32_t> groups;
    const Mesh* shadowQuad = Mesh::Primitive(PrimitiveShape::Plane).get();

    for (Camera* cam : ActiveCameras()) {
        CameraPass pass;
        pass.view = cam->viewMatrix();
        pass.projection = cam->projectionMatrix();
        pass.position = cam->node().position();
        pass.viewportX = int(cam->rect.x * frame.width);
        pass.viewportY = int(cam->rect.y * frame.height);
        pass.viewportW = std::max(1, int(cam->rect.width * frame.width));
        pass.viewportH = std::max(1, int(cam->rect.height * frame.height));
        pass.clear = cam->clearFlags;
        pass.background = cam->backgroundColor;
        pass.skyTop = cam->skyTop;
        pass.skyBottom = cam->skyBottom;
        pass.fogStart = cam->fogStart;
        pass.fogEnd = cam->fogEnd;
        const Planes planes = FrustumPlanes(pass.projection * pass.view);
        const uint32_t mask = cam->cullingMask;
        ++stats_.cameras;

        opaque.clear();
        groups.clear();
        for (auto& ref : renderers_) {
            MeshRenderer* r = ref.get();
            if (!r->mesh || !r->isActiveAndEnabled() || !InMask(mask, r->node().layer)) continue;
            vec3 c;
            float rad;
            r->GetWorldBounds(c, rad);
            if (!SphereVisible(planes, c, rad)) {
                ++stats_.culledRenderers;
                continue;
            }
            ++stats_.visibleRenderers;
            const glm::mat4& model = r->node().localToWorld();
            frame.keepAlive.push_back(r->mesh);
            for (auto& m : r->materials) {
                if (!m) continue;
                if (m->mainTexture) frame.keepAlive.push_back(m->mainTexture);
                BatchKey key{r->mesh.get(), m->mainTexture.get(), m->doubleSided};
                if (!m->IsTransparent()) {
                    auto [it, fresh] = groups.try_emplace(key, uint32_t(groups.size()));
                    opaque.push_back({key, it->second, MakeInstance(model, *m)});
                } else {
                    MeshBatch b{
                        key.mesh,
                        key.texture,
                        m->blend == BlendMode::Additive ? BlendMode::Additive : BlendMode::Alpha,
                        key.doubleSided,
                        uint32_t(frame.instances.size()),
                        1};
                    frame.instances.push_back(MakeInstance(model, *m));
                    pass.transparentOrder.push_back({glm::distance(pass.position, c), false,
                                                     uint32_t(pass.transparentMeshes.size())});
                    pass.transparentMeshes.push_back(b);
                }
            }
        }
        // Grouped by first appearance, not by address: the order of equal-depth surfaces
        // (tiles on a board) then never depends on where the allocator put a mesh.
        std::stable_sort(
            opaque.begin(), opaque.end(),
            [](const OpaqueItem& a, const OpaqueItem& b) { return a.group < b.group; });
        for (size_t i = 0; i < opaque.size();) {
            size_t j = i;
            MeshBatch b{opaque[i].key.mesh,
                        opaque[i].key.texture,
                        BlendMode::Opaque,
                        opaque[i].key.doubleSided,
                        uint32_t(frame.instances.size()),
                        0};
            while (j < opaque.size() && opaque[j].key == opaque[i].key) {
                frame.instances.push_back(opaque[j].data);
                ++j;
            }
            b.instanceCount = uint32_t(j - i);
            pass.opaque.push_back(b);
            i = j;
        }

        // Blob shadows: flat quads on the ground, one instanced draw.
        pass.shadowFirst = uint32_t(frame.instances.size());
        for (auto& ref : shadows_) {
            BlobShadow* s = ref.get();
            if (!s->isActiveAndEnabled() || !InMask(mask, s->node().layer)) continue;
            vec3 p = s->node().position();
            float height = std::max(0.f, p.y - s->groundY);
            float k = s->fadeHeight > 0 ? Clamp01(1.f - height / s->fadeHeight) : 1.f;
            if (k <= 0 || s->opacity <= 0) continue;
            float r = s->radius * (0.6f + 0.4f * k);
            // Pushed a little away from the sun, so the blob peeks out from under the model.
            vec2 away{lighting_.direction.x, lighting_.direction.z};
            if (glm::dot(away, away) > 1e-6f) away = glm::normalize(away) * (0.2f * r);
            vec3 c{p.x + s->offset.x + away.x, s->groundY + 0.01f, p.z + s->offset.y + away.y};
            if (!SphereVisible(planes, c, r)) continue;
            InstanceData d;
            d.model = glm::scale(glm::translate(glm::mat4(1.f), c), vec3(2 * r, 1, 2 * r));
            d.color = vec4(0, 0, 0, Clamp01(s->opacity * k));
            frame.instances.push_back(d);
        }
        pass.shadowCount = uint32_t(frame.instances.size()) - pass.shadowFirst;

        // Particles, trails, sprites.
        CameraView view;
        view.camera = cam;
        view.position = pass.position;
        view.right = cam->node().right();
        view.up = cam->node().up();
        view.forward = cam->node().forward();
        for (auto& ref : renderables_) {
            RenderableComponent* r = ref.get();
            if (!r->isActiveAndEnabled() || !InMask(mask, r->node().layer)) continue;
            DynamicBatch how;
            how.firstVertex = uint32_t(frame.dynamicVertices.size());
            r->AppendGeometry(view, frame.dynamicVertices, how);
            how.vertexCount = uint32_t(frame.dynamicVertices.size()) - how.firstVertex;
            if (how.vertexCount == 0) continue;
            pass.transparentOrder.push_back({glm::distance(pass.position, r->SortPosition()), true,
                                             uint32_t(pass.dynamics.size())});
            pass.dynamics.push_back(how);
        }
        std::stable_sort(pass.transparentOrder.begin(), pass.transparentOrder.end(),
                         [](const TransparentItem& a, const TransparentItem& b) {
                             return a.distance > b.distance;
                         });

        // Statistics: what the backend will draw for this camera.
        stats_.batches += int(pass.opaque.size());
        stats_.drawCalls += int(pass.opaque.size()) + (pass.shadowCount > 0 ? 1 : 0) +
                            int(pass.transparentOrder.size());
        for (auto& b : pass.opaque)
            stats_.triangles += int(b.mesh->triangleCount() * b.instanceCount);
        for (auto& b : pass.transparentMeshes) stats_.triangles += int(b.mesh->triangleCount());
        for (auto& d : pass.dynamics) stats_.triangles += int(d.vertexCount / 3);
        stats_.triangles += int(pass.shadowCount * shadowQuad->triangleCount());
        frame.passes.push_back(std::move(pass));
    }
}

void RenderSystem::Render() {
    UpdateRig();
    BuildFrame(*frame_);
    builtFrame_ = true;
    frameDrawn_ = false;
    if (!overlays_.empty() && backend_->kind() != RenderBackendKind::Null) {
        auto copy = overlays_;
        for (auto& o : copy)
            if (o.prepare) o.prepare(frame_->width, frame_->height);
    }
    if (drawEveryFrame_)
        DrawKeptFrame();
    else
        backend_->SkipFrame();
}

void RenderSystem::DrawKeptFrame() {
    if (!builtFrame_ || frameDrawn_) return;
    backend_->Draw(*frame_);
    if (!overlays_.empty() && backend_->kind() != RenderBackendKind::Null) {
        auto copy = overlays_;
        backend_->RunOverlays([&copy](int w, int h) {
            for (auto& o : copy) o.draw(w, h);
        });
    }
    backend_->Present();
    frameDrawn_ = true;
    if (backend_->kind() != RenderBackendKind::Null) ++framesDrawn_;
}

void RenderSystem::WaitForGpu() {
    backend_->Finish();
}

std::vector<uint8_t> RenderSystem::ReadPixels() {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    DrawKeptFrame();
    if (!builtFrame_ || !backend_->ReadPixels(px, w, h)) px.clear();
    return px;
}

vec4 RenderSystem::ReadPixel(int x, int y) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    DrawKeptFrame();
    if (!builtFrame_ || !backend_->ReadPixels(px, w, h) || x < 0 || y < 0 || x >= w || y >= h)
        return vec4(0.f);
    const uint8_t* p = &px[(size_t(h - 1 - y) * w + x) * 4];
    return vec4(p[0], p[1], p[2], p[3]) / 255.f;
}

Status RenderSystem::SaveScreenshot(const std::string& path) {
    if (backend_->kind() == RenderBackendKind::Null)
        return Status::Error("no picture to save: the renderer draws nothing (no display backend)");
    if (!builtFrame_) return Status::Error("no picture to save: nothing was drawn yet");
    DrawKeptFrame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!backend_->ReadPixels(px, w, h)) return Status::Error("cannot read the picture back");
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // Opaque PNG: the picture is what the screen shows, whatever alpha blending left.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4))
        return Status::Error("cannot write " + path);
    Log::Info("Render", "screenshot {} ({}x{})", path, w, h);
    return Status::Ok();
}

}  // namespace platform
