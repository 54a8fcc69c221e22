// Test helper: an offscreen OpenGL ES 3 context (SDL's offscreen video driver on
// Mesa) with a framebuffer of a chosen size, to draw the user interface and read the
// pixels back or save them as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tftest {

class GlTarget {
public:
    GlTarget(int w, int h);
    ~GlTarget();
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    void Clear(float r, float g, float b);
    // RGBA pixel at (x, y), origin bottom-left.
    std::vector<uint8_t> ReadPixels();
    uint32_t Pixel(int x, int y);  // 0xRRGGBBAA
    bool SavePng(const std::string& path);
    int width() const { return w_; }
    int height() const { return h_; }

private:
    int w_, h_;
    bool ok_ = false;
    std::string error_;
    void* window_ = nullptr;
    void* context_ = nullptr;
    unsigned fbo_ = 0, color_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace tftest
