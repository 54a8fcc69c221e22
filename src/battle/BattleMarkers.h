// BattleMarkers: what points the player at the battle. Each frame of a battle:
//   - an edge arrow for every living enemy outside the open area (or behind the
//     camera), on the open area's border in the enemy's direction as seen from the
//     player's tank, tinted by the enemy's health (green full, yellow half, red low);
//   - enemy name labels grow with distance (up to kMaxLabelGrowth times) so a name
//     stays at least kMinLabelPx tall on the screen;
//   - enemy name labels that would sit in the top band (over the health bar or the
//     ranking) fade out, and come back below it;
//   - enemy name labels stay whole on the screen: near a side edge a label slides
//     inward (at most half its width, so it still stands over its tank); the label of
//     a tank whose middle is past the side fades (its edge arrow points to it). This
//     holds on the result cards too, where the arena stays in view behind the card;
//   - the ring under the player's own tank shows only in a battle.
// Arrows are images under `arrowParent` (a screen canvas node), made as needed.
#pragma once

#include "foundation/QVBehaviour.h"

#include <vector>

namespace platform {
class Camera;
namespace ui {
class Image;
}
}  // namespace platform

namespace Quavel {

class BattleCamera;
class EnemyTank;
class Map;

class BattleMarkers : public QVBehaviour {
public:
    static constexpr float kArrowSize = 84.f;      // canvas units
    static constexpr float kArrowInset = 60.f;     // canvas units inside the open area
    static constexpr float kLabelFadeRate = 12.f;  // per second
    static constexpr float kMinLabelPx = 17.f;     // a name's letters on screen, pixels
    static constexpr float kMaxLabelGrowth = 2.5f;
    static constexpr float kLabelEdgeMargin = 6.f;  // pixels kept free at the screen's sides

    Ref<platform::Camera> camera;
    Ref<BattleCamera> view;           // its open area
    Ref<platform::Node> arrowParent;  // a node on the battle overlay's canvas
    Ref<platform::Node> ring;         // under the player's tank

    // The arrow of an enemy (null when it has none this frame).
    platform::ui::Image* ArrowOf(const EnemyTank& enemy) const;

    void LateUpdate() override;

private:
    struct Marker {
        Ref<EnemyTank> enemy;
        Ref<platform::ui::Image> arrow;
    };
    platform::ui::Image* _Arrow(size_t i);
    void _HideFrom(size_t i);
    void _KeepReadable(EnemyTank& enemy);
    // Back to the label's authored spot over its tank, then slid inside the screen's
    // sides; answers whether its tank's middle is on the screen across.
    bool _KeepInside(EnemyTank& enemy, float screenWidth);
    void _PlaceLabels(Map& map, bool playing, float areaTop, float k);

    struct LabelHome {
        Ref<platform::Node> label;
        platform::vec3 local;  // authored local position over its tank
    };
    std::vector<LabelHome> _labelHomes;

    std::vector<Marker> _markers;
};

}  // namespace Quavel
