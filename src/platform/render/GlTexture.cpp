#include "platform/render/GlTexture.h"
#include "platform/render/GpuMemory.h"

#include "platform/render/GpuRelease.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

namespace platform::gl {

namespace {

// Rows at a time for a texture that makes bands of them (Texture::remakeRows): the
// CPU side of an upload stays this small however large the picture.
constexpr size_t kBandBytes = 64 * 1024;

// Whether the upload makes the picture a band at a time rather than from `pixels`.
bool UploadsInBands(const Texture& t) {
    return !t.remake && t.remakeRows &&
           t.pixels.size() < size_t(t.width) * size_t(t.height) * size_t(t.channels);
}

// Calls fn(firstRow, rowCount, rows) for consecutive bands of the texture's rows, made
// by its remakeRows; `rows` is tightly packed, rows bottom to top.
template <typename Fn>
void ForEachBand(const Texture& t, Fn&& fn) {
    const size_t rowBytes = size_t(t.width) * size_t(t.channels);
    const int band = int(std::max<size_t>(1, kBandBytes / rowBytes));
    std::vector<uint8_t> rows(size_t(std::min(band, t.height)) * rowBytes);
    for (int y = 0; y < t.height; y += band) {
        const int n = std::min(band, t.height - y);
        std::fill(rows.begin(), rows.end(), uint8_t(0));
        t.remakeRows(y, n, rows.data());
        fn(y, n, rows.data());
    }
}

}  // namespace

unsigned TextureName(const Texture& t, Mipmaps mipmaps) {
    void* ctx = gl::CurrentContext();
    if (t.gpuHandle && t.gpuContext != ctx) t.gpuHandle = 0;  // made on another context
    const bool rgba = t.channels != 1;
    const bool wantMipmaps = mipmaps == Mipmaps::Yes && rgba && t.smooth;
    if (t.gpuHandle && t.gpuPadded) {  // the interface's copy: a fresh name, no stale levels
        gpumem::Forget(gpumem::Kind::Texture, t.gpuHandle);
        glDeleteTextures(1, &t.gpuHandle);
        t.gpuHandle = 0;
    }
    const bool current = t.gpuHandle && t.gpuVersion == t.version;
    if (current && (t.gpuMipmaps || !wantMipmaps)) return t.gpuHandle;
    if (!t.gpuHandle) glGenTextures(1, &t.gpuHandle);
    t.gpuContext = ctx;
    glBindTexture(GL_TEXTURE_2D, t.gpuHandle);
    if (!current) {
        const GLenum format = rgba ? GL_RGBA : GL_RED;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool bands = UploadsInBands(t);
        if (!bands) t.RestorePixels();  // a texture with a remake keeps no CPU copy between uploads
        glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, t.width, t.height, 0, format,
                     GL_UNSIGNED_BYTE, bands ? nullptr : t.pixels.data());
        // Mipmaps add a third.
        const size_t level0 = size_t(t.width) * size_t(t.height) * (rgba ? 4u : 1u);
        gpumem::Set(gpumem::Kind::Texture, t.gpuHandle, wantMipmaps ? level0 + level0 / 3 : level0);
        if (bands) {
            ForEachBand(t, [&](int y, int n, const uint8_t* rows) {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, t.width, n, format, GL_UNSIGNED_BYTE, rows);
            });
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
        const GLint wrap = rgba && t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        t.gpuVersion = t.version;
        t.gpuMipmaps = false;
        t.gpuPadded = false;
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

int PaddedSide(int n) {
    int m = std::max(n, 3);
    return (m & (m - 1)) == 0 ? m + 1 : m;
}

PaddedTexture InterfaceTexture(const Texture& t) {
    void* ctx = gl::CurrentContext();
    if (t.gpuHandle && t.gpuContext != ctx) t.gpuHandle = 0;  // made on another context
    PaddedTexture out{0, PaddedSide(t.width), PaddedSide(t.height)};
    if (t.gpuHandle && t.gpuPadded && t.gpuVersion == t.version) {
        out.name = t.gpuHandle;
        return out;
    }
    if (t.gpuHandle && !t.gpuPadded) {  // the scene's copy: a fresh name, no stale levels
        gpumem::Forget(gpumem::Kind::Texture, t.gpuHandle);
        glDeleteTextures(1, &t.gpuHandle);
        t.gpuHandle = 0;
    }
    if (!t.gpuHandle) glGenTextures(1, &t.gpuHandle);
    t.gpuContext = ctx;
    glBindTexture(GL_TEXTURE_2D, t.gpuHandle);
    const bool rgba = t.channels != 1;
    const GLenum format = rgba ? GL_RGBA : GL_RED;
    // Storage anew each time (the glyph atlas grows taller); one level only. The
    // interface samples through its own sampler object, whatever is set here.
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, out.width, out.height, 0, format,
                 GL_UNSIGNED_BYTE, nullptr);
    gpumem::Set(gpumem::Kind::Texture, t.gpuHandle,
                size_t(out.width) * size_t(out.height) * (rgba ? 4u : 1u));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The picture, then its last column and row repeated into the margin: clamped
    // sampling near the picture's edges reads what it read without the margin. A band
    // is `n` rows of the picture from row `first` on.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, t.width);
    const int w = t.width, h = t.height;
    auto part = [&](int x, int y, int pw, int ph, int fromX, int fromY, const uint8_t* rows) {
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, fromX);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, fromY);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, pw, ph, format, GL_UNSIGNED_BYTE, rows);
    };
    auto band = [&](int first, int n, const uint8_t* rows) {
        part(0, first, w, n, 0, 0, rows);
        for (int x = w; x < out.width; ++x) part(x, first, 1, n, w - 1, 0, rows);
        if (first + n < h) return;
        for (int y = h; y < out.height; ++y) {  // after the last band: the margin rows
            part(0, y, w, 1, 0, n - 1, rows);
            for (int x = w; x < out.width; ++x) part(x, y, 1, 1, w - 1, n - 1, rows);
        }
    };
    if (UploadsInBands(t)) {
        ForEachBand(t, band);
    } else {
        t.RestorePixels();  // a texture with a remake keeps no CPU copy between uploads
        band(0, h, t.pixels.data());
    }
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    t.gpuVersion = t.version;
    t.gpuMipmaps = false;
    t.gpuPadded = true;
    t.ReleasePixels();
    out.name = t.gpuHandle;
    return out;
}

void ReleaseFreedTextures() {
    void* ctx = gl::CurrentContext();
    if (!ctx) return;
    auto& freed = gpu::Pending().textures;
    for (const gpu::FreedTexture& f : freed) {
        if (f.context != ctx) continue;
        gpumem::Forget(gpumem::Kind::Texture, f.name);
        glDeleteTextures(1, &f.name);
    }
    freed.clear();
}

}  // namespace platform::gl
