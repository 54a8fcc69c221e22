// HomeGuide: what the home screen teaches a new player.
//
// The hint line follows what the player can do now, checked every frame on the board
// and the forge (first match wins):
//   one part on the grid and an empty forge slot  "home_hint_one"   (drag it onto the tank)
//   two parts that merge                         "home_hint"       (merge them)
//   an empty forge slot and a part               "home_hint_equip" (equip it)
//   nothing of that                              "home_hint_play"  (press Play)
// Bubbles are offers, not parts: they count for none of these.
//
// A hand pointer shows the first moves in order, each waiting for the player to do it:
//   1. equip: drag the first-launch gift from its cell onto the first empty forge slot;
//   2. play: a tap on the play button;
//   3. merge (after the first battle): drag one of two equal parts onto the other.
// A step is done when the player has done it (a forge slot holds a part; a battle
// started; two parts merged on the grid), stored at once under "GuideEquip",
// "GuidePlay", "GuideMerge" (so a kill never brings a finished step back). The pointer
// never takes a press, hides while the player drags a part, while the reward chest is
// in view and off the home screen, and never shows again once all three are done.
// Each change of hint, each step's first showing and each step done is logged (tag
// "Guide"), so a scripted session can follow the lessons from outside.
// It shows on a fresh install only: a save made before the guide existed (the
// first-launch gift already handed out, no "GuideStarted") counts every step as done.
#pragma once

#include "flow/Game.h"
#include "foundation/QVBehaviour.h"

#include <string>

namespace platform::ui {
class Text;
}

namespace Quavel {

class ChestManager;
class ForgeMenu;
class MergeGrid;
class MergeGridCursor;
class MergeGridObject;

namespace GameUtils {
class I18nElement;
}

class HomeGuide : public QVBehaviour {
public:
    enum class Step { Equip = 0, Play = 1, Merge = 2, Done = 3 };
    static constexpr const char* kStepKeys[3] = {"GuideEquip", "GuidePlay", "GuideMerge"};
    static constexpr const char* kStartedKey = "GuideStarted";
    // One loop of the drag gesture: glide (seconds), hold at the target, fade back.
    static constexpr float kDragSeconds = 1.1f, kDragHold = 0.35f, kDragReturn = 0.35f;
    static constexpr float kTapSeconds = 0.9f;  // one press of the tap gesture

    Ref<GameUtils::I18nElement> hint;  // the hint line's localised text
    Ref<platform::Node> pointer;       // the hand (a screen widget, never a press target)
    Ref<platform::Node> playButton;
    Ref<ForgeMenu> forge;
    Ref<MergeGrid> grid;
    Ref<MergeGridCursor> cursor;
    Ref<ChestManager> chest;

    // The hint's key for the board and forge as they are now.
    std::string HintKey() const;
    // The first step not done yet (Done when all are).
    Step CurrentStep() const;
    bool IsStepDone(Step s) const;
    // Whether the pointer is on the screen this frame, and what it points at.
    bool IsPointerShown() const { return _shown; }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void MarkDone(Step s);
    // Two parts on the grid that merge into each other, or false.
    bool FindPair(MergeGridObject** a, MergeGridObject** b) const;
    MergeGridObject* FirstPart() const;
    platform::Node* FirstEmptySlot() const;
    int PartCount() const;
    void ShowDrag(platform::vec2 from, platform::vec2 to);
    void ShowTap(platform::vec2 at);
    void HidePointer();
    void Announce();  // logs the current step's first showing
    platform::vec2 OnScreen(const platform::Node& n) const;
    // Where the fingertip presses a part on the screen.
    platform::vec2 PartPoint(const MergeGridObject& part) const;

    std::string _hintKey;
    float _phase = 0.f;  // seconds into the gesture's loop
    Step _lastStep = Step::Done;
    Step _announced = Step::Done;  // the step whose pointer was last logged as shown
    bool _shown = false;
};

}  // namespace Quavel
