#include "platform/render/Texture.h"

#include "platform/core/Log.h"
#include "platform/render/GpuRelease.h"
#include "platform/resources/Resources.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <cstring>

namespace platform {

Texture::Texture(int w, int h) : width(w), height(h), pixels(size_t(w) * h * 4, 255) {}

Texture::~Texture() {
    if (gpuHandle) gpu::Pending().textures.push_back(gpuHandle);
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
    std::string key = "texture:" + std::string(path);
    return AssetCache::Get().Load<Texture>(key, [&]() -> std::shared_ptr<Texture> {
        auto bytes = Resources::LoadBytes(path);
        if (!bytes) {
            Log::Warn("Render", "texture {} not found in {}", path, Resources::Root());
            return nullptr;
        }
        auto t = Decode(bytes->data(), bytes->size());
        if (!t)
            Log::Error("Render", "texture {}: not a readable PNG ({})", path,
                       stbi_failure_reason());
        return t;
    });
}

}  // namespace platform
