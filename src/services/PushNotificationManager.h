// PushNotificationManager: local notifications. It asks for the configured
// permissions and schedules the configuration's automatic notifications on its
// first frame; deleting one does nothing on this platform and the status is "".
#pragma once

#include "services/BaseManager.h"

#include <string>

namespace Quavel::GameUtils {

class PushNotificationManager : public BaseManager {
public:
    void Start() override;
    void DeleteNotification(const std::string& key) {}
    std::string GetStatus() const { return ""; }
};

}  // namespace Quavel::GameUtils
