// BubbleOfferLabel: what a bubble offers, said on the screen over its countdown:
// "Watch an ad to open" (the language tables' "bubble_watch_ad") on a small dark pill
// that follows the bubble. Drawn on the parts' screen canvas (TierLabel::screenCanvas),
// so it stays readable at phone size (14 px and up) and never takes the pointer. Hidden
// while the bubble flies in from the chest, once it is expiring, while a full-screen ad
// is up and when the bubble is not in a cell.
#pragma once

#include "foundation/QVBehaviour.h"

namespace Quavel {

class BaseBubble;

class BubbleOfferLabel : public QVBehaviour {
public:
    float heightAbove = 1.75f;             // metres over the cell, for a bubble with no countdown
    float timerRadius = 0.33f;             // metres: half the countdown's size, its rim included
    platform::vec2 pillSize{300.f, 96.f};  // canvas units (1248 wide)
    float fontSize = 36.f;

    platform::Node* pill() const { return _pill.get(); }

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Ref<BaseBubble> _bubble;
    Ref<platform::Node> _pill;
};

}  // namespace Quavel
