// FloatingNumber: a damage number over the spot a shot hit. It pops to full size,
// rises kRise metres over kLife seconds of game time and fades out over its last
// half, then removes its node. Its text and colour come from Show().
#pragma once

#include "foundation/QVBehaviour.h"

namespace platform::ui {
class Text;
}

namespace Quavel {

class FloatingNumber : public QVBehaviour {
public:
    static constexpr float kLife = 0.9f;  // seconds
    static constexpr float kRise = 1.8f;  // metres

    Ref<platform::ui::Text> text;

    // "-12" in `color` (the damage rounded to a whole number, halves to even).
    void Show(float damage, platform::vec4 color);
    float age() const { return _age; }

    void Start() override;
    void Update() override;

private:
    platform::vec3 _start{0.f};
    platform::vec4 _color{1.f};
    float _size = 1.f;  // the scale it was spawned at
    float _age = 0.f;
};

}  // namespace Quavel
