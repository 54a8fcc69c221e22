#include "platform/ui/Sprite.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

namespace platform::ui {

namespace {

// The generated sprites by name, in the current engine context: made once per context
// and dropped with it (their textures' GPU names then go to the release queue, deleted
// at the device's next frame).
struct GeneratedSprites {
    std::map<std::string, SpritePtr> byName;
};

// Generated sprites: alpha from a coverage function of the pixel centre (x, y in
// pixels), white colour. Kept while the context lives; the pixels are drawn for each
// upload, a band of rows at a time, and not kept.
SpritePtr Generate(const std::string& name, int w, int h, vec4 border,
                   const std::function<float(float, float)>& coverage) {
    auto& cache = Engine::Current().Get<GeneratedSprites>().byName;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->repeat = false;
    t->remakeRows = [w, coverage](int first, int count, uint8_t* out) {
        for (int y = first; y < first + count; ++y) {
            for (int x = 0; x < w; ++x) {
                float a = Clamp01(coverage(x + 0.5f, y + 0.5f));
                uint8_t* p = &out[(size_t(y - first) * w + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(std::lround(a * 255.f));
            }
        }
    };
    auto made = std::make_shared<Sprite>(*Sprite::FromTexture(std::move(t), name));
    made->border = border;
    SpritePtr s = made;
    cache[name] = s;
    return s;
}

// Signed distance from a rounded box centred at c with half extents e and corner r.
float RoundedBoxDistance(vec2 p, vec2 c, vec2 e, float r) {
    // q is the offset past the box shrunk by r. With e 9, r 8 and p 9 to the right of c, q is (8,
    // -1): length 8, minus r, gives 0, on the edge.
    vec2 q = glm::abs(p - c) - (e - vec2(r));
    return glm::length(glm::max(q, vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}

float SegmentDistance(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float h = Clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
    return glm::length(pa - ba * h);
}

}  // namespace

SpritePtr Sprite::FromTexture(std::shared_ptr<const Texture> t, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    // The size is read before `t` is moved away; `t` must not be null.
    s->size = vec2(float(t->width), float(t->height));
    s->texture = std::move(t);
    return s;
}

SpritePtr Sprite::White() {
    return Generate("White", 4, 4, vec4(0.f), [](float, float) { return 1.f; });
}

SpritePtr Sprite::RoundedRect(int radius) {
    radius = std::max(radius, 1);
    // Radius 8 gives 20 px: half extent 9 leaves a pixel around the box for the soft edge, and
    // borders of 10 meet in the middle.
    const int n = radius * 2 + 4;
    const float c = n * 0.5f;
    const float b = float(radius + 2);
    return Generate("RoundedRect" + std::to_string(radius), n, n, vec4(b), [=](float x, float y) {
        return 0.5f - RoundedBoxDistance({x, y}, {c, c}, {c - 1, c - 1}, float(radius));
    });
}

SpritePtr Sprite::Circle() {
    return Generate("Circle", 128, 128, vec4(0.f), [](float x, float y) {
        return 0.5f - (glm::length(vec2(x, y) - vec2(64.f)) - 63.f);
    });
}

SpritePtr Sprite::Ring(float thickness) {
    const float t = Clamp(thickness, 0.01f, 1.f) * 63.f;
    return Generate("Ring" + std::to_string(int(thickness * 1000)), 128, 128, vec4(0.f),
                    [t](float x, float y) {
                        float d = glm::length(vec2(x, y) - vec2(64.f));
                        // The smaller of two edges wins: one fades outside radius 63, the other
                        // inside 63 - t.
                        return std::min(0.5f - (d - 63.f), 0.5f + (d - (63.f - t)));
                    });
}

SpritePtr Sprite::SoftShadow(int radius, int blur) {
    radius = std::max(radius, 1);
    blur = std::max(blur, 1);
    const int n = (radius + blur) * 2 + 4;
    const float c = n * 0.5f;
    // This works out to `radius`: for radius 8 and blur 4, c is 14 and the fade ends 12 px from
    // the centre, 2 px short of the texture's edge.
    const float inner = c - 2.f - float(blur);
    return Generate("SoftShadow" + std::to_string(radius) + "_" + std::to_string(blur), n, n,
                    vec4(float(radius + blur + 2)), [=](float x, float y) {
                        float d = RoundedBoxDistance({x, y}, {c, c}, {inner, inner}, float(radius));
                        float t = Clamp01(d / float(blur));
                        float a = 1.f - t * t * (3.f - 2.f * t);
                        return a;
                    });
}

SpritePtr Sprite::CheckMark() {
    const vec2 a{22, 50}, b{40, 30}, c{76, 70};
    return Generate("CheckMark", 96, 96, vec4(0.f), [=](float x, float y) {
        float d = std::min(SegmentDistance({x, y}, a, b), SegmentDistance({x, y}, b, c));
        return 0.5f - (d - 8.f);
    });
}

SpritePtr Sprite::Arrow() {
    // A wide triangle with a notch in its base: reads as "that way" at a glance.
    const vec2 tip{64, 120}, left{12, 14}, right{116, 14}, notch{64, 42};
    auto side = [](vec2 p, vec2 a, vec2 b) {  // > 0 left of a->b, in pixels
        vec2 e = glm::normalize(b - a);
        return e.x * (p.y - a.y) - e.y * (p.x - a.x);
    };
    return Generate("Arrow", 128, 128, vec4(0.f), [=](float x, float y) {
        const vec2 p{x, y};
        // The outline is concave at the notch: a point is inside when it is inside
        // either half (each taken anticlockwise, inside on the left of every edge).
        float a = std::min({side(p, left, notch), side(p, notch, tip), side(p, tip, left)});
        float b = std::min({side(p, notch, right), side(p, right, tip), side(p, tip, notch)});
        return 0.5f + std::max(a, b);
    });
}

SpritePtr Sprite::Load(std::string_view path) {
    std::string key = "Sprites/" + std::string(path);
    // "ok.png" and "ok" both become "Sprites/ok", so they share one cache entry.
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".png") == 0) key.resize(key.size() - 4);
    return AssetCache::Get().Load<Sprite>(key, [&]() -> std::shared_ptr<Sprite> {
        std::shared_ptr<const Texture> t = Texture::Load(key);
        if (!t) return nullptr;  // logged by the loader
        return std::const_pointer_cast<Sprite>(FromTexture(std::move(t), key));
    });
}

}  // namespace platform::ui
