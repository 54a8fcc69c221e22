// MenuHome: the home screen over the merge grid and the forge. The play button
// (bPlay) starts a battle through the interstitial; it is locked for 1.5 s of game
// time after every showing (the time the reward chest takes to arrive and open), and
// the lock shows: the button is greyed and `playLock` fills up under it. The nickname
// field (inputName) holds the player's name ("Player" + 500..9998 on a first launch;
// every edit stored at once under "PlayerName"); the rank picture (newRank) follows
// the level; bSetting opens the settings panel. The parts' screen labels (tier numbers,
// a bubble's offer) belong to this screen: they show only while it does, never over a
// battle or a result card seen through the same camera.
#pragma once

#include "flow/ScreenExit.h"
#include "foundation/QVBehaviour.h"

#include <string>

namespace platform::ui {
class Button;
class Image;
class InputField;
}  // namespace platform::ui

namespace Quavel {

class MenuHome : public QVBehaviour {
public:
    static constexpr float kPlayLockSeconds = 1.5f;
    static constexpr const char* kPlayerNameKey = "PlayerName";

    Ref<platform::ui::Button> bPlay;
    Ref<platform::ui::Button> bSetting;
    Ref<platform::ui::InputField> inputName;
    Ref<platform::ui::Image> newRank;
    Ref<platform::ui::Image> playLock;  // optional: fills while the play button is locked

    // The stored nickname, or a fresh "Player" + 500..9998 (stored) when it is empty.
    static std::string LoadOrMakeName();
    // Sets the rank picture for the stored level.
    void ShowRank();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

private:
    ScreenExit _exit;
    platform::TaskHandle _unlock;
};

}  // namespace Quavel
