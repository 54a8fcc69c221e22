// SaveWarning: tells the player, on every screen, that progress is not being kept while
// the save cannot be written (a full disk, a read-only save). The store keeps the
// writes and tries again at every frame; the banner goes as soon as a write gets
// through. Its text is the language tables' "save_failed".
#pragma once

#include "foundation/QVBehaviour.h"

namespace Quavel {

class SaveWarning : public QVBehaviour {
public:
    Ref<platform::Node> banner;  // shown while the save fails

    void LateUpdate() override;
};

}  // namespace Quavel
