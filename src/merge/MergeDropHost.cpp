#include "merge/MergeDropHost.h"

#include "foundation/GameLinks.h"

namespace Quavel {

namespace {
platform::Ref<MergeDropHost> s_current;
}

MergeDropHost* MergeDropHost::Current() {
    // The game's forge is GAME.menuForge; a scene without a Game (a tool, a test of the
    // grid alone) falls back to the host that registered itself last.
    if (IGameLinks* game = GameLinks()) return dynamic_cast<MergeDropHost*>(game->ForgeMenuLink());
    return s_current.get();
}

void MergeDropHost::Awake() {
    QVBehaviour::Awake();
    s_current = this;
}

}  // namespace Quavel
