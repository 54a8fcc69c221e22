/*
 * Guides a new player through three lessons on the home screen, equip, play and merge, with an
 * animated hand, and picks the hint text that fits the board. Progress is a stored flag per step,
 * and the current step is the first one whose flag is missing. The flags are set by the forge
 * slots seen in LateUpdate, by the change to Playing and by the grid's merge event. Each frame
 * LateUpdate refreshes the hint, decides whether the hand may show, and passes screen points to
 * ShowDrag or ShowTap. Awake has to run before the chest's first frame, because it judges the age
 * of the save by a flag that changes then.
 */
#include "flow/HomeGuide.h"

#include "flow/ChestManager.h"
#include "forge/ForgeMenu.h"
#include "forge/ForgeSlot.h"
#include "foundation/DataManager.h"
#include "merge/BaseBubble.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "merge/MergeGridObjectMergeable.h"
#include "merge/MergeGridSlot.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"
#include "services/I18nManager.h"
#include "services/QVManager.h"

#include <algorithm>
#include <cmath>

namespace Quavel {

using namespace platform;

namespace {

// Indexed by int(Step), so the order here must follow the enum's values.
const char* const kStepNames[4] = {"equip", "play", "merge", "done"};

// Bubbles occupy grid slots too but are not parts, so they neither count for the hints nor serve
// as something to drag.
bool IsPart(const MergeGridObject* o) {
    return o && !dynamic_cast<const BaseBubble*>(o);
}

// Eases with zero speed at both ends: 0.25 gives about 0.16, 0.5 gives 0.5. Clamping keeps the
// hand from overshooting its target.
float Smooth(float t) {
    t = std::clamp(t, 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

}  // namespace

// ---- what the board offers ----

int HomeGuide::PartCount() const {
    int n = 0;
    if (!grid) return 0;
    auto& m = grid->list2DSlots();
    for (int y = 0; y < m.Count(); ++y)
        for (int x = 0; x < m[y].Count(); ++x)
            if (auto* s = m(y, x).get(); s && IsPart(s->gridObject())) ++n;
    return n;
}

// The fixed scan order returns the same part while the board is unchanged, so the hand does not
// hop between parts from frame to frame.
MergeGridObject* HomeGuide::FirstPart() const {
    if (!grid) return nullptr;
    auto& m = grid->list2DSlots();
    for (int y = 0; y < m.Count(); ++y)
        for (int x = 0; x < m[y].Count(); ++x)
            if (auto* s = m(y, x).get(); s && IsPart(s->gridObject())) return s->gridObject();
    return nullptr;
}

// Each unordered pair is tried once, at most 120 checks for 16 parts, which is cheap enough to
// repeat every frame. Either output may be null when only the answer matters, and neither is
// written when no pair exists.
bool HomeGuide::FindPair(MergeGridObject** a, MergeGridObject** b) const {
    if (!grid) return false;
    std::vector<MergeGridObjectMergeable*> parts;
    auto& m = grid->list2DSlots();
    for (int y = 0; y < m.Count(); ++y)
        for (int x = 0; x < m[y].Count(); ++x)
            if (auto* s = m(y, x).get(); s && IsPart(s->gridObject()))
                if (auto* p = dynamic_cast<MergeGridObjectMergeable*>(s->gridObject()))
                    parts.push_back(p);
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j)
            if (parts[i]->CanMergeWith(parts[j]) == ResultCanMergeWith::Yes) {
                if (a) *a = parts[i];
                if (b) *b = parts[j];
                return true;
            }
    return false;
}

Node* HomeGuide::FirstEmptySlot() const {
    // The lowest empty slot on the screen: the hand above it then stays on the forge,
    // clear of the header (over a top slot it covered the level badge).
    if (!forge) return nullptr;
    Node* best = nullptr;
    float bestY = 1e9f;
    for (auto& s : forge->slots) {
        if (!s || !s->IsEmpty()) continue;
        const float y = OnScreen(s->node()).y;
        // Screen y grows upwards, so the smallest y is the lowest slot. The strict comparison
        // keeps the earlier slot on a tie.
        if (!best || y < bestY) best = &s->node(), bestY = y;
    }
    return best;
}

// The order of the tests sets the priority: a lone part with a free slot comes first, then a
// possible merge, then equipping. Three parts with a matching pair and a free slot give
// "home_hint", not "home_hint_equip". A single part with no free slot falls through to
// "home_hint_play".
std::string HomeGuide::HintKey() const {
    const int parts = PartCount();
    const bool emptySlot = FirstEmptySlot() != nullptr;
    if (parts == 1 && emptySlot) return "home_hint_one";
    if (FindPair(nullptr, nullptr)) return "home_hint";
    if (parts > 0 && emptySlot) return "home_hint_equip";
    return "home_hint_play";
}

// ---- the steps ----

bool HomeGuide::IsStepDone(Step s) const {
    if (s == Step::Done) return true;
    return DATAMANAGER && DATAMANAGER->GetBool(kStepKeys[int(s)], false);
}

HomeGuide::Step HomeGuide::CurrentStep() const {
    for (Step s : {Step::Equip, Step::Play, Step::Merge})
        if (!IsStepDone(s)) return s;
    return Step::Done;
}

// Repeated calls are harmless: a finished step is neither written nor logged again, which lets
// LateUpdate call this for each filled slot.
void HomeGuide::MarkDone(Step s) {
    if (s == Step::Done || !DATAMANAGER || IsStepDone(s)) return;
    DATAMANAGER->SetBool(kStepKeys[int(s)], true);
    Log::Info("Guide", "step {} done", kStepNames[int(s)]);
}

void HomeGuide::Awake() {
    QVBehaviour::Awake();
    // Once the started flag exists the decision below is final. Otherwise the second run of a new
    // player, who has had the gift by then, would pass for an old save and lose the remaining
    // lessons.
    if (!DATAMANAGER || DATAMANAGER->GetBool(kStartedKey, false)) return;
    // Read before the chest's first frame hands out the gift: a save that already had
    // it was made before the guide existed; that player needs no lessons.
    const bool oldSave = DATAMANAGER->GetBool("FirstLaunch", false);
    DATAMANAGER->SetBool(kStartedKey, true);
    if (oldSave)
        for (Step s : {Step::Equip, Step::Play, Step::Merge}) MarkDone(s);
}

void HomeGuide::Start() {
    if (GAME)
        GAME->onStateChange.Subscribe(*this, [this](Game::States s) {
            // Steps are finished in order: a battle begun before anything was equipped does not
            // count, and the play lesson waits for a later one.
            if (s == Game::States::Playing && IsStepDone(Step::Equip)) MarkDone(Step::Play);
        });
    if (grid)
        grid->onMerged.Subscribe(*this, [this](MergeGrid*, MergeGridObject*) {
            // Likewise, a merge made before the play step is done leaves the merge lesson open.
            if (IsStepDone(Step::Play)) MarkDone(Step::Merge);
        });
    HidePointer();
}

// ---- the pointer ----

vec2 HomeGuide::OnScreen(const Node& n) const {
    // A UI node's world centre is already used as a screen position; other nodes are projected
    // through the main camera. Without a camera the result is the screen's origin.
    if (auto* rt = n.GetComponent<ui::RectTransform>()) return vec2(rt->worldCenter());
    Camera* cam = Camera::main();
    return cam ? vec2(cam->WorldToScreenPoint(n.position())) : vec2(0.f);
}

// The show methods run every frame, so the step is logged only when it differs from the last one
// announced. Hiding and showing the hand again within a step adds no line.
void HomeGuide::Announce() {
    if (_announced == _lastStep) return;
    _announced = _lastStep;
    Log::Info("Guide", "pointer shows the {} step", kStepNames[int(_lastStep)]);
}

void HomeGuide::HidePointer() {
    _shown = false;
    if (pointer && pointer->activeSelf()) pointer->SetActive(false);
}

vec2 HomeGuide::PartPoint(const MergeGridObject& part) const {
    // Near the top of the part's model, a little left of its middle: its tier number
    // starts at its base's front right corner, clear of the fingertip's ring there
    // and of the hand above it.
    Camera* cam = Camera::main();
    if (!cam) return vec2(0.f);
    const Node& n = part.node();
    // The x scale stands for the whole model's size: at scale 2 the point lies 1.7 above the
    // part's origin and 0.3 to the camera's left.
    const float size = n.lossyScale().x;
    return vec2(cam->WorldToScreenPoint(n.position() + vec3(0, 0.85f * size, 0) -
                                        cam->node().right() * (0.15f * size)));
}

// The caller must have checked `pointer` and advanced _phase; the animation is a pure function of
// that phase.
void HomeGuide::ShowDrag(vec2 from, vec2 to) {
    // Press at `from`, glide to `to`, hold, then fade back to the start.
    const float loop = kDragSeconds + kDragHold + kDragReturn;
    const float t = std::fmod(_phase, loop);
    vec2 at = from;
    float press = 1.f, alpha = 1.f;
    if (t < kDragSeconds) {
        at = glm::mix(from, to, Smooth(t / kDragSeconds));
        press = 0.88f;
    } else if (t < kDragSeconds + kDragHold) {
        at = to;
        press = 0.88f;
    } else {
        // The hand does not travel back: it fades out over the target, and the jump to `from`
        // comes when the phase wraps, at the moment it is invisible.
        at = to;
        alpha = 1.f - (t - kDragSeconds - kDragHold) / kDragReturn;
    }
    pointer->SetActive(true);
    pointer->SetPosition({at.x, at.y, 0.f});
    pointer->SetLocalScale(vec3(press));
    if (Node* n = pointer->Find("HandDown")) n->GetComponent<ui::Text>()->color.a = alpha;
    if (Node* ring = pointer->Find("Press")) ring->SetActive(t < kDragSeconds + kDragHold);
    _shown = true;
    Announce();
}

void HomeGuide::ShowTap(vec2 at) {
    // A press every kTapSeconds: down over the first third, back up over the next.
    const float t = std::fmod(_phase, kTapSeconds) / kTapSeconds;
    // Scale goes from 1 to 0.85 and back by two thirds of the cycle, then rests. The 0.97 limit
    // below shows the ring from roughly 0.1 to 0.56 of the cycle.
    const float press = t < 0.33f   ? 1.f - 0.15f * Smooth(t / 0.33f)
                        : t < 0.66f ? 0.85f + 0.15f * Smooth((t - 0.33f) / 0.33f)
                                    : 1.f;
    pointer->SetActive(true);
    pointer->SetPosition({at.x, at.y, 0.f});
    pointer->SetLocalScale(vec3(press));
    // An equip drag may have left the hand half faded, so full opacity is restored here.
    if (Node* n = pointer->Find("HandDown")) n->GetComponent<ui::Text>()->color.a = 1.f;
    if (Node* ring = pointer->Find("Press")) ring->SetActive(press < 0.97f);
    _shown = true;
    Announce();
}

void HomeGuide::LateUpdate() {
    const bool home = GAME && GAME->state() == Game::States::Home;
    // Step 1 is done the moment a slot holds a part, however it got there.
    if (home && forge && !IsStepDone(Step::Equip))
        for (auto& s : forge->slots)
            if (s && !s->IsEmpty()) MarkDone(Step::Equip);
    if (home && hint) {
        const std::string key = HintKey();
        // The text is rebuilt only when the key changes, not on every frame.
        if (key != _hintKey) {
            _hintKey = key;
            hint->_key = key;
            hint->UpdateText();
            Log::Info("Guide", "hint {}", key);
        }
    }

    const Step step = CurrentStep();
    // A new step starts its animation from the beginning. _lastStep must be up to date before the
    // hand is shown, as Announce reads it.
    if (step != _lastStep) {
        _lastStep = step;
        _phase = 0.f;
    }
    auto* hub = QVMANAGER.get();
    const bool adUp = hub && hub->adsManager && hub->adsManager->IsInterstitialOrRewardedVisible();
    const bool busy =
        !home || adUp || (chest && chest->IsChestShown()) || (cursor && cursor->isHoldingObject());
    // Returning before the phase advances pauses the animation, so after an ad, the chest or a
    // drag the hand resumes where it stopped.
    if (!pointer || step == Step::Done || busy) {
        HidePointer();
        return;
    }
    // Unscaled time keeps the hand moving at its own pace whatever the game's time scale is.
    _phase += scene().clock().unscaledDeltaTime;
    switch (step) {
        case Step::Equip: {
            MergeGridObject* part = FirstPart();
            Node* slot = FirstEmptySlot();
            // With no part or no free slot there is nothing to teach yet; the step stays open and
            // is tried again next frame.
            if (!part || !slot) return HidePointer();
            return ShowDrag(PartPoint(*part), OnScreen(*slot));
        }
        case Step::Play: {
            if (!playButton || !playButton->activeInHierarchy()) return HidePointer();
            // On the button's right part, off the word (a long one, "Играть", reaches
            // past three quarters of the button): the ring's middle at least half a
            // ring right of the word's drawn end. The hand comes down from above.
            vec2 at = OnScreen(*playButton);
            if (auto* rt = playButton->GetComponent<ui::RectTransform>()) {
                auto c = rt->GetWorldCorners();
                float x = glm::mix(c[0].x, c[2].x, 0.75f);
                const Node* label = playButton->FindDeep("Text");
                auto* word = label ? label->GetComponent<ui::Text>() : nullptr;
                const Node* ring = pointer->Find("Press");
                const auto* ringRt = ring ? ring->GetComponent<ui::RectTransform>() : nullptr;
                if (word && ringRt && !word->text.empty()) {
                    // The layout width is in the label's own units, hence the scale; half of it
                    // from the centre gives the end of a centred word.
                    const float scale = label->lossyScale().x;
                    const float wordEnd =
                        label->GetComponent<ui::RectTransform>()->worldCenter().x +
                        word->layout().size.x * scale / 2.f;
                    const float ringRadius = ringRt->sizeDelta.x * pointer->lossyScale().x / 2.f;
                    x = std::max(x, wordEnd + ringRadius * 1.15f);
                }
                // For a button from x 100 to 300, a word ending at 240 and a ring radius of 20, x
                // is max(250, 263) = 263. A word ending at 280 would ask for 303, and the cap at
                // 94% holds it at 288, inside the button.
                at = {std::min(x, glm::mix(c[0].x, c[2].x, 0.94f)),
                      glm::mix(c[0].y, c[2].y, 0.55f)};
            }
            return ShowTap(at);
        }
        case Step::Merge: {
            MergeGridObject *a = nullptr, *b = nullptr;
            // While no two parts can merge the hand stays hidden, and it returns as soon as the
            // board offers a pair.
            if (!FindPair(&a, &b)) return HidePointer();
            return ShowDrag(PartPoint(*a), PartPoint(*b));
        }
        case Step::Done:
            return HidePointer();
    }
}

}  // namespace Quavel
