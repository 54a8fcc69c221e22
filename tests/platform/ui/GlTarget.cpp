/*
 * Renders into a w by h framebuffer owned by a hidden window's OpenGL ES 3.0 context, then hands
 * the pixels back to the tests. The constructor stops at its first failure and leaves the reason
 * in error_, so ok() must be true before drawing or reading. Pixel and SavePng both get their data
 * through ReadPixels, whose rows run from the bottom up.
 */
#include "GlTarget.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace tftest {

GlTarget::GlTarget(int w, int h) : w_(w), h_(h) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The window's 16x16 size doesn't limit drawing: the renderbuffer below takes w and h.
    SDL_Window* win = SDL_CreateWindow("test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!win) {
        error_ = SDL_GetError();
        return;
    }
    window_ = win;
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        error_ = SDL_GetError();
        return;
    }
    context_ = ctx;
    SDL_GL_MakeCurrent(win, ctx);
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok_) error_ = "framebuffer incomplete";
}

// A null context_ or window_ marks a step the constructor never reached. The GL objects go first,
// while their context still exists.
GlTarget::~GlTarget() {
    if (context_) {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &color_);
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlTarget::Clear(float r, float g, float b) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, w_, h_);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

std::vector<uint8_t> GlTarget::ReadPixels() {
    pixels_.assign(size_t(w_) * h_ * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    return pixels_;
}

uint32_t GlTarget::Pixel(int x, int y) {
    // Only the first call reads the GPU. Later calls answer from the last ReadPixels, so call that
    // again after new drawing.
    if (pixels_.empty()) ReadPixels();
    const uint8_t* p = &pixels_[(size_t(y) * w_ + x) * 4];
    // Opaque red, bytes 255, 0, 0, 255, becomes 0xFF0000FF.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool GlTarget::SavePng(const std::string& path) {
    auto px = ReadPixels();
    std::vector<uint8_t> flipped(px.size());
    const size_t row = size_t(w_) * 4;
    // GL gives the bottom row first, PNG wants the top one first. With h_ = 3, output row 0 is
    // copied from row 2.
    for (int y = 0; y < h_; ++y)
        std::copy(px.begin() + ptrdiff_t(size_t(h_ - 1 - y) * row),
                  px.begin() + ptrdiff_t(size_t(h_ - y) * row),
                  flipped.begin() + ptrdiff_t(size_t(y) * row));
    return stbi_write_png(path.c_str(), w_, h_, 4, flipped.data(), int(row)) != 0;
}

}  // namespace tftest
