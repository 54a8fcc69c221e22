// Local stand-ins of the social SDK, local notifications and the rate popup's
// package. They keep the operations the services call and their observable state.
#pragma once

#include "platform/scene/Event.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::sdk {

class Social {
public:
    static constexpr const char* kSdk = "social";
    static bool IsInitialized();
    // Initialises with the app id and client token (logged masked); `done` runs once
    // initialisation finished (at once here). Fails (false, no callback) on an empty id.
    static bool Init(const std::string& appId, const std::string& clientToken,
                     std::function<void()> done);
    static void ActivateApp();
    static bool activated();
    // The SDK asks to hide (false) or show (true) the game, e.g. around its own UI.
    static Event<bool>& onHideUnity();
    static void Reset();  // tests
};

struct LocalNotification {
    std::string key, title, message;
    int minutes = 0;
    bool repeats = false;
};

class Notifications {
public:
    static constexpr const char* kSdk = "notifications";
    static void RequestAuthorization(bool alert, bool badge, bool sound);
    static void Schedule(const LocalNotification& n);
    static const std::vector<LocalNotification>& Scheduled();
    static void Reset();  // tests
};

// The rate popup's package: the store ids, and a popup shown forced or by its own
// rule (at most once per run and never after the player rated). The popup itself is
// drawn by whoever subscribes to onShow; it reports back with Close(rated).
class RatePopup {
public:
    static void Configure(const std::string& storeId, const std::string& appId);
    // Returns whether the popup opened.
    static bool Show(bool force);
    static bool IsOpen();
    static void Close(bool rated);
    static bool rated();
    static int shownCount();
    static Event<>& onShow();
    static void Reset();  // tests
};

}  // namespace platform::sdk
