// FullscreenAd: the life of one full-screen ad request, the same for an interstitial
// and a rewarded ad:
//
//   Idle --Ask--> Asked --Displayed--> Visible --End--> Idle
//                   `--------------End-------------'
//
// Asked: the caller's action waits (the music is paused); Visible: the ad is on screen
// (the game frozen). End (closed, failed to display, or gone without closing) hands
// back the waiting action exactly once, with whether the ad had been seen and whether
// its reward was granted; a second End, or a Displayed with no request out (a stale
// report from the SDK), answers nothing. What the service does around each step
// (time scale, music, analytics) stays in AdsManager.
#pragma once

#include "services/AdData.h"

#include <functional>
#include <optional>

namespace Quavel::GameUtils {

class FullscreenAd {
public:
    enum class State { Idle, Asked, Visible };
    // The action gets whether the reward was granted (always false for an interstitial).
    using Action = std::function<void(bool rewarded)>;
    struct Ending {
        bool wasVisible = false;
        bool rewarded = false;
        Action action;  // may be empty
    };

    explicit FullscreenAd(AdKind kind) : kind_(kind) {}

    AdKind kind() const { return kind_; }
    State state() const { return state_; }
    bool asked() const { return state_ != State::Idle; }  // a request is out
    bool visible() const { return state_ == State::Visible; }

    // A request goes out; its action waits for End. Only from Idle (asserted).
    void Ask(Action action);
    // The SDK shows the ad: true when it is the request out, false for a stale report.
    bool Displayed();
    // The SDK granted the reward of the ad out (kept until the request ends).
    void RewardReceived();
    // The request ends: its action and how it went, or none when no request was out.
    std::optional<Ending> End();

private:
    AdKind kind_;
    State state_ = State::Idle;
    bool rewarded_ = false;
    Action action_;
};

}  // namespace Quavel::GameUtils
