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
           pixels.size() >= size_t(width) * height * channels;
}

std::shared_ptr<Texture> Texture::Decode(const unsigned char* data, size_t size) {
    int w = 0, h = 0, ch = 0;
    stbi_set_flip_vertically_on_load_thread(1);
    unsigned char* px = stbi_load_from_memory(data, int(size), &w, &h, &ch, 4);
    if (!px) return nullptr;
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->pixels.assign(px, px + size_t(w) * h * 4);
    stbi_image_free(px);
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
        auto t = Decode(bytes->data(), bytes->size());
        if (!t)
            Log::Error("Render", "texture {}: not a readable PNG ({})", file,
                       stbi_failure_reason());
        return t;
    });
}

}  // namespace platform
