// GameLinks: what the game folders below the game flow (merge, forge) ask of GAME's
// references, as interfaces the flow implements. The registry slot GAME holds the
// Game; these folders cannot include it (the flow includes them), so they ask for it
// as an IGameLinks through LinkOf, which needs no type of theirs:
//
//   if (IGameLinks* game = GameLinks()) game->Effects()->GetNPlayVfxCustomParent(...);
#pragma once

#include "foundation/QVBehaviour.h"
#include "platform/core/Math.h"

#include <string>

namespace Quavel {

// The effects catalogue (GAME.vfxManager).
class IEffectPlayer {
public:
    virtual ~IEffectPlayer() = default;
    // Clones the effect `name` at the world position and rotation under `parent`
    // (none: GAME.bin), local scale `size`; returns the clone or none.
    virtual platform::Node* GetNPlayVfxCustomParent(const std::string& name,
                                                    platform::vec3 position,
                                                    platform::quat rotation,
                                                    platform::Node* parent, float size) = 0;
};

class IGameLinks {
public:
    virtual ~IGameLinks() = default;
    virtual QVBehaviour* ForgeMenuLink() const = 0;  // GAME.menuForge
    virtual IEffectPlayer* Effects() const = 0;      // GAME.vfxManager
    virtual platform::Node* Bin() const = 0;         // GAME.bin
    virtual platform::Node* TrashBin() const = 0;    // GAME.menuForge.trashBin
};

// The interface I of the object behind a handle whose type the caller does not know.
template <class I, class T>
I* LinkOf(const platform::Ref<T>& ref) {
    platform::Object* o = ref.object();
    return o ? dynamic_cast<I*>(o) : nullptr;
}
template <class I, class T, class Tag>
I* LinkOf(const RegistrySlot<T, Tag>& slot) {
    return LinkOf<I>(slot.ref());
}

// GAME as IGameLinks (none without a Game in the scene).
inline IGameLinks* GameLinks() {
    return LinkOf<IGameLinks>(QVBehaviour::GAME);
}

}  // namespace Quavel
