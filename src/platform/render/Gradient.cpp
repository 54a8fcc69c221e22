/*
 * Keeps colour keys and alpha keys as two separately sorted lists, which Evaluate samples
 * independently through one shared template and joins into a vec4.
 */
#include "platform/render/Gradient.h"

#include <algorithm>

namespace platform {

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    // Stable, so keys sharing a time keep the caller's order: an inner pair makes a hard step, the
    // first key's value at that time, blending from the second just after.
    std::stable_sort(colors.begin(), colors.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    std::stable_sort(alphas.begin(), alphas.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    colorKeys_ = std::move(colors);
    alphaKeys_ = std::move(alphas);
}

namespace {
template <class Key, class Get>
auto Sample(const std::vector<Key>& keys, float t, Get get, decltype(get(keys[0])) fallback) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            float span = b.time - a.time;
            // Keys at 0.2 and 0.6 with t = 0.3 give k = 0.25.
            float k = span > 0 ? (t - a.time) / span : 1.f;
            return get(a) + (get(b) - get(a)) * k;
        }
    }
    // Reached when t is NaN, since every comparison above is then false.
    return get(keys.back());
}
}  // namespace

vec4 Gradient::Evaluate(float t) const {
    vec3 rgb = Sample(
        colorKeys_, t, [](const GradientColorKey& k) { return vec3(k.color); }, vec3(1.f));
    float a = Sample(
        alphaKeys_, t, [](const GradientAlphaKey& k) { return k.alpha; }, 1.f);
    return vec4(rgb, a);
}

// Alpha is passed again as its own keys because Evaluate drops the colour keys' alpha.
Gradient Gradient::Between(vec4 from, vec4 to) {
    return Gradient({{from, 0.f}, {to, 1.f}}, {{from.a, 0.f}, {to.a, 1.f}});
}

}  // namespace platform
