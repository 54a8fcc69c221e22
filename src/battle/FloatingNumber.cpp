/*
 * Show stores the colour and writes the text, Start records the spawn position and scale, and
 * Update animates from those until the age reaches kLife.
 */
#include "battle/FloatingNumber.h"

#include "platform/scene/Time.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Quavel {

using namespace platform;

void FloatingNumber::Show(float damage, vec4 color) {
    _color = color;
    if (!text) return;
    // Non-finite damage counts as 0 and the clamp keeps the value within int range; 12.5 gives
    // "-12", 0.4 gives "0".
    const int whole = std::isfinite(damage) ? RoundToEven(std::clamp(damage, -1e6f, 1e6f)) : 0;
    text->text = whole > 0 ? "-" + std::to_string(whole) : std::to_string(-whole);
    text->color = color;
}

void FloatingNumber::Start() {
    _start = node().position();
    _size = node().localScale().x;
}

void FloatingNumber::Update() {
    _age += Time::deltaTime();
    const float t = std::clamp(_age / kLife, 0.f, 1.f);
    // Out-quad rise; a quick pop from 60 % to full size in the first tenth.
    node().SetPosition(_start + vec3(0.f, kRise * (1.f - (1.f - t) * (1.f - t)), 0.f));
    node().SetLocalScale(vec3(_size * (0.6f + 0.4f * std::min(1.f, t * 10.f))));
    if (text) {
        vec4 c = _color;
        // Scales the alpha given to Show: at t = 0.75 the factor is 0.5.
        c.a *= t < 0.5f ? 1.f : 1.f - (t - 0.5f) * 2.f;
        text->color = c;
    }
    if (_age >= kLife) scene().Destroy(&node());
}

}  // namespace Quavel
