#include "services/QVManager.h"

namespace Quavel::GameUtils {

Ref<QVManager> QVManager::instance;

int QVManager::ActiveLogs() {
    return 0;
}

void QVManager::Awake() {
    instance = this;
    QVBehaviour::Awake();
}

}  // namespace Quavel::GameUtils
