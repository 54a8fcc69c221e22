#include "platform/render/GlTexture.h"

#include "platform/render/GpuRelease.h"

#include <GLES3/gl3.h>

namespace platform::gl {

unsigned TextureName(const Texture& t) {
    void* ctx = gl::CurrentContext();
    if (t.gpuHandle && t.gpuContext != ctx) t.gpuHandle = 0;  // made on another context
    if (t.gpuHandle && t.gpuVersion == t.version) return t.gpuHandle;
    if (!t.gpuHandle) glGenTextures(1, &t.gpuHandle);
    t.gpuContext = ctx;
    glBindTexture(GL_TEXTURE_2D, t.gpuHandle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool rgba = t.channels != 1;
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, t.width, t.height, 0,
                 rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, t.pixels.data());
    GLint minFilter = t.smooth ? GL_LINEAR : GL_NEAREST;
    if (rgba) {
        glGenerateMipmap(GL_TEXTURE_2D);
        if (t.smooth) minFilter = GL_LINEAR_MIPMAP_LINEAR;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = rgba && t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    t.gpuVersion = t.version;
    return t.gpuHandle;
}

void ReleaseFreedTextures() {
    void* ctx = gl::CurrentContext();
    if (!ctx) return;
    auto& freed = gpu::Pending().textures;
    for (const gpu::FreedTexture& f : freed) {
        if (f.context == ctx) glDeleteTextures(1, &f.name);
    }
    freed.clear();
}

}  // namespace platform::gl
