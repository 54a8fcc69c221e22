#include "platform/render/GlTexture.h"

#include "platform/render/GpuRelease.h"

#include <GLES3/gl3.h>

namespace platform::gl {

unsigned TextureName(const Texture& t, Mipmaps mipmaps) {
    void* ctx = gl::CurrentContext();
    if (t.gpuHandle && t.gpuContext != ctx) t.gpuHandle = 0;  // made on another context
    const bool rgba = t.channels != 1;
    const bool wantMipmaps = mipmaps == Mipmaps::Yes && rgba && t.smooth;
    const bool current = t.gpuHandle && t.gpuVersion == t.version;
    if (current && (t.gpuMipmaps || !wantMipmaps)) return t.gpuHandle;
    if (!t.gpuHandle) glGenTextures(1, &t.gpuHandle);
    t.gpuContext = ctx;
    glBindTexture(GL_TEXTURE_2D, t.gpuHandle);
    if (!current) {
        t.RestorePixels();  // a texture with a remake keeps no CPU copy between uploads
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, t.width, t.height, 0,
                     rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, t.pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
        const GLint wrap = rgba && t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        t.gpuVersion = t.version;
        t.gpuMipmaps = false;
        t.ReleasePixels();  // mipmaps, if asked for later, are made from the GPU copy
    }
    // Made only on demand: the software renderer builds the mipmaps by drawing, and its
    // first time compiles the shaders for it (tens of milliseconds), and they cost a
    // third more memory.
    if (wantMipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        t.gpuMipmaps = true;
    }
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
