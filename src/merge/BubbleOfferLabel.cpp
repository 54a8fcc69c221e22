/*
 * Keeps a text pill on a shared screen canvas placed over its bubble. Start finds the bubble on
 * its own node and builds the pill asleep; LateUpdate then decides each frame whether it shows
 * and, if so, projects a world point above the bubble onto the screen. The pill hangs under the
 * canvas, not under the bubble, so OnDisable and OnDestroy have to pass the bubble's end on to it.
 */
#include "merge/BubbleOfferLabel.h"

#include "merge/BaseBubble.h"
#include "merge/TierLabel.h"
#include "platform/core/Application.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "services/AdsManager.h"
#include "services/I18nManager.h"
#include "services/QVManager.h"

#include <algorithm>

namespace Quavel {

using namespace platform;
using namespace platform::ui;

void BubbleOfferLabel::Start() {
    _bubble = GetComponent<BaseBubble>();
    Node* canvas = TierLabel::screenCanvas.get();
    if (!canvas || !_bubble) return;
    RectDef at = RectDef::At({0, 0}, pillSize);
    at.pivot = {0.5f, 0.5f};  // placed by its middle
    Image* pill = CreatePanel(canvas, "Offer " + node().name, at, {0.10f, 0.11f, 0.16f, 0.9f});
    pill->raycastTarget = false;
    pill->shadow = false;
    pill->pixelsPerUnitMultiplier = 24.f / 32.f;
    _pill = &pill->node();
    // Asleep while its text learns its key, so the first showing is already localised.
    _pill->SetActive(false);
    Text* t = CreateText(_pill.get(), "Text", RectDef::Stretch(8.f), "bubble_watch_ad", fontSize,
                         {1.f, 0.86f, 0.35f, 1.f});
    t->raycastTarget = false;
    t->fontStyle = FontStyle::Bold;
    t->wrap = true;
    t->bestFit = true;
    t->minSize = 33.f;  // 14.3 px on a 540 px phone
    t->lineSpacing = 0.9f;
    t->node().AddComponent<GameUtils::I18nElement>()->_key = "bubble_watch_ad";
    LateUpdate();
}

void BubbleOfferLabel::LateUpdate() {
    BaseBubble* b = _bubble.get();
    Node* pill = _pill.get();
    if (!b || !pill) return;
    auto* hub = QVMANAGER.get();
    const bool adUp = hub && hub->adsManager && hub->adsManager->IsInterstitialOrRewardedVisible();
    Camera* cam = Camera::main();
    bool shown = cam && b->gridSlot() && !b->isExpiring() && !adUp && !b->_awaitingLanding &&
                 b->node().activeInHierarchy();
    if (shown) {
        // Just over the countdown's top edge (or `heightAbove` when it has none).
        const Node* timer = b->uiTimerParent.get();
        // The countdown is turned to the camera in BaseBubble::LateUpdate, so its top edge lies
        // along the camera's up, not the world's.
        const vec3 top = timer ? timer->position() + cam->node().up() * timerRadius
                               : b->node().position() + vec3(0, heightAbove, 0);
        const vec3 s = cam->WorldToScreenPoint(top);
        // A point behind the camera has no usable screen position, so the pill hides.
        shown = s.z > 0.f;
        float x = s.x, y = s.y;
        if (auto* rt = pill->GetComponent<RectTransform>()) {
            // At scale 1 a 300 by 96 pill has halves 150 and 48: on a 1248 px wide screen x stays
            // within 150 to 1098 and y rises by 50. The inner max keeps the upper bound from
            // falling below the lower one, which std::clamp requires.
            const vec2 half = rt->sizeDelta * vec2(pill->lossyScale()) / 2.f;
            x = std::clamp(x, half.x, std::max(half.x, float(Application::screenWidth()) - half.x));
            y += half.y + 2.f;
        }
        pill->SetPosition({x, y, 0.f});
    }
    if (pill->activeSelf() != shown) pill->SetActive(shown);
}

void BubbleOfferLabel::OnDisable() {
    if (_pill) _pill->SetActive(false);
}

void BubbleOfferLabel::OnDestroy() {
    QVBehaviour::OnDestroy();
    if (Node* pill = _pill.get()) scene().Destroy(pill);
}

}  // namespace Quavel
