#include "flow/SaveWarning.h"

#include "platform/core/Application.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace Quavel {

using namespace platform;

void SaveWarning::LateUpdate() {
    // After the frame's writes, before its commit: the banner shows from the frame after
    // the first failed commit, and leaves the frame after one gets through.
    if (!banner) return;
    const bool failing = Prefs::Current().IsFailing();
    if (banner->activeSelf() != failing) banner->SetActive(failing);
    if (!failing) return;
    auto* rt = banner->GetComponent<ui::RectTransform>();
    if (!rt) return;
    if (!_haveAuthored) {
        _authored = rt->anchoredPosition();
        _haveAuthored = true;
    }
    vec2 at = _authored;
    if (ui::RectTransform* band = stayUnder.get(); band && band->node().activeInHierarchy()) {
        // The band's bottom, in the banner's canvas units from the screen's top (the
        // banner is anchored at the top by its top edge).
        const float scale = std::max(banner->lossyScale().y, 1e-4f);
        const auto c = band->GetWorldCorners();
        const float bandBottom =
            (float(Application::screenHeight()) - std::min(c[0].y, c[1].y)) / scale;
        at.y = std::min(_authored.y, -(bandBottom + kGapUnder));
    }
    if (rt->anchoredPosition() != at) rt->SetAnchoredPosition(at);
}

}  // namespace Quavel
