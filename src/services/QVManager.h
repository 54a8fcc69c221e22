// QVManager: the publisher's service hub. It sets `instance` in its creation step;
// every game component's base creation step copies it into QVBehaviour::QVMANAGER.
#pragma once

#include "foundation/QVBehaviour.h"

namespace Quavel::GameUtils {

class QVManager : public QVBehaviour {
public:
    static Ref<QVManager> instance;

    // Optional log categories switched on in the configuration (QVLogCategories).
    static int ActiveLogs();

    void Awake() override;
};

}  // namespace Quavel::GameUtils
