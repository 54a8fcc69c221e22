// Texture's CPU copy: a texture that can make its pixels again drops them once the GPU
// has them and makes them again for a GPU copy on another context; the others keep
// theirs.
#include "TestEnv.h"
#include "platform/render/GlTexture.h"
#include "platform/ui/GlTarget.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

using namespace platform;

// The first w × h texels of a GPU copy as RGBA bytes, rows bottom to top (read through
// a framebuffer).
std::vector<uint8_t> ReadBack(unsigned name, int w, int h) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    std::vector<uint8_t> px(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glDeleteFramebuffers(1, &fbo);
    return px;
}

// Both GL paths: the scene's copy and the interface's padded one.
struct Uploader {
    const char* what;
    unsigned (*upload)(const Texture&);
};
const Uploader kUploaders[] = {
    {"scene", [](const Texture& t) { return gl::TextureName(t, gl::Mipmaps::No); }},
    {"interface", [](const Texture& t) { return gl::InterfaceTexture(t).name; }},
};

TEST(Texture, WithARemakeItKeepsNoCpuCopyOnceUploadedAndMakesOneForAnotherContext) {
    const std::vector<uint8_t> picture = {230, 20,  20, 255, 20,  20,  230, 255,   // red | blue
                                          20,  230, 20, 255, 255, 255, 255, 128};  // green | white
    struct Case {
        const char* what;
        bool withRemake;
    };
    for (const Uploader& up : kUploaders) {
        for (const Case c : {Case{"remade", true}, Case{"only copy", false}}) {
            SCOPED_TRACE(std::string(up.what) + ", " + c.what);
            auto tex = std::make_shared<Texture>(2, 2);
            tex->smooth = false;
            int remakes = 0;
            if (c.withRemake)
                tex->remake = [&](std::vector<uint8_t>& px) {
                    ++remakes;
                    px = picture;
                };
            tex->pixels = picture;

            tftest::GlTarget first(4, 4);
            ASSERT_TRUE(first.ok()) << first.error();
            EXPECT_EQ(ReadBack(up.upload(*tex), 2, 2), picture);
            EXPECT_EQ(tex->pixels.empty(), c.withRemake);
            EXPECT_TRUE(tex->IsComplete()) << "a released copy is not a missing picture";
            EXPECT_EQ(remakes, 0);

            // Another context (the first still alive, so it is surely another) uploads the
            // same picture, remade for it.
            tftest::GlTarget second(4, 4);
            ASSERT_TRUE(second.ok()) << second.error();
            EXPECT_EQ(ReadBack(up.upload(*tex), 2, 2), picture);
            EXPECT_EQ(tex->pixels.empty(), c.withRemake);
            EXPECT_EQ(remakes, c.withRemake ? 1 : 0);
        }
    }
}

// A texture that makes bands of its rows is uploaded a band at a time and never holds
// its picture: tall enough for several bands, with a power-of-two height and width so
// that the interface's copy also gets its margin (the last row and column repeated).
TEST(Texture, ATextureMadeByRowsUploadsInBandsWithTheSamePixels) {
    const int w = 4, h = 8192;  // 16 bytes a row: two bands of 64 KB
    auto texel = [](int x, int y) {
        return std::array<uint8_t, 4>{uint8_t(40 * x + 10), uint8_t(y & 255), uint8_t(y >> 8), 255};
    };
    for (const Uploader& up : kUploaders) {
        SCOPED_TRACE(up.what);
        auto tex = std::make_shared<Texture>();
        tex->width = w;
        tex->height = h;
        tex->smooth = false;
        int calls = 0;
        tex->remakeRows = [&](int first, int count, uint8_t* out) {
            ++calls;
            for (int y = first; y < first + count; ++y)
                for (int x = 0; x < w; ++x) {
                    const auto p = texel(x, y);
                    std::copy(p.begin(), p.end(), out + (size_t(y - first) * w + size_t(x)) * 4);
                }
        };
        EXPECT_TRUE(tex->IsComplete());

        tftest::GlTarget target(4, 4);
        ASSERT_TRUE(target.ok()) << target.error();
        const bool padded = std::string(up.what) == "interface";
        const int gw = padded ? gl::PaddedSide(w) : w, gh = padded ? gl::PaddedSide(h) : h;
        const std::vector<uint8_t> got = ReadBack(up.upload(*tex), gw, gh);
        EXPECT_TRUE(tex->pixels.empty()) << "never held whole";
        EXPECT_GE(calls, 2) << "made in bands";
        int wrong = 0;
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                const auto want = texel(std::min(x, w - 1), std::min(y, h - 1));
                wrong += !std::equal(want.begin(), want.end(), &got[(size_t(y) * gw + x) * 4]);
            }
        EXPECT_EQ(wrong, 0) << "texels unlike the picture (or its margin)";
    }
}

// The loader's textures are remade from their file: drawn, then drawn on another
// context, they show the PNG's pixels both times.
TEST(Texture, APngFromTheAssetsIsReadAgainForAnotherContext) {
    auto tex = Texture::Load("Sprites/Glow");
    ASSERT_TRUE(tex);
    ASSERT_TRUE(tex->remake);
    tex->RestorePixels();  // another test may have drawn it already
    const std::vector<uint8_t> decoded = tex->pixels;
    ASSERT_EQ(decoded.size(), size_t(tex->width) * tex->height * 4);

    tftest::GlTarget first(4, 4);
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(ReadBack(gl::TextureName(*tex, gl::Mipmaps::No), tex->width, tex->height), decoded);
    EXPECT_TRUE(tex->pixels.empty());
    tftest::GlTarget second(4, 4);
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(ReadBack(gl::TextureName(*tex, gl::Mipmaps::No), tex->width, tex->height), decoded);
    EXPECT_TRUE(tex->pixels.empty());
}

}  // namespace
