// Texture: pixels — RGBA8, or one 8-bit channel (the glyph atlas) — that the GL code
// uploads on first use, and again whenever `version` changes. It is
// the one texture type of the engine: materials, particles and trails, the UI's
// sprites, the glyph atlas and generated pictures all use it, with one loader (Load,
// Decode) and one release queue for the GPU copies.
//
// A texture that can make its pixels again (`remake`: a PNG decoded again) keeps no
// CPU copy once the GL code has uploaded it: the pixels
// are released after the upload and remade only when a GPU copy must be made again (a
// new context). Load's PNGs are not even decoded before their first upload (Load reads
// the size from the header). A texture that can make any band of its rows
// (`remakeRows`: the glyph atlas, generated sprites) never needs its whole picture at
// once: the GL code uploads it a band at a time. Textures whose pixels have no other
// source (pictures built in code without either) keep them.
//
// Rows run bottom to top (GL's order). Depends on platform/resources. No GL types
// here: the GPU side is an opaque name that the engine's GL code owns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Texture {
public:
    Texture() = default;
    // Transparent black (all bytes 0), `channels` 4 (RGBA8) or 1.
    Texture(int width, int height, int channels = 4);
    // Queues the GPU copy, if any, for release on the context that made it.
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // PNG from assets/ ("Sprites/Smoke" or "Sprites/Smoke.png"), cached through the
    // AssetCache; null when missing or unreadable (logged).
    static std::shared_ptr<const Texture> Load(std::string_view path);
    // PNG bytes in memory, as RGBA8; null when they do not decode.
    static std::shared_ptr<Texture> Decode(const unsigned char* data, size_t size);

    int width = 0;
    int height = 0;
    int channels = 4;             // 4: RGBA8, 1: one channel
    std::vector<uint8_t> pixels;  // width × height × channels bytes
    bool smooth = true;           // linear filtering, else nearest
    bool repeat = true;           // wrap in the scene (scrolling offsets need it); the UI clamps
    uint32_t version = 1;         // bump after changing pixels

    // Makes the pixels again, into a buffer sized width × height × channels (see above).
    std::function<void(std::vector<uint8_t>& pixels)> remake;
    // Makes rows [first, first + count) again into `out`: count × width × channels bytes,
    // all 0 on entry (see above). Used when `remake` is not set.
    std::function<void(int first, int count, uint8_t* out)> remakeRows;
    // Whether the pixels can be made again (either of the two above).
    bool CanRemake() const { return remake || remakeRows; }

    // True when the pixels fill width × height × channels, or a remake makes them (else
    // it is drawn as white).
    bool IsComplete() const;
    // For the GL code: frees the CPU copy of a texture that has a remake (no-op for the
    // others), and brings it back (the whole picture) before an upload or for a reader.
    // They change no pixel of the picture, only whether this process holds a copy, hence
    // const.
    void ReleasePixels() const;
    void RestorePixels() const;

    // GPU side, owned by the engine's GL code (0: not uploaded yet).
    mutable unsigned gpuHandle = 0;
    mutable uint32_t gpuVersion = 0;
    mutable bool gpuMipmaps = false;     // the GPU copy has its mipmaps
    mutable bool gpuPadded = false;      // the GPU copy is the interface's padded one
    mutable void* gpuContext = nullptr;  // the GL context the handle belongs to
};

}  // namespace platform
