// Gradient: a colour that changes over a 0..1 time, as colour keys and alpha keys
// (up to eight of each is usual; any number works). Between keys it blends linearly;
// before the first key and after the last it holds their value. No keys: white, opaque.
#pragma once

#include "platform/core/Math.h"

#include <vector>

namespace platform {

struct GradientColorKey {
    vec4 color{1.f};  // rgb used; alpha comes from the alpha keys
    float time = 0.f;
};

struct GradientAlphaKey {
    float alpha = 1.f;
    float time = 0.f;
};

class Gradient {
public:
    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
        SetKeys(std::move(colors), std::move(alphas));
    }
    // Keys are kept sorted by time.
    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    vec4 Evaluate(float t) const;

    // A two-key gradient from one colour to another (alpha included).
    static Gradient Between(vec4 from, vec4 to);

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace platform
