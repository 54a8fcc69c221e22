#include "platform/ui/UIRenderer.h"
#include "platform/render/GpuMemory.h"

#include "platform/core/Log.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlTexture.h"

#include <GLES3/gl3.h>

#include <cstddef>

namespace platform::ui {

namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec4 aParams;
uniform vec2 uScreen;
uniform vec2 uAtlasSize;
uniform vec2 uImageScale;
out vec2 vUV;
out vec4 vColor;
out vec4 vOutline;
out vec4 vParams;
void main() {
    // Glyphs come in atlas pixels (the atlas grows taller), pictures in 0..1 of the
    // picture, which sits in a corner of its GL copy.
    vUV = aParams.x > 0.5 ? aUV / uAtlasSize : aUV * uImageScale;
    vColor = aColor;
    vOutline = aOutline;
    vParams = aParams;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Pictures on unit 0, the glyph atlas on unit 1, each unit always with its own kind
// of texture and one sampler (smooth, clamped): the software renderer then builds one
// variant of this shader. Nearest sampling is done here, at the texel's centre.
// Glyphs: the atlas holds distances (128 on the edge, 16 levels per atlas pixel);
// the edge is anti-aliased over one screen pixel, the outline grows outwards.
// The colour is written premultiplied (rgb * a, a) and blended (ONE, ONE_MINUS_SRC_ALPHA):
// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) with the multiply done here, in float. The software
// renderer repeats its blend code for each of the frame's samples, and the plain
// premultiplied blend takes about 10 ms less to compile than the alpha-scaled one.
const char* kFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uImage;
uniform sampler2D uGlyphs;
uniform vec2 uAtlasSize;
uniform vec2 uImageSize;
uniform int uNearest;
in vec2 vUV;
in vec4 vColor;
in vec4 vOutline;
in vec4 vParams;
out vec4 fragColor;
void main() {
    if (vParams.x < 0.5) {
        vec2 uv = uNearest == 1 ? (floor(vUV * uImageSize) + 0.5) / uImageSize : vUV;
        vec4 c = texture(uImage, uv) * vColor;
        fragColor = vec4(c.rgb * c.a, c.a);
        return;
    }
    float s = texture(uGlyphs, vUV).r * 255.0;
    float d = (s - 128.0) / 16.0 + vParams.z;
    float atlasPerPixel = max(length(fwidth(vUV * uAtlasSize)) * 0.70710678, 1e-4);
    float ds = d / atlasPerPixel;
    float fill = clamp(ds + 0.5, 0.0, 1.0);
    if (vParams.y > 0.0) {
        float o = clamp(ds + vParams.y + 0.5, 0.0, 1.0);
        vec3 rgb = mix(vOutline.rgb, vColor.rgb, fill);
        float a = mix(vOutline.a * o, vColor.a, fill);
        fragColor = vec4(rgb * a, a);
    } else {
        float a = vColor.a * fill;
        fragColor = vec4(vColor.rgb * a, a);
    }
}
)";

enum Unit { kImageUnit = 0, kGlyphUnit = 1 };

}  // namespace

UIRenderer::UIRenderer() = default;

UIRenderer::~UIRenderer() {
    if (context_ && gl::CurrentContext() == context_) {
        if (program_) glDeleteProgram(program_);
        gpumem::Forget(gpumem::Kind::Buffer, vbo_);
        gpumem::Forget(gpumem::Kind::Buffer, ibo_);
        if (vbo_) glDeleteBuffers(1, &vbo_);
        if (ibo_) glDeleteBuffers(1, &ibo_);
        if (vao_) glDeleteVertexArrays(1, &vao_);
        if (sampler_) glDeleteSamplers(1, &sampler_);
    }
}

bool UIRenderer::Init() {
    if (program_) return true;
    if (failed_) return false;
    std::string error;
    program_ = gl::LinkProgram(kVertex, kFragment, error);
    if (!program_) {
        Log::Error("UI", "shader program does not build: {}", error);
        failed_ = true;
        return false;
    }
    uScreen_ = glGetUniformLocation(program_, "uScreen");
    uAtlasSize_ = glGetUniformLocation(program_, "uAtlasSize");
    uImageScale_ = glGetUniformLocation(program_, "uImageScale");
    uImageSize_ = glGetUniformLocation(program_, "uImageSize");
    uNearest_ = glGetUniformLocation(program_, "uNearest");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uImage"), kImageUnit);
    glUniform1i(glGetUniformLocation(program_, "uGlyphs"), kGlyphUnit);
    glUseProgram(0);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(UIVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UIVertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UIVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UIVertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UIVertex, outline));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UIVertex, params));
    glBindVertexArray(0);
    // The UI never tiles nor minifies through mipmaps: its own sampling, whatever the
    // scene set on a texture it shares. One sampler for every texture (a second one,
    // nearest, would be a second shader variant): nearest pictures snap in the shader.
    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    context_ = gl::CurrentContext();
    return true;
}

void UIRenderer::Forget() {
    program_ = vao_ = vbo_ = ibo_ = sampler_ = 0;
    context_ = nullptr;
}

bool UIRenderer::Prepare() {
    if (!gl::CurrentContext()) return false;
    // A new context (tests make several): the old objects went with the old one.
    if (context_ && gl::CurrentContext() != context_) Forget();
    return Init();
}

void UIRenderer::ReleasePending() {
    gl::ReleaseFreedTextures();
}

void UIRenderer::Draw(const DrawList& list, int w, int h) {
    if (!gl::CurrentContext()) return;
    if (context_ && gl::CurrentContext() != context_) Forget();
    ReleasePending();
    if (list.indices().empty() || !Init()) return;

    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE),
                    blend = glIsEnabled(GL_BLEND), scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied: see kFragment
    glDepthMask(GL_FALSE);
    glViewport(0, 0, w, h);

    glUseProgram(program_);
    glUniform2f(uScreen_, float(w), float(h));
    // Both units hold their kind of texture from the first draw on.
    auto bind = [](Unit unit, const Texture& t) {
        glActiveTexture(GL_TEXTURE0 + unit);
        const gl::PaddedTexture g = gl::InterfaceTexture(t);
        glBindTexture(GL_TEXTURE_2D, g.name);
        return g;
    };
    const gl::PaddedTexture standIn = bind(kGlyphUnit, glyphStandIn_);
    glUniform2f(uAtlasSize_, float(standIn.width), float(standIn.height));
    bind(kImageUnit, imageStandIn_);
    glBindSampler(kGlyphUnit, sampler_);
    glBindSampler(kImageUnit, sampler_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices().size() * sizeof(UIVertex)),
                 list.vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices().size() * sizeof(uint32_t)),
                 list.indices().data(), GL_STREAM_DRAW);
    gpumem::Set(gpumem::Kind::Buffer, vbo_, list.vertices().size() * sizeof(UIVertex));
    gpumem::Set(gpumem::Kind::Buffer, ibo_, list.indices().size() * sizeof(uint32_t));
    for (const DrawBatch& b : list.batches()) {
        if (!b.texture || b.indexCount == 0 || !b.texture->IsComplete()) continue;
        const Texture& t = *b.texture;
        if (t.channels == 1) {  // the glyph atlas
            const gl::PaddedTexture g = bind(kGlyphUnit, t);
            glUniform2f(uAtlasSize_, float(g.width), float(g.height));
        } else {
            const gl::PaddedTexture g = bind(kImageUnit, t);
            const vec2 scale = g.Scale(t);
            glUniform2f(uImageScale_, scale.x, scale.y);
            glUniform2f(uImageSize_, float(g.width), float(g.height));
            glUniform1i(uNearest_, t.smooth ? 0 : 1);
        }
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                       (void*)(size_t(b.firstIndex) * sizeof(uint32_t)));
    }
    glBindSampler(kGlyphUnit, 0);
    glBindSampler(kImageUnit, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (cull) glEnable(GL_CULL_FACE);
    if (!blend) glDisable(GL_BLEND);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

}  // namespace platform::ui
