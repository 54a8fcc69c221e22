/*
 * Hides the panel on wake-up, then lets each check set its visibility afresh; without a panel
 * neither changes anything.
 */
#include "services/NoInternetManager.h"

#include "platform/device/Device.h"

namespace Quavel::GameUtils {

void NoInternetManager::Awake() {
    BaseManager::Awake();
    if (canvas) canvas->SetActive(false);
}

void NoInternetManager::CheckInternet() {
    const bool offline = !platform::Device::IsNetworkReachable();
    if (canvas) canvas->SetActive(offline);
}

}  // namespace Quavel::GameUtils
