// Easing curves of the tween engine: a curve maps the linear progress of a tween,
// 0 at its start and 1 at its end, to the eased progress that is applied to the
// value. Curves that overshoot (the back curves) leave [0, 1] in between; every
// curve answers 0 at 0, and 1 at 1 except Flash with an even count (0 at 1).
//
// Some curves take an amount:
//   - InBack / OutBack / InOutBack: the overshoot (1.70158 when not given, about a
//     10 % overshoot);
//   - Flash: the number of flashes, a whole number >= 1 (1 when not given). The
//     value runs start -> end -> start -> ... once per flash, linearly, so an even
//     count ends back on the start value and an odd count on the end value.
#pragma once

#include <cstdint>
#include <limits>

namespace platform {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    Flash,
};

// The easing of every tween that names none. Out-quad: quick at first, settling
// softly onto the target, which suits the short UI and item moves the game makes.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// "Use the curve's own default amount" (overshoot 1.70158, one flash).
inline constexpr float kDefaultEaseAmount = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kBackOvershoot = 1.70158f;

// Eased progress for linear progress t (clamped to [0, 1]).
float EaseValue(Ease ease, float t, float amount = kDefaultEaseAmount);

// Name of a curve ("OutQuad"), for logs and test output.
const char* EaseName(Ease ease);

}  // namespace platform
