#include "platform/render/Texture.h"

#include "platform/core/Log.h"
#include "platform/render/GpuRelease.h"
#include "platform/resources/Resources.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform {

Texture::Texture(int w, int h, int ch)
    : width(w), height(h), channels(ch), pixels(size_t(w) * h * ch, 0) {}

Texture::~Texture() {
    if (gpuHandle) gpu::Pending().textures.push_back({gpuHandle, gpuContext});
}

bool Texture::IsComplete() const {
    return width > 0 && height > 0 && (channels == 1 || channels == 4) &&
           (pixels.size() >= size_t(width) * height * channels || CanRemake());
}

// Textures are made mutable (make_shared<Texture>) and shared as const; with a remake
// the CPU pixels are only a cache of the picture, so these two may change them.
void Texture::ReleasePixels() const {
    if (CanRemake()) std::vector<uint8_t>().swap(const_cast<Texture*>(this)->pixels);
}

void Texture::RestorePixels() const {
    const size_t size = size_t(width) * height * channels;
    if (!CanRemake() || pixels.size() >= size) return;
    auto& px = const_cast<Texture*>(this)->pixels;
    px.assign(size, 0);
    if (remake)
        remake(px);
    else
        remakeRows(0, height, px.data());
}

namespace {

// PNG bytes to RGBA8 rows bottom to top; false when they do not decode.
bool DecodePng(const unsigned char* data, size_t size, int& w, int& h, std::vector<uint8_t>& out) {
    int ch = 0;
    stbi_set_flip_vertically_on_load_thread(1);
    unsigned char* px = stbi_load_from_memory(data, int(size), &w, &h, &ch, 4);
    if (!px) return false;
    out.assign(px, px + size_t(w) * h * 4);
    stbi_image_free(px);
    return true;
}

}  // namespace

std::shared_ptr<Texture> Texture::Decode(const unsigned char* data, size_t size) {
    auto t = std::make_shared<Texture>();
    if (!DecodePng(data, size, t->width, t->height, t->pixels)) return nullptr;
    return t;
}

std::shared_ptr<const Texture> Texture::Load(std::string_view path) {
    std::string file(path);
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".png") != 0) file += ".png";
    return AssetCache::Get().Load<Texture>("texture:" + file, [&]() -> std::shared_ptr<Texture> {
        auto bytes = Resources::LoadBytes(file);
        if (!bytes) {
            Log::Warn("Render", "texture {} not found in {}", file, Resources::Root());
            return nullptr;
        }
        // Only the header now: the pixels are decoded when the GPU copy is made, and
        // released after it (the file is the copy), so a picture loaded but not shown yet
        // (a panel's, a later screen's) holds no memory.
        auto t = std::make_shared<Texture>();
        int channels = 0;
        if (!stbi_info_from_memory(bytes->data(), int(bytes->size()), &t->width, &t->height,
                                   &channels) ||
            t->width <= 0 || t->height <= 0) {
            Log::Error("Render", "texture {}: not a readable PNG ({})", file,
                       stbi_failure_reason());
            return nullptr;
        }
        t->remake = [file, w = t->width, h = t->height](std::vector<uint8_t>& px) {
            auto again = Resources::LoadBytes(file);
            int w2 = 0, h2 = 0;
            std::vector<uint8_t> decoded;
            if (!again || !DecodePng(again->data(), again->size(), w2, h2, decoded) || w2 != w ||
                h2 != h) {
                // Damaged, changed or gone: drawn as transparent black.
                Log::Error("Render", "texture {} cannot be read", file);
                return;
            }
            px = std::move(decoded);
        };
        return t;
    });
}

}  // namespace platform
