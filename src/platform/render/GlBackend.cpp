// The GL backend: draws every frame into one framebuffer object of the picture's size
// (which screenshots read back), multisampled, and resolves it; a window then has it
// copied onto its surface. The platform's side (the context, the window or the page's
// canvas, their events and the present) is the device's (GlDevice.h), the shaders'
// sources are GlShaders.cpp's; this file holds the program cache, the uploads, the
// draw state, the frame target and the passes.
#include "platform/core/Log.h"
#include "platform/render/GlDevice.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlShaders.h"
#include "platform/render/GlStateCache.h"
#include "platform/render/GlTexture.h"
#include "platform/render/GpuMemory.h"
#include "platform/render/GpuRelease.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Texture.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

using gl::kMeshVS;
using gl::MeshProgram;
using gl::MeshSource;

// ---- the program cache ----

// The shared GPU programs and scratch buffers (made once with the context).
struct Programs {
    bool ready = false;
    MeshProgram mesh;          // untextured draws
    MeshProgram texturedMesh;  // draws with a picture
    GLuint instanceVbo = 0, dynamicVbo = 0, dynamicColorVbo = 0, dynamicVao = 0;
    GLuint whiteVbo = 0;       // white per-vertex colours for meshes
    size_t whiteVertices = 0;  // how many it holds
};
// Objects of the process's one GL context, so the process's as that context is (see
// GlDevice.h): compiled once, not again for every engine context a test makes.
Programs g_programs;

bool MakePrograms(std::string& error) {
    Programs& p = g_programs;
    if (p.ready) return true;
    p.mesh.id = gl::LinkProgram(kMeshVS, MeshSource(false).c_str(), error);
    if (!p.mesh.id) return false;
    p.mesh.Locate();
    p.texturedMesh.id = gl::LinkProgram(kMeshVS, MeshSource(true).c_str(), error);
    if (!p.texturedMesh.id) return false;
    p.texturedMesh.Locate();
    glGenBuffers(1, &p.instanceVbo);
    glGenBuffers(1, &p.dynamicVbo);
    glGenBuffers(1, &p.dynamicColorVbo);
    glGenBuffers(1, &p.whiteVbo);
    glGenVertexArrays(1, &p.dynamicVao);
    glBindVertexArray(p.dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, p.dynamicVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          reinterpret_cast<void*>(offsetof(DynamicVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          reinterpret_cast<void*>(offsetof(DynamicVertex, uv)));
    // The colours from a second copy of the same vertices, so that, as in a mesh's
    // array, they come from a buffer of their own (a driver merges attributes that
    // share a buffer into one binding, which would make the layouts differ).
    glBindBuffer(GL_ARRAY_BUFFER, p.dynamicColorVbo);
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          reinterpret_cast<void*>(offsetof(DynamicVertex, color)));
    for (GLuint a = 2; a <= 8; ++a) {  // the instance, from the instance buffer
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    p.ready = true;
    return true;
}

void ReleasePending() {
    auto& p = gpu::Pending();
    for (unsigned b : p.buffers) gpumem::Forget(gpumem::Kind::Buffer, b);
    if (!p.buffers.empty()) glDeleteBuffers(GLsizei(p.buffers.size()), p.buffers.data());
    if (!p.vertexArrays.empty())
        glDeleteVertexArrays(GLsizei(p.vertexArrays.size()), p.vertexArrays.data());
    p.buffers.clear();
    p.vertexArrays.clear();
    gl::ReleaseFreedTextures();
}

// The white colours' buffer holds at least n vertices' worth. Vertex arrays keep
// pointing at it when it grows: the name stays.
void EnsureWhiteVertices(size_t n) {
    Programs& p = g_programs;
    if (n <= p.whiteVertices) return;
    const size_t count = std::max<size_t>(n, 2 * p.whiteVertices);
    const std::vector<vec4> white(count, vec4(1.f));
    glBindBuffer(GL_ARRAY_BUFFER, p.whiteVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(vec4)), white.data(), GL_STATIC_DRAW);
    gpumem::Set(gpumem::Kind::Buffer, p.whiteVbo, count * sizeof(vec4));
    p.whiteVertices = count;
}

// A mesh's vertices into its buffer; a cached primitive's CPU copy is made for the
// upload and released after it (see Mesh.h). Drawn in order, without an index buffer.
void Upload(const Mesh& m) {
    if (m.gpuVao && m.gpuVersion == m.version) return;
    if (!m.gpuVao) {
        glGenVertexArrays(1, &m.gpuVao);
        glGenBuffers(1, &m.gpuVbo);
    }
    const std::vector<MeshVertex>& vertices = m.Vertices();
    glBindVertexArray(m.gpuVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.gpuVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    gpumem::Set(gpumem::Kind::Buffer, m.gpuVbo, vertices.size() * sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    EnsureWhiteVertices(vertices.size());
    glBindBuffer(GL_ARRAY_BUFFER, g_programs.whiteVbo);
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(vec4), nullptr);
    for (GLuint a = 2; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    m.gpuVersion = m.version;
    m.ReleaseVertices();
}

// The fixed-function states the scene draws with. Mesa's software renderer compiles
// a fragment shader variant for each program, blend, depth and texture state it meets
// (tens of milliseconds each); WarmUp meets every pair the scene uses while the game
// starts, so that no frame compiles one, and there are few of them:
//   Opaque    the sky and meshes: depth tested and written, no blending
//   Blended   meshes, blob shadows, particles and trails: depth tested, not written,
//             blended premultiplied. Alpha and additive are then one state and the
//             shader picks (uBlend) what it writes:
//               alpha     (rgb * a, a)  ->  rgb * a + dst * (1 - a), as usual
//               additive  (rgb * a, 0)  ->  rgb * a + dst, the alpha left as it was
// Untextured draws use the plain mesh program, which samples nothing. The game's
// meshes and particles have no pictures of their own; a textured one meets the
// textured program's variants (the sampled texture's kind is part of one too) when
// first drawn.
enum class DrawState { Opaque, Blended };

void Apply(gl::StateCache& gl, DrawState s) {
    switch (s) {
        case DrawState::Opaque:
            gl.Enable(GL_DEPTH_TEST, true);
            gl.DepthFunc(GL_LEQUAL);
            gl.DepthMask(true);
            gl.Enable(GL_BLEND, false);
            break;
        case DrawState::Blended:
            gl.Enable(GL_DEPTH_TEST, true);
            gl.DepthFunc(GL_LEQUAL);
            gl.DepthMask(false);
            gl.Enable(GL_BLEND, true);
            gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
}

// The shaders' uBlend for a blend mode (see DrawState).
GLint BlendUniform(BlendMode b) {
    return b == BlendMode::Additive ? 2 : b == BlendMode::Alpha ? 1 : 0;
}

// ---- the backend ----

class GlBackend final : public RenderBackend {
public:
    GlBackend(RenderBackendKind kind, int w, int h, int samples, WindowCallbacks cb)
        : kind_(kind), callbacks_(std::move(cb)), w_(w), h_(h) {
        GLint maxSamples = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples_ = std::max(1, std::min(samples, int(maxSamples)));
        if (kind_ == RenderBackendKind::Window) {
            int dw = 0, dh = 0;
            samples_ = gldevice::WindowSamples(samples_);
            gldevice::DrawableSize(dw, dh);
            gldevice::NoteWindowFrame(dw, dh, samples_);
            gldevice::WatchWindow({[this] {
                                       if (callbacks_.onQuit) callbacks_.onQuit();
                                   },
                                   [this](bool focused) {
                                       if (callbacks_.onFocus) callbacks_.onFocus(focused);
                                   },
                                   [this] { CheckResize(); }});
            if (dw > 0 && dh > 0) w_ = dw, h_ = dh;
        }
        MakeTarget();
        WarmUp();
    }
    ~GlBackend() override {
        if (kind_ == RenderBackendKind::Window) gldevice::UnwatchWindow();
        MakeCurrent();
        for (unsigned rb : {color_, depth_, resolveColor_})
            gpumem::Forget(gpumem::Kind::Renderbuffer, rb);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &color_);
        glDeleteRenderbuffers(1, &depth_);
        if (resolveFbo_ != fbo_) glDeleteFramebuffers(1, &resolveFbo_);
        if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
        gldevice::SetInUse(false);
    }

    RenderBackendKind kind() const override { return kind_; }
    void Size(int& w, int& h) const override {
        w = w_;
        h = h_;
    }

    void Draw(const FrameData& f) override;
    void RunOverlays(const std::function<void(int, int)>& fn) override {
        MakeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, w_, h_);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glUseProgram(0);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        fn(w_, h_);
    }
    void Present() override {
        MakeCurrent();
        if (kind_ != RenderBackendKind::Window) {
            Resolve();
            // Finished, not only flushed: the software renderer would start on the next
            // frame while its threads still draw this one, holding the working memory of
            // two frames (about 2.5 MB) at once, for no gain in a headless run's speed.
            glFinish();
            return;
        }
        int dw = 0, dh = 0;
        gldevice::SurfaceSize(dw, dh);
        if (gldevice::PresentDirect(fbo_, samples_, w_, h_, dw, dh)) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Resolve());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w_, h_, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        gldevice::Swap();
    }
    void SkipFrame() override {
        MakeCurrent();
        ReleasePendingArrays();
    }
    void Finish() override {
        MakeCurrent();
        glFinish();
    }
    bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) override {
        w = w_;
        h = h_;
        rgba.resize(size_t(w) * h * 4);
        MakeCurrent();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Resolve());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // GL's rows run bottom to top; pictures run top to bottom.
        const size_t row = size_t(w) * 4;
        std::vector<uint8_t> tmp(row);
        for (int y = 0; y < h / 2; ++y) {
            uint8_t* a = &rgba[size_t(y) * row];
            uint8_t* b = &rgba[size_t(h - 1 - y) * row];
            std::memcpy(tmp.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, tmp.data(), row);
        }
        return true;
    }

private:
    // Other code (tests' own contexts) may have made another context current.
    static void MakeCurrent() { gldevice::MakeCurrent(); }
    void CheckResize() {
        int dw = 0, dh = 0;
        gldevice::DrawableSize(dw, dh);
        if (dw <= 0 || dh <= 0 || (dw == w_ && dh == h_)) return;
        gldevice::ResizeSurface(dw, dh);
        w_ = dw;
        h_ = dh;
        MakeTarget();
        if (callbacks_.onResize) callbacks_.onResize(w_, h_);
    }
    void MakeTarget() {
        auto storage = [](GLuint rb, int samples, GLenum format, int w, int h) {
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            if (samples > 1)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
            // Four bytes a sample for both formats (RGBA8, depth 24 + stencil 8).
            gpumem::Set(gpumem::Kind::Renderbuffer, rb,
                        size_t(w) * size_t(h) * 4u * size_t(std::max(samples, 1)));
        };
        if (!fbo_) {
            glGenFramebuffers(1, &fbo_);
            glGenRenderbuffers(1, &color_);
            glGenRenderbuffers(1, &depth_);
            if (samples_ > 1) {
                glGenFramebuffers(1, &resolveFbo_);
                glGenRenderbuffers(1, &resolveColor_);
            }
        }
        storage(color_, samples_, gldevice::FrameColorFormat(), w_, h_);
        storage(depth_, samples_, GL_DEPTH24_STENCIL8, w_, h_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("Render", "the {}x{} frame target is incomplete", w_, h_);
        if (samples_ > 1) {
            storage(resolveColor_, 1, gldevice::FrameColorFormat(), w_, h_);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      resolveColor_);
        } else {
            resolveFbo_ = fbo_;
        }
        resolved_ = false;
    }
    // The picture as shown: the multisampled frame averaged into the resolve target.
    GLuint Resolve() {
        if (samples_ > 1 && !resolved_) {
            if (!resolveMet_) MeetResolve();
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        resolved_ = true;
        return resolveFbo_;
    }
    // Before the first resolve. The software renderer compiles the resolve's shader
    // variant when it first meets it (about 25 ms), and a resolve of the frame first waits
    // for the frame to be rasterised; done in that order, nothing overlaps. So the frame
    // goes to the rasteriser's threads, and a stand-in of its kind (multisampled, the
    // same format, sides that are powers of two where the frame's are: the kind of
    // texture it reads is part of the variant) is resolved meanwhile. The frame's own
    // resolve then finds its variant made.
    void MeetResolve() {
        resolveMet_ = true;
        glFlush();
        auto side = [](int n) { return (n & (n - 1)) == 0 ? 4 : 3; };
        const int w = side(w_), h = side(h_);
        GLuint fb[2], rb[2];
        glGenFramebuffers(2, fb);
        glGenRenderbuffers(2, rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, gldevice::FrameColorFormat(), w,
                                         h);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, gldevice::FrameColorFormat(), w, h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fb[0]);
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  rb[0]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb[1]);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  rb[1]);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glDeleteFramebuffers(2, fb);
        glDeleteRenderbuffers(2, rb);
    }
    // The bound vertex array's instance attributes (2..8) at the frame's instance
    // `first`. They are the array's own state and the instance buffer keeps its name
    // when refilled, so an array drawn from the same instance as before (a still scene
    // draws its batches in the same order every frame) keeps its pointers.
    void BindInstances(GLuint vao, uint32_t first) {
        if (vao >= instanceBase_.size()) instanceBase_.resize(vao + 64, 0);
        if (instanceBase_[vao] == first + 1) return;
        instanceBase_[vao] = first + 1;
        gl_.BindArrayBuffer(g_programs.instanceVbo);
        const size_t base = size_t(first) * sizeof(InstanceData);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + c * sizeof(vec4)));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, uv)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, params)));
    }
    // Draws once in every DrawState and vertex layout the scene uses, into the frame
    // target (its format and samples are part of what a variant is made for) but
    // drawing nothing: one instance squashed to a point, inside an empty scissor box.
    // The software renderer compiles their shader variants now, while the game starts,
    // not in the frame (a battle's, say) that first draws with one. Once they are made,
    // this costs microseconds.
    void WarmUp() {
        gl_.Forget();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, w_, h_);
        gl_.Enable(GL_SCISSOR_TEST, true);
        glScissor(0, 0, 0, 0);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        FrameData none;
        none.instances.push_back({glm::mat4(0.f), vec4(0.f), vec4(0.f), vec4(0.f)});
        none.dynamicVertices.resize(3);
        UploadInstances(none);
        UploadDynamicVertices(none);
        const glm::mat4 vp(1.f);
        const Mesh* quad = Mesh::Primitive(PrimitiveShape::Plane).get();
        Apply(gl_, DrawState::Opaque);
        UseMeshProgram(Lighting{}, CameraPass{}, vp);
        DrawMeshBatch({quad, nullptr, BlendMode::Opaque, false, 0, 1});
        Apply(gl_, DrawState::Blended);
        DrawShadows(quad, 0, 1);
        DrawMeshBatch({quad, nullptr, BlendMode::Alpha, false, 0, 1});
        UseDynamicGeometry();
        DrawDynamic({nullptr, DynamicShape::SoftDisc, BlendMode::Alpha, 0, 3});
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
        gl_.Forget();
    }
    // The sky of a pass is a quad (the plane primitive) on its far plane, drawn as
    // an opaque mesh: it shares their program, shader variant and vertex layout, so
    // it costs the software renderer no compile of its own. Its corners are the
    // screen's, at a depth just short of the far end (1 would round past it and be
    // clipped): it hides only what lies in the last 1/200000 of the depth range
    // (with the default 0.3 to 300 m, beyond 298.5 m). The transform takes the plane
    // into clip space, then back through the
    // inverse view-projection: a homogeneous point, whose w is the same all over
    // the far plane, for any camera.
    static constexpr float kSkyDepth = 1.f - 1e-5f;  // clip z / w
    static glm::mat4 SkyTransform(const glm::mat4& invViewProj) {
        glm::mat4 toClip(0.f);
        toClip[0][0] = 2.f;  // the plane's x, -0.5..0.5, to clip x
        toClip[2][1] = 2.f;  // its z to clip y
        toClip[3][2] = kSkyDepth;
        toClip[3][3] = 1.f;
        return invViewProj * toClip;
    }
    // The frame's instances, then the dynamic geometry's, then one sky instance per
    // pass that has a sky.
    void UploadInstances(const FrameData& f) {
        std::vector<InstanceData>& all = scratchInstances_;
        all.assign(f.instances.begin(), f.instances.end());
        dynamicInstance_ = uint32_t(all.size());
        all.push_back({glm::mat4(1.f), vec4(1.f), vec4(0, 0, 1, 1), vec4(0, 1, 1, 0)});
        skyInstances_ = uint32_t(all.size());
        for (const CameraPass& pass : f.passes) {
            if (pass.clear != CameraClear::Sky) continue;
            const glm::mat4 inv = glm::inverse(pass.projection * pass.view);
            all.push_back({SkyTransform(inv), vec4(1.f), vec4(0, 0, 1, 1), vec4(0, 1, 1, 0)});
        }
        gl_.BindArrayBuffer(g_programs.instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(all.size() * sizeof(InstanceData)),
                     all.empty() ? nullptr : all.data(), GL_STREAM_DRAW);
        gpumem::Set(gpumem::Kind::Buffer, g_programs.instanceVbo,
                    all.size() * sizeof(InstanceData));
    }
    void UploadDynamicVertices(const FrameData& f) {
        const GLsizeiptr size = GLsizeiptr(f.dynamicVertices.size() * sizeof(DynamicVertex));
        const void* data = f.dynamicVertices.empty() ? nullptr : f.dynamicVertices.data();
        for (GLuint vbo : {g_programs.dynamicVbo, g_programs.dynamicColorVbo}) {
            gl_.BindArrayBuffer(vbo);
            glBufferData(GL_ARRAY_BUFFER, size, data, GL_STREAM_DRAW);
            gpumem::Set(gpumem::Kind::Buffer, vbo, size_t(size));
        }
    }
    // With the mesh program in use and DrawState::Opaque, on a cleared depth buffer.
    void DrawSky(const CameraPass& pass, uint32_t instance) {
        const MeshProgram& prog = UseMesh(false);
        // The far plane's w: the sky transform takes the plane's centre (its origin) to
        // clip (0, 0, kSkyDepth, 1) and back, so it is the w of the transform's last column.
        const float w = scratchInstances_[instance].model[3].w;
        gl_.Uniform1i(prog.shape, 3);
        gl_.Uniform3fv(prog.skyTop, &pass.skyTop.r);
        gl_.Uniform3fv(prog.skyBottom, &pass.skyBottom.r);
        gl_.Uniform1f(prog.skyW, w);
        DrawMeshBatch({Mesh::Primitive(PrimitiveShape::Plane).get(), nullptr, BlendMode::Opaque,
                       true, instance, 1});
        gl_.Uniform1i(prog.shape, 0);
    }
    // With the mesh program in use and DrawState::Blended.
    void DrawShadows(const Mesh* quad, uint32_t first, uint32_t count) {
        const MeshProgram& prog = UseMesh(false);
        gl_.Enable(GL_POLYGON_OFFSET_FILL, true);
        glPolygonOffset(-1.f, -4.f);
        gl_.Uniform1i(prog.shape, 1);
        DrawMeshBatch({quad, nullptr, BlendMode::Alpha, true, first, count});
        gl_.Uniform1i(prog.shape, 0);
        gl_.Enable(GL_POLYGON_OFFSET_FILL, false);
    }
    // With the mesh program in use: the dynamic geometry's vertex array, as one
    // instance (see kMeshVS).
    void UseDynamicGeometry() {
        gl_.BindVertexArray(g_programs.dynamicVao);
        BindInstances(g_programs.dynamicVao, dynamicInstance_);
        gl_.Enable(GL_CULL_FACE, false);
    }
    // With the mesh program in use, UseDynamicGeometry and DrawState::Blended.
    void DrawDynamic(const DynamicBatch& d) {
        const GLuint texture = BindPicture(d.shape == DynamicShape::Textured ? d.texture : nullptr);
        const MeshProgram& prog = UseMesh(texture != 0);
        gl_.Uniform1i(prog.blend,
                      BlendUniform(d.blend == BlendMode::Opaque ? BlendMode::Alpha : d.blend));
        gl_.Uniform1i(prog.shape, d.shape == DynamicShape::SoftDisc ? 2 : 0);
        glDrawArrays(GL_TRIANGLES, GLint(d.firstVertex), GLsizei(d.vertexCount));
        gl_.Uniform1i(prog.shape, 0);
    }
    // With the mesh program in use and the state of the batch's blend mode applied.
    void DrawMeshBatch(const MeshBatch& b) {
        const GLuint texture = BindPicture(b.texture);
        const MeshProgram& prog = UseMesh(texture != 0);
        if (!b.mesh->gpuVao || b.mesh->gpuVersion != b.mesh->version) {
            Upload(*b.mesh);  // binds a vertex array and buffers of its own
            gl_.ForgetBuffers();
            ForgetInstances(b.mesh->gpuVao);
        }
        gl_.BindVertexArray(b.mesh->gpuVao);
        BindInstances(b.mesh->gpuVao, b.firstInstance);
        gl_.Enable(GL_CULL_FACE, !b.doubleSided);
        gl_.Uniform1i(prog.blend, BlendUniform(b.blend));
        glDrawArraysInstanced(GL_TRIANGLES, 0, GLsizei(b.mesh->triangleCount() * 3),
                              GLsizei(b.instanceCount));
    }
    // The pass's uniforms in both builds of the mesh program; the plain one in use.
    void UseMeshProgram(const Lighting& l, const CameraPass& pass, const glm::mat4& vp) {
        const vec3 dir = glm::normalize(l.direction);
        const vec3 lc = l.color * l.intensity;
        const vec3 sky = l.ambientSky * l.ambientIntensity,
                   ground = l.ambientGround * l.ambientIntensity;
        const vec3 fogColor =
            vec3(pass.clear == CameraClear::Sky ? pass.skyBottom : pass.background);
        for (const MeshProgram* prog : {&g_programs.texturedMesh, &g_programs.mesh}) {
            gl_.UseProgram(prog->id);
            gl_.UniformMatrix4fv(prog->viewProj, &vp[0][0]);
            gl_.Uniform3fv(prog->camPos, &pass.position[0]);
            gl_.Uniform3fv(prog->lightDir, &dir[0]);
            gl_.Uniform3fv(prog->lightColor, &lc[0]);
            gl_.Uniform3fv(prog->ambSky, &sky[0]);
            gl_.Uniform3fv(prog->ambGround, &ground[0]);
            gl_.Uniform1i(prog->tex, 0);
            gl_.Uniform1i(prog->shape, 0);
            gl_.Uniform3fv(prog->fogColor, &fogColor[0]);
            gl_.Uniform2f(prog->fog, pass.fogStart, pass.fogEnd);
        }
    }
    // The build of the mesh program for a draw with or without a picture, put in use.
    const MeshProgram& UseMesh(bool textured) {
        const MeshProgram& prog = textured ? g_programs.texturedMesh : g_programs.mesh;
        gl_.UseProgram(prog.id);
        return prog;
    }
    // A draw's picture on unit 0, its GL name; 0 for none, when nothing is bound (the
    // plain mesh program samples nothing). Unit 0 is made active first, since an
    // upload binds on the active unit.
    GLuint BindPicture(const Texture* t) {
        if (!t || !t->IsComplete() || t->channels != 4) return 0;
        gl_.ActivateUnit0();
        const GLuint name = gl::TextureName(*t, gl::Mipmaps::Yes);
        gl_.BindTexture0(name);
        return name;
    }

    RenderBackendKind kind_;
    WindowCallbacks callbacks_;
    int w_, h_;
    int samples_ = 1;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;  // where frames are drawn (multisampled)
    GLuint resolveFbo_ = 0, resolveColor_ = 0;
    bool resolved_ = false;
    bool resolveMet_ = false;       // MeetResolve done
    uint32_t dynamicInstance_ = 0;  // the dynamic geometry's instance, after the frame's
    uint32_t skyInstances_ = 0;     // the first pass's sky instance, after that
    std::vector<InstanceData> scratchInstances_;
    gl::StateCache gl_;  // valid within a Draw or WarmUp
    // Per vertex array name: 1 + the instance its instance attributes point at, 0 not
    // known. Names of deleted arrays are forgotten (ReleasePendingArrays), since GL
    // hands them out again.
    std::vector<uint32_t> instanceBase_;
    void ForgetInstances(GLuint vao) {
        if (vao < instanceBase_.size()) instanceBase_[vao] = 0;
    }
    void ReleasePendingArrays() {
        for (unsigned vao : gpu::Pending().vertexArrays) ForgetInstances(vao);
        ReleasePending();
    }
};

void GlBackend::Draw(const FrameData& f) {
    MakeCurrent();
    resolved_ = false;
    if (kind_ == RenderBackendKind::Window) CheckResize();
    ReleasePendingArrays();
    // Whatever ran since the last frame (the interface, screenshots) set GL state
    // behind the cache's back; from here on the pass goes through it.
    gl_.Forget();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, w_, h_);
    gl_.Enable(GL_SCISSOR_TEST, false);
    gl_.DepthMask(true);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (f.passes.empty()) {
        // No camera: a plain dark screen, as engines show.
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    UploadInstances(f);
    uint32_t skyInstance = skyInstances_;
    UploadDynamicVertices(f);
    // Meshes wind (b - a) x (c - a) outwards; the view flips z, so on screen the front
    // faces turn clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    const Mesh* quad = Mesh::Primitive(PrimitiveShape::Plane).get();

    for (const CameraPass& pass : f.passes) {
        glViewport(pass.viewportX, pass.viewportY, pass.viewportW, pass.viewportH);
        gl_.Enable(GL_SCISSOR_TEST, true);
        glScissor(pass.viewportX, pass.viewportY, pass.viewportW, pass.viewportH);
        gl_.DepthMask(true);
        switch (pass.clear) {
            case CameraClear::Sky:
            case CameraClear::SolidColor:
                glClearColor(pass.background.r, pass.background.g, pass.background.b, 1.f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClear::DepthOnly:
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClear::Nothing:
                break;
        }
        const glm::mat4 vp = pass.projection * pass.view;
        // The sky, then opaque meshes.
        Apply(gl_, DrawState::Opaque);
        UseMeshProgram(f.lighting, pass, vp);
        if (pass.clear == CameraClear::Sky) DrawSky(pass, skyInstance++);
        for (const MeshBatch& b : pass.opaque) DrawMeshBatch(b);

        // Blob shadows over the ground, under everything standing on it.
        Apply(gl_, DrawState::Blended);
        if (pass.shadowCount > 0) DrawShadows(quad, pass.shadowFirst, pass.shadowCount);

        // Transparent things, far to near, depth tested but not written.
        bool dynamic = false;  // the dynamic geometry's vertex array bound
        for (const TransparentItem& it : pass.transparentOrder) {
            if (!it.dynamic) {
                DrawMeshBatch(pass.transparentMeshes[it.index]);
                dynamic = false;
            } else {
                if (!dynamic) UseDynamicGeometry(), dynamic = true;
                DrawDynamic(pass.dynamics[it.index]);
            }
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    gldevice::AfterScenePasses();
}

}  // namespace

std::unique_ptr<RenderBackend> CreateGlBackend(const RenderSettings& s,
                                               const WindowCallbacks& callbacks,
                                               std::string& error) {
    if (gldevice::InUse()) {
        error = "the renderer's context is already in use by another scene";
        return nullptr;
    }
    if (!gldevice::Open(s, error)) return nullptr;
    if (!MakePrograms(error)) {
        error = "shaders: " + error;
        return nullptr;
    }
    gldevice::SetInUse(true);
    return std::make_unique<GlBackend>(s.backend, std::max(1, s.width), std::max(1, s.height),
                                       s.msaaSamples, callbacks);
}

}  // namespace platform
