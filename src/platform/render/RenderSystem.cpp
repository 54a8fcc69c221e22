/*
 * Turns the scene's registered components into a FrameData and hands it to a backend. Render runs
 * once per frame: it moves the camera rig and marks a new frame, but the culling and batching wait
 * for BuildKeptFrame, called by drawing or by reading statistics or lighting. BuildFrame makes one
 * pass per active camera from meshes, shadows and dynamic geometry; BuildGeometry fills in the
 * dynamic vertices just before drawing. Three flags keep this in step: builtFrame_ (there is a
 * frame to show), frameCurrent_ (its contents are collected) and frameDrawn_ (it was presented).
 */
#include "platform/render/RenderSystem.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameData.h"
#include "platform/render/GpuMemory.h"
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
#include <unordered_map>

namespace platform {

namespace {

// Drops references whose component is gone. The collecting loops dereference their entries without
// a null check, so each list must be pruned before it is walked.
template <class T>
void Prune(std::vector<Ref<T>>& v) {
    std::erase_if(v, [](const Ref<T>& r) { return !r; });
}

// Each component registers itself once (its own flag says it did), so no search for it
// here: with a few hundred renderers, every shot made had looked through them all.
template <class T>
void AddOnce(std::vector<Ref<T>>& v, T* p) {
    v.emplace_back(p);
}

using Planes = std::array<vec4, 6>;

// Frustum planes (inward normals) of a view-projection matrix.
Planes FrustumPlanes(const glm::mat4& m) {
    // After the transpose, t[i] is a row of the matrix. A point is inside when -w <= x, y, z <= w
    // in clip space, and each of those six tests is the last row plus or minus another.
    // Normalising makes the plane test a distance in world units, which SphereVisible compares
    // with a radius.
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

// Rejects a sphere only when it lies wholly behind one plane: at distance -2, radius 1 is culled
// and radius 3 stays. A sphere near a corner may pass while out of view, which costs a draw but
// loses nothing visible.
bool SphereVisible(const Planes& planes, vec3 c, float r) {
    for (auto& p : planes)
        if (glm::dot(vec3(p), c) + p.w < -r) return false;
    return true;
}

// The range check comes first because shifting a 32-bit value by 32 or more, or by a negative
// count, is undefined.
bool InMask(uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && (mask >> layer) & 1u;
}

// What must be equal for opaque renderers to share one draw. Colour, texture offset and scale,
// emissive and unlit are left out because they travel in each InstanceData, so differently
// coloured copies of a mesh still batch together.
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

// Points into nodes and materials, so it is only good within the CollectMeshes call that filled
// it.
struct OpaqueItem {
    uint32_t group;  // batches are drawn in the order their first renderer registered
    const glm::mat4* model;
    const Material* material;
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

// Starts on the null backend, so the calls that use backend_ need no null check before Open.
RenderSystem::RenderSystem(Scene& scene) : scene_(scene), frame_(std::make_unique<FrameData>()) {
    width_ = Application::screenWidth();
    height_ = Application::screenHeight();
    backend_ = CreateNullBackend(width_, height_);
    lighting_ = defaultLighting;
}

RenderSystem::~RenderSystem() = default;

// Whatever the outcome, a usable backend is in place on return: when the GL one cannot start, the
// null one takes over at the requested size and the error is still returned. The old backend is
// destroyed before the new one is created.
Status RenderSystem::Open(const RenderSettings& settings) {
    backend_.reset();
    builtFrame_ = frameDrawn_ = false;
    // A window draws every frame. An offscreen backend draws only when a picture is asked for,
    // unless the settings say otherwise.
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
    // The callbacks capture this, so the system must outlive their use. A focus event that changes
    // nothing is dropped, so the scene is paused or resumed only on a real change.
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
    // The size is read back from the backend, which need not have got the one requested.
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

// Also forgets the kept frame, so nothing can be drawn or read until the next Render.
void RenderSystem::Close() {
    backend_ = CreateNullBackend(width_, height_);
    builtFrame_ = frameDrawn_ = false;
}

RenderBackendKind RenderSystem::backend() const {
    return backend_->kind();
}

// Ids come from a counter that removal does not turn back, so a stale id cannot remove a later
// overlay. Render calls prepare even for frames that are not drawn; draw runs only with the
// drawing.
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

// Sorted by rising depth, which is the order of the passes. The stable sort keeps cameras of equal
// depth in registration order, so they do not swap between frames.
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

// Batch keys seen in earlier frames, with the frame that last numbered them: grouping
// by first appearance costs a look-up per renderer and no allocation once the keys
// are known (a tree of fresh nodes each frame cost more than the culling).
struct RenderSystem::BatchGroups {
    struct Hash {
        size_t operator()(const BatchKey& k) const {
            return std::hash<const void*>()(k.mesh) * 31u ^ std::hash<const void*>()(k.texture) ^
                   size_t(k.doubleSided);
        }
    };
    struct Entry {
        uint64_t stamp = 0;
        uint32_t group = 0;
    };
    std::unordered_map<BatchKey, Entry, Hash> known;
    uint64_t stamp = 0;
    uint32_t next = 0;
    // Raising the stamp makes every known key count as new without visiting them. Clearing is only
    // possible here: in the middle of a pass, a key already seen would get a second group.
    void BeginPass() {
        ++stamp;
        next = 0;
        // Keys of meshes long gone pile up over many battles: start afresh now and then.
        if (known.size() > 4096) known.clear();
    }
    // The key's group in this pass, and whether it is new in this pass.
    std::pair<uint32_t, bool> Group(const BatchKey& k) {
        // A key never met starts with stamp 0, which no pass uses, so it counts as new. Keys A, B,
        // A give group 0 (new), 1 (new) and 0 (known).
        Entry& e = known[k];
        if (e.stamp == stamp) return {e.group, false};
        e.stamp = stamp;
        e.group = next++;
        return {e.group, true};
    }
};

void RenderSystem::BuildFrame(FrameData& frame) {
    frame.Clear();
    backend_->Size(frame.width, frame.height);
    width_ = frame.width;
    height_ = frame.height;

    Prune(lights_);
    // Settled before the passes because CollectShadows reads lighting_. The first active light in
    // registration order wins; without one the default applies.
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
    for (Camera* cam : ActiveCameras()) {
        frame.passes.push_back(CameraPassOf(*cam, frame));
        // This reference holds only until the next pass is added, as the vector may move its
        // elements. That is why pending geometry stores the pass's index.
        CameraPass& pass = frame.passes.back();
        const Planes planes = FrustumPlanes(pass.projection * pass.view);
        CollectMeshes(frame, pass, planes, cam->cullingMask);
        CollectShadows(frame, pass, planes, cam->cullingMask);
        CollectDynamics(frame, pass, *cam, uint32_t(frame.passes.size() - 1));
        // Farthest first, so nearer surfaces blend over those behind them. Meshes and dynamic
        // batches share this one list.
        std::stable_sort(pass.transparentOrder.begin(), pass.transparentOrder.end(),
                         [](const TransparentItem& a, const TransparentItem& b) {
                             return a.distance > b.distance;
                         });
        CountPass(pass);
    }
}

CameraPass RenderSystem::CameraPassOf(const Camera& cam, const FrameData& frame) {
    CameraPass pass;
    pass.view = cam.viewMatrix();
    pass.projection = cam.projectionMatrix();
    pass.position = cam.node().position();
    // The camera's rect is in fractions of the picture: a width of 0.5 at 1280 pixels gives 640.
    // Width and height are at least one pixel, so a tiny rect never gives an empty viewport.
    pass.viewportX = int(cam.rect.x * frame.width);
    pass.viewportY = int(cam.rect.y * frame.height);
    pass.viewportW = std::max(1, int(cam.rect.width * frame.width));
    pass.viewportH = std::max(1, int(cam.rect.height * frame.height));
    pass.clear = cam.clearFlags;
    pass.background = cam.backgroundColor;
    pass.skyTop = cam.skyTop;
    pass.skyBottom = cam.skyBottom;
    pass.fogStart = cam.fogStart;
    pass.fogEnd = cam.fogEnd;
    ++stats_.cameras;
    return pass;
}

// Meshes: culled against the view, opaque ones batched by mesh, texture and sidedness
// (one instanced draw each), transparent ones one draw each, sorted with the rest.
void RenderSystem::CollectMeshes(FrameData& frame, CameraPass& pass, const Planes& planes,
                                 uint32_t mask) {
    // Kept between calls only for their capacity. groupFill needs no clearing here because it is
    // assigned afresh below.
    static thread_local std::vector<OpaqueItem> opaque;
    static thread_local std::vector<BatchKey> groupKeys;  // by group
    static thread_local std::vector<uint32_t> groupFill;  // by group: next instance slot
    opaque.clear();
    groupKeys.clear();
    if (!groups_) groups_ = std::make_unique<BatchGroups>();
    BatchGroups& groups = *groups_;
    groups.BeginPass();
    for (auto& ref : renderers_) {
        MeshRenderer* r = ref.get();
        if (!r->mesh || !r->isActiveAndEnabled() || !InMask(mask, r->node().layer)) continue;
        vec3 c;
        float rad;
        r->GetWorldBounds(c, rad);
        if (!SphereVisible(planes, c, rad)) {
            // Counted per camera, so a renderer outside two cameras' views adds two.
            ++stats_.culledRenderers;
            continue;
        }
        ++stats_.visibleRenderers;
        const glm::mat4& model = r->node().localToWorld();
        bool meshKept = false;
        // Each material draws the whole mesh again, so two materials make two instances.
        for (auto& m : r->materials) {
            if (!m) continue;
            // Raw pointers: the frame may be drawn after a renderer has let go of its mesh or
            // texture, so keepAlive must hold an owner for each one used.
            BatchKey key{r->mesh.get(), m->mainTexture.get(), m->doubleSided};
            if (!m->IsTransparent()) {
                auto [group, fresh] = groups.Group(key);
                // A batch's mesh and texture are kept alive once, by its first renderer.
                if (fresh) {
                    frame.keepAlive.push_back(r->mesh);
                    if (m->mainTexture) frame.keepAlive.push_back(m->mainTexture);
                    meshKept = true;
                    groupKeys.push_back(key);
                }
                opaque.push_back({group, &model, m.get()});
            } else {
                if (!meshKept) frame.keepAlive.push_back(r->mesh);
                meshKept = true;
                if (m->mainTexture) frame.keepAlive.push_back(m->mainTexture);
                MeshBatch b{
                    key.mesh,
                    key.texture,
                    m->blend == BlendMode::Additive ? BlendMode::Additive : BlendMode::Alpha,
                    key.doubleSided,
                    uint32_t(frame.instances.size()),
                    1};
                // Transparent instances are written at once, one slot each, ahead of the opaque
                // block. firstInstance was taken from the size before this push, as is the order
                // entry's index from transparentMeshes below.
                frame.instances.push_back(MakeInstance(model, *m));
                pass.transparentOrder.push_back({glm::distance(pass.position, c), false,
                                                 uint32_t(pass.transparentMeshes.size())});
                pass.transparentMeshes.push_back(b);
            }
        }
    }
    // Grouped by first appearance, not by address: the order of equal-depth surfaces
    // (tiles on a board) then never depends on where the allocator put a mesh. Within a
    // group, in registration order. A counting sort: each instance written once, in place.
    const uint32_t base = uint32_t(frame.instances.size());
    // groupFill first holds each group's count, then its next free slot. With base 5 and items in
    // groups 0, 1, 0 the counts are 2 and 1, the groups start at 5 and 7, and the items go to
    // slots 5, 7 and 6.
    groupFill.assign(groupKeys.size(), 0);
    for (const OpaqueItem& o : opaque) ++groupFill[o.group];
    uint32_t at = base;
    for (size_t g = 0; g < groupKeys.size(); ++g) {
        const uint32_t count = groupFill[g];
        pass.opaque.push_back(MeshBatch{groupKeys[g].mesh, groupKeys[g].texture, BlendMode::Opaque,
                                        groupKeys[g].doubleSided, at, count});
        groupFill[g] = at;
        at += count;
    }
    frame.instances.resize(at);
    for (const OpaqueItem& o : opaque)
        frame.instances[groupFill[o.group]++] = MakeInstance(*o.model, *o.material);
}

// Blob shadows: flat quads on the ground, one instanced draw.
void RenderSystem::CollectShadows(FrameData& frame, CameraPass& pass, const Planes& planes,
                                  uint32_t mask) {
    // The shadows are described by a first index and a count, so nothing else may append instances
    // until the loop is done.
    pass.shadowFirst = uint32_t(frame.instances.size());
    for (auto& ref : shadows_) {
        BlobShadow* s = ref.get();
        if (!s->isActiveAndEnabled() || !InMask(mask, s->node().layer)) continue;
        vec3 p = s->node().position();
        float height = std::max(0.f, p.y - s->groundY);
        // Fades and shrinks with height: 1 m up with a fadeHeight of 4 gives k = 0.75 and 0.9 of
        // the radius. A fadeHeight of zero or less turns fading off, which also avoids the
        // division by zero.
        float k = s->fadeHeight > 0 ? Clamp01(1.f - height / s->fadeHeight) : 1.f;
        if (k <= 0 || s->opacity <= 0) continue;
        float r = s->radius * (0.6f + 0.4f * k);
        // Pushed a little away from the sun, so the blob peeks out from under the model.
        vec2 away{lighting_.direction.x, lighting_.direction.z};
        // A light from straight above has no horizontal direction to normalise, so its blob stays
        // centred.
        if (glm::dot(away, away) > 1e-6f) away = glm::normalize(away) * (0.2f * r);
        // Lifted slightly, as a quad level with the ground would flicker against it in the depth
        // test.
        vec3 c{p.x + s->offset.x + away.x, s->groundY + 0.01f, p.z + s->offset.y + away.y};
        if (!SphereVisible(planes, c, r)) continue;
        InstanceData d;
        d.model = glm::scale(glm::translate(glm::mat4(1.f), c), vec3(2 * r, 1, 2 * r));
        d.color = vec4(0, 0, 0, Clamp01(s->opacity * k));
        frame.instances.push_back(d);
    }
    pass.shadowCount = uint32_t(frame.instances.size()) - pass.shadowFirst;
}

// Particles, trails, sprites: their place in the frame's vertices now, from their
// counts; their triangles when the frame is drawn (BuildGeometry).
void RenderSystem::CollectDynamics(FrameData& frame, CameraPass& pass, const Camera& cam,
                                   uint32_t passIndex) {
    CameraView view;
    view.camera = &cam;
    view.position = pass.position;
    view.right = cam.node().right();
    view.up = cam.node().up();
    view.forward = cam.node().forward();
    for (auto& ref : renderables_) {
        RenderableComponent* r = ref.get();
        if (!r->isActiveAndEnabled() || !InMask(cam.cullingMask, r->node().layer)) continue;
        DynamicBatch how;
        // The count reserves a range before any vertex exists. Sources of 12 and 6 vertices get
        // first vertices 0 and 12, and the total becomes 18.
        how.vertexCount = r->VertexCount(view);
        if (how.vertexCount == 0) continue;
        how.firstVertex = frame.dynamicVertexCount;
        frame.dynamicVertexCount += how.vertexCount;
        frame.pendingGeometry.push_back(
            {Ref<RenderableComponent>(r), view, passIndex, uint32_t(pass.dynamics.size())});
        pass.transparentOrder.push_back({glm::distance(pass.position, r->SortPosition()), true,
                                         uint32_t(pass.dynamics.size())});
        pass.dynamics.push_back(how);
    }
}

// Runs once per built frame; the flag makes later calls return at once. Sources are visited in the
// order their ranges were handed out, so each one appends exactly where its range begins.
void RenderSystem::BuildGeometry(FrameData& frame) {
    if (frame.geometryBuilt) return;
    frame.geometryBuilt = true;
    frame.dynamicVertices.clear();
    frame.dynamicVertices.reserve(frame.dynamicVertexCount);
    for (const FrameData::PendingGeometry& g : frame.pendingGeometry) {
        DynamicBatch& how = frame.passes[g.pass].dynamics[g.index];
        // Saved because AppendGeometry receives the whole batch to fill in texture, shape and
        // blend, and could overwrite the range too.
        const uint32_t first = how.firstVertex, count = how.vertexCount;
        if (RenderableComponent* r = g.source.get())
            r->AppendGeometry(g.view, frame.dynamicVertices, how);
        how.firstVertex = first;
        how.vertexCount = count;
        // Exactly the vertices counted: a source changed or gone since then (a test
        // reading a frame after touching the scene) leaves no gap for the next one.
        frame.dynamicVertices.resize(size_t(first) + count,
                                     DynamicVertex{vec3(0.f), vec2(0.f), vec4(0.f)});
    }
}

// Statistics: what the backend will draw for this camera.
void RenderSystem::CountPass(const CameraPass& pass) {
    // Opaque batches and the shadows cost one draw call each, however many instances they hold;
    // every transparent entry costs its own.
    const Mesh* shadowQuad = Mesh::Primitive(PrimitiveShape::Plane).get();
    stats_.batches += int(pass.opaque.size());
    stats_.drawCalls += int(pass.opaque.size()) + (pass.shadowCount > 0 ? 1 : 0) +
                        int(pass.transparentOrder.size());
    for (auto& b : pass.opaque) stats_.triangles += int(b.mesh->triangleCount() * b.instanceCount);
    for (auto& b : pass.transparentMeshes) stats_.triangles += int(b.mesh->triangleCount());
    for (auto& d : pass.dynamics) stats_.triangles += int(d.vertexCount / 3);
    stats_.triangles += int(pass.shadowCount * shadowQuad->triangleCount());
}

// Call once per frame, after the scene has updated. Collecting later means the frame shows the
// scene as it is when first needed, so changes made between this call and a late draw or stats()
// are included.
void RenderSystem::Render() {
    UpdateRig();
    // The frame's culling and batching wait until someone needs them: the drawing (every
    // frame in a window), or a look at the statistics or the lighting.
    backend_->Size(frame_->width, frame_->height);
    width_ = frame_->width;
    height_ = frame_->height;
    builtFrame_ = true;
    frameCurrent_ = false;
    frameDrawn_ = false;
    if (!overlays_.empty() && backend_->kind() != RenderBackendKind::Null) {
        // Iterates over a copy so that a callback may add or remove overlays without invalidating
        // the loop.
        auto copy = overlays_;
        for (auto& o : copy)
            if (o.prepare) o.prepare(frame_->width, frame_->height);
    }
    if (backend_->kind() == RenderBackendKind::Null) return;  // nothing is ever drawn
    if (drawEveryFrame_)
        DrawKeptFrame();
    else
        backend_->SkipFrame();
}

// Const so that the getters can trigger it; the work happens at most once per Render. Before the
// first Render it does nothing, and the getters return their initial values.
void RenderSystem::BuildKeptFrame() const {
    if (!builtFrame_ || frameCurrent_) return;
    auto* self = const_cast<RenderSystem*>(this);
    self->BuildFrame(*self->frame_);
    self->frameCurrent_ = true;
}

const RenderStats& RenderSystem::stats() const {
    BuildKeptFrame();
    return stats_;
}

const Lighting& RenderSystem::lighting() const {
    BuildKeptFrame();
    return lighting_;
}

// Draws and presents the kept frame at most once, so several readbacks in a row cost one drawing.
// The order matters: vertices before Draw, overlays on top of the scene, then Present.
void RenderSystem::DrawKeptFrame() {
    if (!builtFrame_ || frameDrawn_) return;
    BuildKeptFrame();
    if (backend_->kind() != RenderBackendKind::Null) BuildGeometry(*frame_);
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

RenderSystem::GpuBytes RenderSystem::gpuBytes() const {
    if (backend_->kind() == RenderBackendKind::Null) return {};
    return {gpumem::Total(gpumem::Kind::Buffer), gpumem::Total(gpumem::Kind::Texture),
            gpumem::Total(gpumem::Kind::Renderbuffer)};
}

void RenderSystem::WaitForGpu() {
    backend_->Finish();
}

// Empty when there is no frame yet or the backend has no picture. In on-demand mode this call is
// what causes the drawing.
std::vector<uint8_t> RenderSystem::ReadPixels() {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    DrawKeptFrame();
    if (!builtFrame_ || !backend_->ReadPixels(px, w, h)) px.clear();
    return px;
}

// Here y counts from the bottom while the rows come from the top, so y = 0 in a picture 100 high
// reads row 99. The whole picture is read back on each call; for many pixels use ReadPixels once.
// Outside the picture the result is transparent black.
vec4 RenderSystem::ReadPixel(int x, int y) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    DrawKeptFrame();
    // The readback must come before the range checks, because it fills in w and h.
    if (!builtFrame_ || !backend_->ReadPixels(px, w, h) || x < 0 || y < 0 || x >= w || y >= h)
        return vec4(0.f);
    const uint8_t* p = &px[(size_t(h - 1 - y) * w + x) * 4];
    return vec4(p[0], p[1], p[2], p[3]) / 255.f;
}

// Fails without drawing when the backend is null or no frame was rendered. Otherwise it draws the
// kept frame if needed, so it also works when frames are not drawn by themselves.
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
    // The error code keeps a failed directory from throwing; the write below then fails and
    // reports the path.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // Opaque PNG: the picture is what the screen shows, whatever alpha blending left.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4))
        return Status::Error("cannot write " + path);
    Log::Info("Render", "screenshot {} ({}x{})", path, w, h);
    return Status::Ok();
}

}  // namespace platform
