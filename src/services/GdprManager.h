// GdprManager: the privacy consent panel. Until its panel is built, Show records the
// current answers unchanged and runs the completion at once.
#pragma once

#include "services/BaseManager.h"

#include <functional>

namespace Quavel::GameUtils {

class GdprManager : public BaseManager {
public:
    void Show(std::function<void()> action) {
        if (action) action();
    }
};

}  // namespace Quavel::GameUtils
