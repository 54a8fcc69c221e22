// MergeDropHost: the screen beside the grid that owns the drop targets and the trash
// bin (the forge). The grid's cursor, items and host call it through this seam only:
// the trash bin's highlight and the battle-start
// store of the equipped items. In the game that is GAME.menuForge; a scene without a
// Game uses the host that registered itself last in its creation step.
#pragma once

#include "foundation/QVBehaviour.h"

namespace Quavel {

class MergeDropHost : public QVBehaviour {
public:
    // The host of the running scene, or null.
    static MergeDropHost* Current();

    // Trash bin highlight on / off while a dragged item points at it (idempotent).
    virtual void FeedBackTrash() = 0;
    virtual void KillFeedBackTrash() = 0;
    // Writes the save of the held items and removes them (battle start).
    virtual void SaveForgeInfo() = 0;

    // creation step: base step, then this is the current host
    void Awake() override;
};

}  // namespace Quavel
