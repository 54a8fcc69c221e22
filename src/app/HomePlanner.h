// The bot at home (see Autoplay.h): waits for the chest to finish, hands over the
// rewards loadout's parts, then plans one drag at a time with the pointer (a part onto
// an equal equipped part, two equal grid parts together, the best grid part onto an
// empty forge slot, a weaker equipped part back to the grid) and presses play when
// nothing is left to improve.
#pragma once

#include "app/NodeLookup.h"
#include "platform/core/Math.h"
#include "platform/input/InputSystem.h"

#include <vector>

namespace app {

class HomePlanner {
public:
    // rewardsBefore: see Autoplay::Settings.
    HomePlanner(NodeLookup& nodes, int rewardsBefore);

    // On every change of screen: the home screen starts afresh.
    void Reset();
    // One frame at home; phaseTime: seconds of real time on this screen.
    void Update(platform::InputSystem& input, float dt, float phaseTime);

private:
    // One drag of the pointer from node a to node b (screen points of both).
    bool _StartDrag(platform::InputSystem& input, platform::Node* from, platform::Node* to);
    void _StepDrag(platform::InputSystem& input, float dt);
    bool _PlanHomeMove(platform::InputSystem& input);

    NodeLookup& nodes_;
    int rewardsBefore_;
    float idle_ = 0;  // seconds since the last drag ended
    int homeMoves_ = 0;
    bool pressedPlay_ = false;
    struct Drag {
        bool active = false;
        platform::vec2 from{0.f}, to{0.f};
        float t = 0;
    } drag_;
    std::vector<int> pendingParts_;  // tiers still to hand over (rewards loadout)
    bool handedOut_ = false;
};

}  // namespace app
