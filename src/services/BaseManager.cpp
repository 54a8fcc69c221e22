#include "services/BaseManager.h"

#include "services/Ads.h"
#include "services/QVManager.h"
#include "services/QVConfig.h"

#include <cassert>

namespace Quavel::GameUtils {

bool BaseManager::IsInit() {
    return QVMANAGER && CROSSPROMO;
}

void BaseManager::Awake() {
    if (IsInit()) return;
    for (const auto& root : scene().roots()) {
        if (!QVMANAGER) QVMANAGER = root->GetComponentInChildren<QVManager>(true);
        if (!CROSSPROMO) CROSSPROMO = root->GetComponentInChildren<Ads>(true);
        if (IsInit()) return;
    }
}

void BaseManager::OnApplicationQuit() {
    isQuitting = true;
}

void BaseManager::OnDestroy() {
    if (!isQuitting) OnDestroyNotQuitting();
}

QVConfig& BaseManager::config() const {
    assert(QVMANAGER && QVMANAGER->qvConfig && "service used without its hub");
    return *QVMANAGER->qvConfig;
}

}  // namespace Quavel::GameUtils
