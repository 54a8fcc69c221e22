// NoInternetManager: the connectivity panel. CheckInternet shows the panel exactly
// while no network interface besides loopback is up; the home screen calls it after
// every frame.
#pragma once

#include "services/BaseManager.h"

namespace Quavel::GameUtils {

class NoInternetManager : public BaseManager {
public:
    Ref<platform::Node> canvas;  // the panel

    void Awake() override;
    void CheckInternet();
};

}  // namespace Quavel::GameUtils
