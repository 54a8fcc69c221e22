// RateManager: the rate popup. On its first frame, when the configuration uses it
// (RateBoxShow), it hands the store ids to the rate-popup package; the popup itself
// is a small in-game panel (`panel`) shown while the package says it is open.
#pragma once

#include "platform/ui/Button.h"
#include "services/BaseManager.h"

namespace Quavel::GameUtils {

class RateManager : public BaseManager {
public:
    Ref<platform::Node> panel;  // shown while the popup is open (may be none)
    // The panel's buttons: rate now (opens the store page, then closes) and later.
    Ref<platform::ui::Button> bRate, bLater;

    void Awake() override;
    void Start() override;
    bool IsShow() const;
    void Show(bool force);
    void OnGameFinished(bool levelComplete);
    // The panel's buttons: rate now (opens the store page) or later.
    void Close(bool rated);
};

}  // namespace Quavel::GameUtils
