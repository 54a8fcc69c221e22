// ClearSightLine: the wall, rock or tree between the battle camera and the player's
// tank fades to kFadedAlpha (eased at kFadeRate per second) so it never hides the
// tank, and comes back once the line is clear. It looks at the arena's scenery (the
// children of its "Walls", "Props" and "Trees" nodes; the floor and hills, tagged
// "Ground", never fade) and tests the lines from the camera to the tank's hull (low
// and high in its middle, low at its sides and at its near and far ends) against each
// piece's mesh box. Off battle every piece is as authored.
#pragma once

#include "foundation/QVBehaviour.h"

#include <vector>

namespace platform {
class Camera;
class Material;
class MeshRenderer;
class VirtualCamera;
}  // namespace platform

namespace Quavel {

class ClearSightLine : public QVBehaviour {
public:
    static constexpr float kFadedAlpha = 0.25f;
    static constexpr float kFadeRate = 10.f;  // per second (exponential)

    Ref<platform::Camera> camera;
    Ref<platform::VirtualCamera> view;  // the battle view (its pose is the camera's next)

    // Whether a piece of scenery currently blocks the view of the tank.
    bool IsFaded(const platform::Node& piece) const;

    void LateUpdate() override;

private:
    struct Piece {
        Ref<platform::Node> root;
        std::vector<Ref<platform::MeshRenderer>> renderers;
        std::vector<float> alphas;  // each material's authored alpha, in renderer order
        // Metres from the root's position that hold every mesh of the piece (also as a
        // felled tree turns about its root): a piece farther from the lines is skipped.
        float reach = 0.f;
        float fade = 0.f;  // 0: as authored, 1: fully faded
        bool blocking = false;
    };
    void _Collect(platform::Node& map);
    void _Apply(Piece& p) const;
    void _RestoreAll();

    Ref<platform::Node> _map;  // the arena the pieces belong to
    std::vector<Piece> _pieces;
};

}  // namespace Quavel
