// BaseBubble: a timed bubble on the merge grid, wrapping a tank part the player does
// not own yet. The shell wobbles, a countdown (rings and whole seconds, pulsing at each
// new second) runs on game time, so it stands still while a full-screen ad freezes the
// game, and while the bubble's own rewarded ad is asked for (until it is closed or
// fails), so a tap in its last seconds is never lost to a slow ad. A tap offers a
// rewarded ad; watched to the end, the bubble pops and its part becomes a normal item
// of the same tier (GridManagerExample::AddItem). When the time runs out the bubble
// shrinks away and the part is lost.
//
// It is a plain MergeGridObject: moved to empty cells, thrown away or dropped into a
// free forge slot like any item, but never merged (it is not mergeable, so nothing
// merges with it either). Made only by SO_MergeDatas::CreateBubbleObject from the
// bubble template (content/BubbleTemplate), which authors the shell, the countdown
// display, the pop effect and the values below.
#pragma once

#include "merge/MergeGridObject.h"
#include "platform/core/Math.h"

namespace platform::ui {
class Image;
class Text;
}  // namespace platform::ui

namespace Quavel {

class BaseBubble : public MergeGridObject {
public:
    static constexpr float kShrinkDuration = 0.15f;  // seconds, when the time runs out
    static constexpr float kPopEffectLife = 5.f;     // seconds the pop effect lives

    Ref<platform::Node> visualBubble;       // the shell; it wobbles
    bool _shouldScaleObjWithBubble = true;  // the part's model goes inside the shell
    float _timeToLive = 60.f;               // seconds of game time
    Ref<platform::Node> _vfxTransform;      // the pop effect, inactive until the pop
    Ref<platform::Node> uiTimerParent;      // the countdown display; pulses each second
    Ref<platform::ui::Image> iBackground;
    Ref<platform::ui::Image> iFilled, iFilled2;  // rings filled by the share of time left
    Ref<platform::ui::Text> tTimer;              // whole seconds left
    platform::vec3 _baseScaleObject{1.f};        // the bubble node's scale when put into a slot
    platform::vec3 _baseScaleBubble{1.f};        // the shell's scale at creation
    platform::vec3 _baseScaleVisualObject{1.f};  // the part's model scale inside the shell
    platform::vec3 _baseScale_uiTimer{1.f};      // the countdown display's scale at creation
    float _totalTimePast = 0.f;                  // seconds lived
    int _previousSecondRemaining = 60;

    void SetGridSlot(MergeGridSlot* slot) override;
    void SetObjectVisual(platform::Node* theObjectVisual) override;
    void OnRelease() override;

    // After a watched rewarded ad: the effect plays, the bubble goes, its part comes.
    void _PopBubble();
    // The tap: offers a rewarded ad; pops when it was watched.
    void _OnTap();

    bool isExpiring() const { return _expiring; }
    bool adAsked() const { return _adAsked; }

    void Awake() override;
    void Update() override;
    // Keeps the countdown facing the camera.
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // One endless wobble of the shell along `axis` (0 x, 1 y, 2 z); `shrinkFirst`
    // decides which way the first half swing goes.
    void _Wobble(int axis, bool shrinkFirst);
    bool _expiring = false;
    bool _popped = false;
    bool _adAsked = false;  // its rewarded ad is asked for and has not answered
};

}  // namespace Quavel
