// The home header's look, shared by the header and the loop's screens: its palette,
// pictures that let presses through, and round-ended pills.
#pragma once

#include "platform/ui/Widgets.h"

namespace content::hud {

inline const platform::vec4 kGold{1.00f, 0.82f, 0.26f, 1.f};
inline const platform::vec4 kBrown{0.33f, 0.18f, 0.08f, 0.9f};
inline const platform::vec4 kBadge{0.16f, 0.19f, 0.28f, 1.f};

// A graphic that never stops a press: the board under it keeps its drags.
template <class G>
G* Passive(G* g) {
    g->raycastTarget = false;
    return g;
}

// Rounds the ends of `img` whose rectangle is `height` tall: its corner's diameter.
inline void RoundEnds(platform::ui::Image* img, float height) {
    img->pixelsPerUnitMultiplier = height / 2.f / 32.f;
    img->shadowRadius = height / 2.f;
}

// A round-ended pill that lets presses through.
inline platform::ui::Image* Pill(platform::Node* parent, const char* name,
                                 const platform::ui::RectDef& rect, platform::vec4 color) {
    platform::ui::Image* img = Passive(platform::ui::CreatePanel(parent, name, rect, color));
    RoundEnds(img, rect.size.y);
    return img;
}

}  // namespace content::hud
