/*
 * Connects the popup state held by sdk::RatePopup to an in-game panel. Show only asks the package;
 * the panel appears when onShow reaches the handler subscribed in Awake. Both buttons end in
 * Close, which tells the package and hides the panel.
 */
#include "services/RateManager.h"

#include "platform/device/Device.h"
#include "platform/sdk/Social.h"
#include "services/QVConfig.h"
#include "services/QVManager.h"

namespace Quavel::GameUtils {

using namespace platform;

void RateManager::Awake() {
    BaseManager::Awake();
    if (panel) panel->SetActive(false);
    sdk::RatePopup::onShow().Subscribe(*this, [this] {
        if (panel) panel->SetActive(true);
    });
    if (bRate) {
        bRate->onClick.Subscribe(*this, [this] {
            Device::OpenURL("https://play.google.com/store/apps/details?id=" + Device::PackageId());
            Close(true);
        });
    }
    if (bLater) bLater->onClick.Subscribe(*this, [this] { Close(false); });
}

void RateManager::Start() {
    if (config().RateBoxShow) sdk::RatePopup::Configure(config().appleId, config().GetAndroidId());
}

bool RateManager::IsShow() const {
    return sdk::RatePopup::IsOpen();
}

void RateManager::Show(bool force) {
    sdk::RatePopup::Show(force);
}

// A lost game does not ask for the popup, and a won one does so only under the same setting that
// gates Configure in Start.
void RateManager::OnGameFinished(bool levelComplete) {
    if (levelComplete && config().RateBoxShow) Show(false);
}

void RateManager::Close(bool rated) {
    sdk::RatePopup::Close(rated);
    if (panel) panel->SetActive(false);
}

}  // namespace Quavel::GameUtils
