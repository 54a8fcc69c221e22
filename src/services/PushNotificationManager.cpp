/*
 * Turns the configuration's automatic notifications into scheduled local ones, requesting
 * permission before the first is scheduled; with an empty list it returns early, so no permission
 * is requested here.
 */
#include "services/PushNotificationManager.h"

#include "platform/sdk/Social.h"
#include "services/QVConfig.h"
#include "services/QVManager.h"

namespace Quavel::GameUtils {

void PushNotificationManager::Start() {
    const QVConfig& c = config();
    if (c.NotificationsAuto.empty()) return;
    platform::sdk::Notifications::RequestAuthorization(
        c.NotifAuthorizationAlert, c.NotifAuthorizationBadge, c.NotifAuthorizationSound);
    for (const auto& n : c.NotificationsAuto) {
        platform::sdk::Notifications::Schedule({n.key, n.title, n.message, n.minutes, n.repeats});
    }
}

}  // namespace Quavel::GameUtils
