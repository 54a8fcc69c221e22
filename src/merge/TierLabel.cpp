#include "merge/TierLabel.h"

#include "merge/MergeGridObject.h"
#include "merge/SO_MergeDatas.h"
#include "merge/SO_MergeFamily.h"
#include "platform/core/Application.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

#include <algorithm>

namespace Quavel {

using namespace platform;
using namespace platform::ui;

namespace {
const vec4 kPill{0.10f, 0.11f, 0.16f, 0.88f};
const vec4 kMaxPill{1.00f, 0.78f, 0.20f, 1.f};
const vec4 kMaxText{0.30f, 0.16f, 0.04f, 1.f};
}  // namespace

std::string TierLabel::LabelFor(int tier, bool isLastTier) {
    return isLastTier ? "MAX" : std::to_string(tier + 1);
}

void TierLabel::Start() {
    _item = GetComponent<MergeGridObject>();
    Node* canvas = screenCanvas.get();
    if (!canvas || !_item) return;
    Image* pill = CreatePanel(canvas, "Tier " + node().name, RectDef::At({0, 0}, pillSize), kPill);
    pill->raycastTarget = false;
    pill->shadow = false;
    pill->pixelsPerUnitMultiplier = pillSize.y / 2.f / 32.f;  // round ends
    _pill = &pill->node();
    _pillImage = pill;
    Text* t = CreateText(_pill.get(), "Text", RectDef::Stretch(6.f), "", fontSize, vec4(1.f));
    t->raycastTarget = false;
    t->fontStyle = FontStyle::Bold;
    t->wrap = false;
    t->bestFit = true;
    _text = t;
    _Refresh();
    LateUpdate();
    if (_item->_popTierLabel) {
        // A merge's new number: from nothing to a little too big and back, once the part
        // has burst out of the old one (0.1 s).
        _item->_popTierLabel = false;
        _pill->SetLocalScale(vec3(0.f));
        Tween::Scale(_pill.get(), 1.45f, 0.16f)
            .Delay(0.1f)
            .Ease(Ease::OutQuad)
            .Then(Tween::Scale(_pill.get(), 1.f, 0.2f).Ease(Ease::OutBack));
    }
}

void TierLabel::_Refresh() {
    MergeGridObject* item = _item.get();
    if (!item || !_text) return;
    _shownTier = item->tier();
    const SO_MergeFamily* family = SO_MergeDatas::GetFamily_Static(item->family(), false);
    // A family whose last tier leads to another family keeps its number there. So does a part
    // whose family the catalogue lacks.
    const bool last = family && !family->DoesTierExist(_shownTier + 1) && !family->hasNextFamily;
    _text->text = LabelFor(_shownTier, last);
    _text->color = last ? kMaxText : vec4(1.f);
    if (_pillImage) _pillImage->color = last ? kMaxPill : kPill;
    // "MAX" gets a wider pill, so it keeps the numbers' letter size.
    if (auto* rt = _pill ? _pill->GetComponent<RectTransform>() : nullptr)
        rt->SetSizeWithCurrentAnchors({last ? pillSize.x * 1.6f : pillSize.x, pillSize.y});
}

void TierLabel::LateUpdate() {
    MergeGridObject* item = _item.get();
    Node* pill = _pill.get();
    if (!item || !pill) return;
    if (item->tier() != _shownTier) _Refresh();
    Camera* cam = Camera::main();
    const Node& n = item->node();
    // Placed again only when something it depends on changed: a part resting in its
    // cell under a still camera keeps its label where it is (sixteen of them laid out
    // every idle frame were a third of the home screen's cost).
    const Placement now{cam,
                        cam ? cam->node().localToWorld() : glm::mat4(1.f),
                        cam ? cam->fieldOfView : 0.f,
                        Application::screenWidth(),
                        Application::screenHeight(),
                        _shownTier,
                        n.transformVersion(),
                        item->_awaitingLanding};
    if (_placed && now == _placement && pill->activeSelf() == _shown &&
        pill->transformVersion() == _pillMoves)
        return;
    _placement = now;
    _placed = true;
    bool shown = cam != nullptr && !item->_awaitingLanding;
    if (shown) {
        // The part's front right corner as the camera sees it: half a part to the
        // screen's right and half a part toward the camera, at its base.
        const vec3 at = n.position();
        const float size = n.lossyScale().x;
        vec3 forward = cam->node().forward();
        forward.y = 0.f;
        forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : vec3(0, 0, -1);
        const vec3 corner = at + (cam->node().right() * 0.27f - forward * 0.36f) * size;
        const vec3 s = cam->WorldToScreenPoint(corner);
        shown = s.z > 0.f;
        if (shown) {
            // Kept whole on the screen: a part in the right-hand slots sits near the edge.
            float x = s.x;
            if (auto* rt = pill->GetComponent<RectTransform>()) {
                const float half = rt->sizeDelta.x * pill->lossyScale().x / 2.f;
                // The pill's pivot is its left end. The wider MAX pill grows to the
                // left, over its own part: its right end stays where a number's is,
                // clear of the part in the next cell.
                x -= (rt->sizeDelta.x - pillSize.x) * pill->lossyScale().x;
                x = std::clamp(x, half, std::max(half, float(Application::screenWidth()) - half));
            }
            pill->SetPosition({x, s.y, 0.f});
        }
    }
    _shown = shown;
    if (pill->activeSelf() != shown) pill->SetActive(shown);
    _pillMoves = pill->transformVersion();  // a move of the canvas, or of the pill, undoes it
}

void TierLabel::OnEnable() {
    // _pill is empty until Start has built it.
    if (_pill) _pill->SetActive(true);
}

void TierLabel::OnDisable() {
    if (_pill) _pill->SetActive(false);
}

void TierLabel::OnDestroy() {
    QVBehaviour::OnDestroy();
    if (Node* pill = _pill.get()) scene().Destroy(pill);
}

}  // namespace Quavel
