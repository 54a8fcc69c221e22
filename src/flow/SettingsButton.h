// SettingsButton: the home header's round settings button. A press opens the
// service layer's settings panel (QVMANAGER.settingManager.Show); the button is the
// Button on the same node.
#pragma once

#include "foundation/QVBehaviour.h"

namespace Quavel {

class SettingsButton : public QVBehaviour {
public:
    void Awake() override;
    // Opens the settings panel; warns when the scene has none.
    static void OpenSettings();
};

}  // namespace Quavel
