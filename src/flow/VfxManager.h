// VfxManager: the effects catalogue, reached as GAME->vfxManager. Every visual effect
// (explosions, smoke, fire, impacts, trophies, the chest's loot burst, the trash's
// shredder) is a template registered by name; the catalogue clones one at a position
// and rotation, under a parent (or GAME->bin) at a size, and can recolour the particle
// systems of an effect. It also holds the rank pictures the menus show, and named
// colours and sprites. Lookups compare names exactly; the first matching entry wins.
//
// The catalogue is scene data (src/content/ fills it from assets/Effects/); the
// clones belong to their parent and clean themselves up when they have played.
#pragma once

#include "foundation/QVBehaviour.h"
#include "platform/core/Math.h"
#include "platform/ui/Sprite.h"

#include <string>
#include <vector>

namespace platform {
class ParticleSystem;
}

namespace Quavel {

class VfxManager : public QVBehaviour {
public:
    struct Dictionary {
        std::string name;
        platform::Template prefab;
    };
    struct SpriteDictionary {
        std::string name;
        platform::ui::SpritePtr sprite;
    };
    struct RankDictionary {
        std::string name;
        // The picture, or none until it is first asked for: then it is loaded from
        // `spritePath` (under assets/Sprites/). A home screen shows one rank of ten.
        mutable platform::ui::SpritePtr sprite;
        platform::Template animRank;
        std::string spritePath;
    };
    struct ColorDictionary {
        std::string name;
        platform::vec4 color{1.f};
    };

    std::vector<Dictionary> prefabs;
    std::vector<SpriteDictionary> sprites;
    std::vector<ColorDictionary> colors;
    std::vector<RankDictionary> ranks;  // in rank order: position = rank
    float cdFire = 0.f;
    float fireRate = 0.5f;

    // Lookups. A missing name answers an empty template / null sprite / white (and a
    // warning); ranks below 0 answer the first picture.
    platform::Template GetPrefab(const std::string& name) const;
    platform::ui::SpritePtr GetSprite(const std::string& name) const;
    platform::vec4 GetColor(const std::string& name) const;
    // Ranks past the end show the last picture.
    platform::ui::SpritePtr GetSpriteRank(int rank) const;
    platform::Template GetPrefabRank(int rank) const;

    // Plays: the clone is placed at the world position and rotation, then attached to
    // its parent keeping that placement; its local scale is then `size` on all axes.
    void PlayVfx(const platform::Template& prefab, platform::vec3 position, platform::quat rotation,
                 float size = 1.f);
    platform::Node* PlayVfxCustomParent(const platform::Template& prefab, platform::vec3 position,
                                        platform::quat rotation, platform::Node* parent,
                                        float size = 1.f);
    void GetNPlayVfx(const std::string& name, platform::vec3 position, platform::quat rotation,
                     float size = 1.f);
    platform::Node* GetNPlayVfxCustomParent(const std::string& name, platform::vec3 position,
                                            platform::quat rotation, platform::Node* parent,
                                            float size = 1.f);
    // As PlayVfxCustomParent, then every particle system's start colour takes the
    // colour's red, green and blue, keeping its own alpha.
    void PlayVfxWithColor(const platform::Template& prefab, platform::vec3 position,
                          platform::quat rotation, float size, platform::vec4 color,
                          platform::Node* parent);
    platform::Node* PlayVfxWithColorGM(const platform::Template& prefab, platform::vec3 position,
                                       platform::quat rotation, float size, platform::vec4 color,
                                       platform::Node* parent);
    void GetNPlayVfxCustomParentWithColor(const std::string& name, platform::vec3 position,
                                          platform::quat rotation, platform::Node* parent,
                                          platform::vec4 color, float size = 1.f);
    // Every particle system under the node: a start colour that is not white takes the
    // colour (keeping its alpha); the colour over lifetime becomes the colour at every
    // key (same key times, same alpha keys).
    static void SetColorAll(platform::Node* prefabVFX, platform::vec4 color);
    static void SetColorMain(platform::ParticleSystem* prefabVFX, platform::vec4 color);
    // A decor clone under the current map's node, at local (0, 0, 50); size not applied.
    void SpwanDecor(const platform::Template& decor, platform::vec3 position,
                    platform::quat rotation, float size);

private:
    platform::Node* BinNode() const;
};

}  // namespace Quavel
