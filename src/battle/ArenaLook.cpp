/*
 * Swaps the camera's sky colours and the sun's colour and strength with the game state. Playing
 * saves the current values before overwriting them, and Home, None or destruction writes the saved
 * ones back. The _worn flag pairs each save with one restore.
 */
#include "battle/ArenaLook.h"

#include "flow/Game.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"

namespace Quavel {

using namespace platform;

namespace {
DirectionalLight* Sun(Scene& s) {
    return s.FindObjectOfType<DirectionalLight>();
}
}  // namespace

void ArenaLook::Awake() {
    QVBehaviour::Awake();
    if (GAME)
        GAME->onStateChange.Subscribe(*this, [this](Game::States s) { OnStateChange(int(s)); });
}

void ArenaLook::OnStateChange(int state) {
    const Game::States s = Game::States(state);
    if (s == Game::States::Playing)
        Wear();
    else if (s == Game::States::Home || s == Game::States::None)
        TakeOff();
}

void ArenaLook::Wear() {
    // A repeated Playing would otherwise save the arena's own colours as the home look.
    if (_worn) return;
    Camera* cam = Camera::main();
    DirectionalLight* sun = Sun(scene());
    if (cam) {
        _homeTop = cam->skyTop;
        // Saved even without hasSky, because TakeOff restores without checking it.
        _homeBottom = cam->skyBottom;
        if (hasSky) {
            cam->skyTop = skyTop;
            cam->skyBottom = skyBottom;
        }
    }
    if (sun) {
        _homeSun = sun->color;
        _homeIntensity = sun->intensity;
        if (hasSun) {
            sun->color = sunColor;
            sun->intensity = sunIntensity;
        }
    }
    _worn = true;
}

void ArenaLook::TakeOff() {
    if (!_worn) return;
    _worn = false;
    if (Camera* cam = Camera::main()) {
        cam->skyTop = _homeTop;
        cam->skyBottom = _homeBottom;
    }
    if (DirectionalLight* sun = Sun(scene())) {
        sun->color = _homeSun;
        sun->intensity = _homeIntensity;
    }
}

void ArenaLook::OnDestroy() {
    // Skipped while quitting, so nothing is looked up in a scene being torn down.
    if (!isQuitting && !scene().IsQuitting()) TakeOff();
    QVBehaviour::OnDestroy();
}

}  // namespace Quavel
