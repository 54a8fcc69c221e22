// BaseManager: the base of every service component of the publisher layer. A service
// reaches the hub through the hub's one reference, QVManager::instance (the game's
// registry slot QVMANAGER): the hub sets it in its own creation step, which runs
// before any of its services' (they live on its descendants). The creation step
// finds the cross-promotion panel (Ads) once, for every service, searching the
// scene's roots and their descendants, inactive ones included. Its quit step marks
// it quitting so the destruction hook OnDestroyNotQuitting is skipped during shutdown.
#pragma once

#include "foundation/QVBehaviour.h"
#include "platform/scene/Scene.h"

namespace Quavel::GameUtils {

using platform::Ref;
using Quavel::RegistrySlot;

class QVManager;
class Ads;
class QVConfig;

class BaseManager : public platform::Component {
public:
    // A slot of the current engine context (empty in every new one).
    static constexpr RegistrySlot<Ads, BaseManager> CROSSPROMO{};

    bool isQuitting = false;

    // The hub (QVManager::instance), none before the hub's creation step.
    QVManager* qvManager() const;
    void set_qvManager(QVManager*) {}  // read-only: the hub sets its own reference
    Ads* crossPromo() const { return CROSSPROMO.get(); }
    void set_crossPromo(Ads*) {}

    // The hub is alive and the cross-promotion panel found.
    static bool IsInit();

    void Awake() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    virtual void OnDestroyNotQuitting() {}

protected:
    // The hub's configuration record; asserts the hub was found.
    QVConfig& config() const;
};

}  // namespace Quavel::GameUtils
