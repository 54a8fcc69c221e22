// BaseManager: the base of every service component of the publisher layer. Its
// creation step finds the hub (QVManager) and the cross-promotion panel (Ads) once,
// for every service, searching the scene's roots and their descendants, inactive
// ones included. Its quit step marks it quitting so the destruction hook
// OnDestroyNotQuitting is skipped during shutdown.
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
    // Slots of the current engine context (empty in every new one).
    static constexpr RegistrySlot<QVManager, BaseManager> QVMANAGER{};
    static constexpr RegistrySlot<Ads, BaseManager> CROSSPROMO{};

    bool isQuitting = false;

    QVManager* qvManager() const { return QVMANAGER.get(); }
    void set_qvManager(QVManager*) {}  // read-only: the hub is found, never assigned
    Ads* crossPromo() const { return CROSSPROMO.get(); }
    void set_crossPromo(Ads*) {}

    // Both statics are set.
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
