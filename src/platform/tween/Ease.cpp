/*
 * Turns linear tween progress into eased progress with pure functions that share no state.
 * EaseValue first brings t into 0..1 and resolves the default amount, then picks a formula; the
 * helpers above it rely on that range and do not check it again. The amount matters only to the
 * back curves and Flash.
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979f;

float Pow(float x, int n) {
    float r = 1.f;
    for (int i = 0; i < n; ++i) r *= x;
    return r;
}

float InPow(float t, int n) {
    return Pow(t, n);
}
// The in-curve mirrored in time and value: for n = 2, t = 0.5 gives 1 - 0.25 = 0.75, where InPow
// gives 0.25.
float OutPow(float t, int n) {
    return 1.f - Pow(1.f - t, n);
}
float InOutPow(float t, int n) {
    // Half the curve each side, scaled so both halves meet at (0.5, 0.5).
    if (t < 0.5f) return Pow(2.f, n - 1) * Pow(t, n);
    return 1.f - Pow(-2.f * t + 2.f, n) / 2.f;
}

// Four arcs of one parabola, which meet at 1, the floor the value bounces on. Each later arc is
// shifted to its own middle and lifted so that its ends reach 1: the second spans 1/d to 2/d, so
// at either end t is 0.5/d from the middle and n * t * t is 0.25, plus 0.75 makes 1. Changing one
// constant alone makes the curve jump.
float OutBounceCurve(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Triangle wave through `count` flashes: odd flashes run start -> end, even ones
// end -> start.
float FlashCurve(float t, float amount) {
    // NaN stands for the default and must be caught before lround, whose result for it is
    // unspecified. Other amounts round to a whole count: 2.4 gives 2, and 0 or -3 ends up as 1.
    int count = std::isnan(amount) ? 1 : int(std::lround(amount));
    if (count < 1) count = 1;
    if (t <= 0.f) return 0.f;
    float s = t * float(count);
    // Rounding up counts a boundary to the flash that ends there. With count 2, t = 0.5 gives s =
    // 1, step 1, local 1 and so the end value; t = 0.75 gives s = 1.5, step 2, local 0.5 and so
    // 0.5.
    int step = int(std::ceil(s));  // 1..count
    if (step > count) step = count;
    float local = s - float(step - 1);  // (0, 1]
    return (step % 2 == 1) ? local : 1.f - local;
}

}  // namespace

float EaseValue(Ease ease, float t, float amount) {
    if (!(t > 0.f)) t = 0.f;  // also catches NaN
    if (t > 1.f) t = 1.f;
    const float s = std::isnan(amount) ? kBackOvershoot : amount;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.f - std::cos(t * kPi / 2.f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.f) / 2.f;
        case Ease::InQuad:
            return InPow(t, 2);
        case Ease::OutQuad:
            return OutPow(t, 2);
        case Ease::InOutQuad:
            return InOutPow(t, 2);
        case Ease::InCubic:
            return InPow(t, 3);
        case Ease::OutCubic:
            return OutPow(t, 3);
        case Ease::InOutCubic:
            return InOutPow(t, 3);
        case Ease::InQuart:
            return InPow(t, 4);
        case Ease::OutQuart:
            return OutPow(t, 4);
        case Ease::InOutQuart:
            return InOutPow(t, 4);
        case Ease::InBack:
            return (s + 1.f) * t * t * t - s * t * t;
        case Ease::OutBack: {
            float u = t - 1.f;
            return 1.f + (s + 1.f) * u * u * u + s * u * u;
        }
        case Ease::InOutBack: {
            // The larger overshoot makes up for each half being squeezed into half the range. At t
            // = 0.5 both branches give 0.5 whatever s2 is, so the halves join.
            float s2 = s * 1.525f;
            if (t < 0.5f) return (4.f * t * t * ((s2 + 1.f) * 2.f * t - s2)) / 2.f;
            float u = 2.f * t - 2.f;
            return (u * u * ((s2 + 1.f) * u + s2) + 2.f) / 2.f;
        }
        case Ease::OutBounce:
            return OutBounceCurve(t);
        case Ease::Flash:
            return FlashCurve(t, amount);
    }
    // Reached only by a value outside the enum, which then runs linearly.
    return t;
}

const char* EaseName(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InQuart:
            return "InQuart";
        case Ease::OutQuart:
            return "OutQuart";
        case Ease::InOutQuart:
            return "InOutQuart";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
        case Ease::OutBounce:
            return "OutBounce";
        case Ease::Flash:
            return "Flash";
    }
    return "?";
}

}  // namespace platform
