#include "flow/SaveWarning.h"

#include "platform/prefs/Prefs.h"

namespace Quavel {

using namespace platform;

void SaveWarning::LateUpdate() {
    // After the frame's writes, before its commit: the banner shows from the frame after
    // the first failed commit, and leaves the frame after one gets through.
    if (!banner) return;
    const bool failing = Prefs::Current().IsFailing();
    if (banner->activeSelf() != failing) banner->SetActive(failing);
}

}  // namespace Quavel
