/*
 * Gives the services their shared access to the hub, its configuration and the cross-promotion
 * panel. A subclass overriding Awake, OnApplicationQuit or OnDestroy must call the base version to
 * keep this behaviour.
 */
#include "services/BaseManager.h"

#include "services/Ads.h"
#include "services/QVConfig.h"
#include "services/QVManager.h"

#include <cassert>

namespace Quavel::GameUtils {

QVManager* BaseManager::qvManager() const {
    return QVManager::instance.get();
}

bool BaseManager::IsInit() {
    return QVManager::instance && CROSSPROMO;
}

void BaseManager::Awake() {
    // The first search that succeeds fills the slot for all services; until then each service's
    // Awake searches again.
    if (CROSSPROMO) return;
    for (const auto& root : scene().roots()) {
        CROSSPROMO = root->GetComponentInChildren<Ads>(true);
        if (CROSSPROMO) return;
    }
}

void BaseManager::OnApplicationQuit() {
    isQuitting = true;
}

void BaseManager::OnDestroy() {
    if (!isQuitting) OnDestroyNotQuitting();
}

QVConfig& BaseManager::config() const {
    QVManager* hub = qvManager();
    assert(hub && hub->qvConfig && "service used without its hub");
    return *hub->qvConfig;
}

}  // namespace Quavel::GameUtils
