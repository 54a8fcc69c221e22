// SaveWarning: tells the player, on every screen, that progress is not being kept while
// the save cannot be written (a full disk, a read-only save). The store keeps the
// writes and tries again at every frame; the banner goes as soon as a write gets
// through. Its text is the language tables' "save_failed". Over a battle it sits just
// under the battle's top band (the health bar and the ranking's rows), never over them.
#pragma once

#include "foundation/QVBehaviour.h"

namespace platform::ui {
class RectTransform;
}

namespace Quavel {

class SaveWarning : public QVBehaviour {
public:
    Ref<platform::Node> banner;  // shown while the save fails
    // Optional: while this widget is on the screen, the banner sits under it.
    Ref<platform::ui::RectTransform> stayUnder;
    static constexpr float kGapUnder = 24.f;  // canvas units between the two

    void LateUpdate() override;

private:
    bool _haveAuthored = false;
    platform::vec2 _authored{0.f};  // the banner's own anchored position
};

}  // namespace Quavel
