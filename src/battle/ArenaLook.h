// ArenaLook: an arena's own sky and sunlight, worn while its battle runs. On entering
// a battle it gives the main camera its sky colours (the distance fog blends into the
// lower one) and the sun its colour and strength; back home, or when the arena goes,
// the home screen's look returns. Purely cosmetic.
#pragma once

#include "foundation/QVBehaviour.h"

namespace Quavel {

class ArenaLook : public QVBehaviour {
public:
    bool hasSky = false;
    platform::vec4 skyTop{0.40f, 0.66f, 0.92f, 1.f};
    platform::vec4 skyBottom{0.86f, 0.93f, 0.98f, 1.f};
    bool hasSun = false;
    platform::vec3 sunColor{1.f};
    float sunIntensity = 0.85f;

    void Awake() override;
    void OnDestroy() override;
    void OnStateChange(int state);  // Game::States

private:
    void Wear();
    void TakeOff();
    bool _worn = false;
    platform::vec4 _homeTop{0.f}, _homeBottom{0.f};
    platform::vec3 _homeSun{0.f};
    float _homeIntensity = 0.f;
};

}  // namespace Quavel
