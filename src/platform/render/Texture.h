// Texture: an RGBA8 picture kept on the CPU and uploaded by the renderer on first use
// (again whenever `version` changes). Loaded from assets/ PNG files by path
// ("Sprites/Smoke"), cached; a missing or unreadable file is logged and answers null.
//
// Depends on platform/resources. No GL types here: the GPU side is an opaque handle
// that the renderer owns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Texture {
public:
    Texture() = default;
    Texture(int width, int height);  // filled with opaque white
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // PNG from assets/ (cached through AssetCache); null when missing or unreadable.
    static std::shared_ptr<const Texture> Load(std::string_view path);
    // PNG bytes in memory; null when they do not decode.
    static std::shared_ptr<Texture> Decode(const unsigned char* data, size_t size);

    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA8, rows bottom to top (GL's order)
    bool smooth = true;           // linear filtering, else nearest
    bool repeat = true;           // wrap (scrolling offsets need it), else clamp
    uint32_t version = 1;         // bump after changing pixels

    // Renderer-owned GPU handle (0: not uploaded yet).
    mutable unsigned gpuHandle = 0;
    mutable uint32_t gpuVersion = 0;
};

}  // namespace platform
