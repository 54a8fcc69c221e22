/*
 * Tracks one request at a time, with each transition guarded by the current state so stale reports
 * change nothing.
 */
#include "services/FullscreenAd.h"

#include <cassert>

namespace Quavel::GameUtils {

void FullscreenAd::Ask(Action action) {
    assert(state_ == State::Idle && "one full-screen request of a kind at a time");
    state_ = State::Asked;
    rewarded_ = false;
    action_ = std::move(action);
}

bool FullscreenAd::Displayed() {
    if (state_ == State::Idle) return false;
    state_ = State::Visible;
    return true;
}

void FullscreenAd::RewardReceived() {
    if (state_ != State::Idle) rewarded_ = true;
}

std::optional<FullscreenAd::Ending> FullscreenAd::End() {
    if (state_ == State::Idle) return std::nullopt;
    Ending e{state_ == State::Visible, rewarded_, std::move(action_)};
    // Emptied explicitly because a moved-from std::function holds an unspecified value.
    action_ = nullptr;
    // Idle before the caller runs the action, so that action may Ask again.
    state_ = State::Idle;
    return e;
}

}  // namespace Quavel::GameUtils
