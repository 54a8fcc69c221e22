// TierLabel: a part's tier as a large number on the screen, at the part's front right
// corner wherever the part is (its cell, under the finger, in a forge slot): "1" to
// "9" for tiers 0 to 8, "MAX" on a gold pill for the family's last tier (nothing
// merges with it). Drawn on a screen canvas over the 3D view, so the number never
// turns away with the spinning part and stays crisp at phone size; the pill never
// takes the pointer. A part still flying to its cell shows no number until it lands.
//
// Scene contract: the home scene names the canvas (`screenCanvas`) before parts are
// made; without one no label is shown.
#pragma once

#include "foundation/QVBehaviour.h"

#include <string>

namespace platform {
class Camera;
}
namespace platform::ui {
class Image;
class Text;
}  // namespace platform::ui

namespace Quavel {

class MergeGridObject;

class TierLabel : public QVBehaviour {
public:
    // Canvas the labels go on (one for every part).
    static inline Ref<platform::Node> screenCanvas;

    // Reference-canvas units (1248 wide): about 33 px of text on a 540 px phone.
    float fontSize = 76.f;
    platform::vec2 pillSize{104.f, 88.f};

    // "1".."9" for a tier with a next one, "MAX" for the last tier.
    static std::string LabelFor(int tier, bool isLastTier);

    void Start() override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    platform::ui::Text* text() const { return _text.get(); }
    platform::Node* pill() const { return _pill.get(); }

private:
    void _Refresh();
    Ref<MergeGridObject> _item;
    Ref<platform::Node> _pill;
    Ref<platform::ui::Image> _pillImage;
    Ref<platform::ui::Text> _text;
    int _shownTier = -1;
    // What the label's place was worked out from, last time.
    struct Placement {
        const platform::Camera* camera;
        // Where the camera is, not its transform version: the camera rig writes its
        // pose every frame, still or not (its matrix is worked out once a frame).
        glm::mat4 cameraPose;
        float fieldOfView;
        int screenWidth, screenHeight;
        int tier;
        uint32_t partMoves;  // the part's transform version (its spinning model is below it)
        bool awaitingLanding;
        bool operator==(const Placement&) const = default;
    };
    Placement _placement{};
    bool _placed = false;
    bool _shown = false;
    uint32_t _pillMoves = 0;
};

}  // namespace Quavel
