// Texture: pixels kept on the CPU (RGBA8 or one 8-bit channel) that the user-interface
// renderer uploads to the GPU on first use and again whenever `version` changes.
// Sprites, the glyph atlas and generated pictures all share this type.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::ui {

struct Texture {
    int width = 0;
    int height = 0;
    int channels = 4;  // 4: RGBA8, 1: single channel (the glyph atlas)
    std::vector<uint8_t> pixels;
    uint32_t version = 1;  // bump after changing pixels
    bool smooth = true;    // linear filtering

    // GPU side, owned by the renderer (0: not uploaded yet).
    mutable unsigned glTexture = 0;
    mutable uint32_t glVersion = 0;
    mutable void* glContext = nullptr;

    Texture() = default;
    Texture(int w, int h, int ch) : width(w), height(h), channels(ch), pixels(size_t(w) * h * ch) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
};

}  // namespace platform::ui
