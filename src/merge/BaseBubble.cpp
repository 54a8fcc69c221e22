#include "merge/BaseBubble.h"

#include "merge/GridManagerExample.h"
#include "merge/MergeGridSlot.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/scene/Time.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"
#include "services/QVManager.h"

#include <algorithm>
#include <string>

namespace Quavel {

using namespace platform;

void BaseBubble::Awake() {
    MergeGridObject::Awake();
    if (Node* b = visualBubble.get()) _baseScaleBubble = b->localScale();
    if (Node* t = uiTimerParent.get()) _baseScale_uiTimer = t->localScale();
    _previousSecondRemaining = int(_timeToLive);  // truncated toward zero
    for (int axis = 0; axis < 3; ++axis) _Wobble(axis, axis != 1);
    onReleaseClick.Subscribe(*this, [this] { _OnTap(); });
}

void BaseBubble::_Wobble(int axis, bool shrinkFirst) {
    Node* shell = visualBubble.get();
    if (!shell) return;
    const float b = _baseScaleBubble[axis];
    auto half = [shell, axis](float to, float d) {
        switch (axis) {
            case 0:
                return Tween::ScaleX(shell, to, d);
            case 1:
                return Tween::ScaleY(shell, to, d);
            default:
                return Tween::ScaleZ(shell, to, d);
        }
    };
    // Fresh depth and timing on every half swing.
    float d = Random::Range(0.4f, 0.55f);
    float r = Random::Range(0.f, 0.1f);
    Ref<BaseBubble> self = this;
    half(b * (shrinkFirst ? 1.f - r : 1.f + r), d)
        .Ease(Ease::InOutSine)
        .OnComplete([self, half, b, axis, shrinkFirst] {
            if (!self) return;
            const float d2 = Random::Range(0.4f, 0.55f);
            const float r2 = Random::Range(0.f, 0.1f);
            half(b * (shrinkFirst ? 1.f + r2 : 1.f - r2), d2)
                .Ease(Ease::InOutSine)
                .OnComplete([self, axis, shrinkFirst] {
                    if (self) self->_Wobble(axis, shrinkFirst);
                });
        });
}

void BaseBubble::Update() {
    const float dt = Time::deltaTime();
    // Stands still once over, while game time is stopped (a full-screen ad), and while
    // its own rewarded ad is asked for: a slow SDK may take seconds to put the ad on
    // screen, and a bubble that ran out meanwhile would make the watched ad worthless.
    if (_totalTimePast >= _timeToLive || dt <= 0.f || _adAsked) return;
    _totalTimePast += dt;
    if (_totalTimePast >= _timeToLive) {
        _expiring = true;
        Tweens::Kill(&node());
        Ref<BaseBubble> self = this;
        Tween::Scale(&node(), 0.f, kShrinkDuration).OnComplete([self] {
            if (self) self->scene().Destroy(&self->node());  // the part is lost
        });
    }
    const float remaining = std::max(0.f, _timeToLive - _totalTimePast);
    const int s = RoundToEven(remaining);
    if (ui::Text* t = tTimer.get()) t->text = std::to_string(s);
    const float share = _timeToLive > 0.f ? remaining / _timeToLive : 0.f;
    for (ui::Image* ring : {iFilled.get(), iFilled2.get()}) {
        if (!ring) continue;
        Tweens::Kill(ring);  // the newest target wins; older ones would fight it
        Tween::ImageFill(ring, share, 0.15f);
    }
    if (s != _previousSecondRemaining) {
        _previousSecondRemaining = s;
        if (Node* ui = uiTimerParent.get()) {
            Tweens::Kill(ui);
            ui->SetLocalScale(_baseScale_uiTimer * 1.05f);
            Tween::Scale(ui, _baseScale_uiTimer * 0.95f, 0.15f)
                .Ease(Ease::InOutSine)
                .Then(Tween::Scale(ui, _baseScale_uiTimer, 0.15f).Ease(Ease::InOutSine));
        }
    }
}

void BaseBubble::LateUpdate() {
    Node* ui = uiTimerParent.get();
    Camera* cam = Camera::main();
    if (ui && cam) ui->SetRotation(cam->node().rotation());
}

void BaseBubble::SetGridSlot(MergeGridSlot* slot) {
    MergeGridObject::SetGridSlot(slot);
    _baseScaleObject = node().localScale();
}

void BaseBubble::SetObjectVisual(Node* visual) {
    MergeGridObject::SetObjectVisual(visual);
    if (visual && _shouldScaleObjWithBubble && visualBubble) {
        visual->SetLocalPosition(vec3(0.f));
        visual->SetParent(visualBubble.get(), true);
        _baseScaleVisualObject = visual->localScale();
    }
}

void BaseBubble::OnRelease() {
    MergeGridObject::OnRelease();
    if (_expiring) return;  // the shrink goes on
    const float x = _baseScaleObject.x;
    Node* n = &node();
    Tween::Scale(n, x * 1.1f, 0.1f)
        .Then(Tween::Scale(n, x * 0.9f, 0.1f))
        .Then(Tween::Scale(n, x, 0.1f));
}

void BaseBubble::_OnTap() {
    if (_expiring || _popped || _adAsked) return;  // one ad per bubble at a time
    GameUtils::QVManager* hub = qvManager();
    if (!hub || !hub->adsManager) {
        Log::Warn("Merge", "bubble tapped with no ads service: it stays closed");
        return;
    }
    Ref<BaseBubble> self = this;
    // Held from the ask to the answer; the answer may come at once (no ad loaded).
    _adAsked = true;
    hub->adsManager->ShowRewarded([self](bool watched) {
        if (!self) return;
        self->_adAsked = false;
        // A cancelled or missing ad leaves the bubble counting from where it stood.
        if (watched && !self->_expiring) self->_PopBubble();
    });
}

void BaseBubble::_PopBubble() {
    if (_popped) return;
    _popped = true;
    if (Node* vfx = _vfxTransform.get()) {
        // Out of the bubble so it outlives it. At the scene root rather than under the
        // game's node: the merge grid does not depend on the game flow, and the root
        // keeps the effect just as long (its own 5 s).
        vfx->SetParent(nullptr, true);
        vfx->SetActive(true);
        scene().Destroy(vfx, kPopEffectLife);
    }
    scene().Destroy(&node());
    MergeGridSlot* slot = gridSlot();
    if (slot && slot->gridObject() == this) slot->UnsetGridObject(false);
    // The grid host (the game's `grid`, reached through its own static so the merge
    // grid does not depend on the game flow): the part goes into the first empty slot.
    if (GridManagerExample* host = GridManagerExample::Instance.get()) host->AddItem(_tier);
}

void BaseBubble::OnDestroy() {
    MergeGridObject::OnDestroy();
    Tweens::Kill(&node());
    if (Node* n = visualBubble.get()) Tweens::Kill(n);
    if (Node* n = uiTimerParent.get()) Tweens::Kill(n);
    if (ui::Image* i = iFilled.get()) Tweens::Kill(i);
    if (ui::Image* i = iFilled2.get()) Tweens::Kill(i);
}

}  // namespace Quavel
