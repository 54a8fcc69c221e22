/*
 * Connects the button on its own node to the shared settings panel. OpenSettings is static, so the
 * home screen can also call it for a button that lacks this component; with no panel available it
 * only logs a warning.
 */
#include "flow/SettingsButton.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "services/QVManager.h"
#include "services/SettingManager.h"

namespace Quavel {

using namespace platform;

void SettingsButton::Awake() {
    QVBehaviour::Awake();
    if (auto* b = GetComponent<ui::Button>()) {
        b->onClick.Subscribe(*this, [] { OpenSettings(); });
    } else {
        Log::Warn("Home", "{}: SettingsButton without a button", node().name);
    }
}

void SettingsButton::OpenSettings() {
    GameUtils::QVManager* hub = QVMANAGER.get();
    if (hub && hub->settingManager) {
        hub->settingManager->Show();
    } else {
        Log::Warn("Home", "no settings panel to open");
    }
}

}  // namespace Quavel
