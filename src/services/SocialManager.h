// SocialManager: starts the social SDK when the configuration has its app id
// (the setting "SocialAppId"), then activates the app in it. While it is on, the
// SDK's requests to hide or show the game stop and restart game time.
#pragma once

#include "services/BaseManager.h"

namespace Quavel::GameUtils {

class SocialManager : public BaseManager {
public:
    void Awake() override;
    bool enabled() const { return _enabled; }

private:
    void _InitCallback();
    bool _enabled = false;
};

}  // namespace Quavel::GameUtils
