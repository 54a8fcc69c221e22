/*
 * Stands in for a social SDK, local notifications and a rate popup by keeping their state in the
 * current engine context and recording some of the calls in the event log. Each has its own state
 * and its own Reset. The rate popup needs a partner: Show marks it open and raises onShow, a
 * subscriber draws it, and Close must follow before another Show can succeed.
 */
#include "platform/sdk/Social.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/EventLog.h"
#include "platform/sdk/ServiceSettings.h"

namespace platform::sdk {

namespace {
struct SocialState {
    bool initialized = false;
    bool activated = false;
    Event<bool> onHide;
};
// Each of these is the current engine context's.
SocialState& S() {
    return Engine::Current().Get<SocialState>();
}
struct NotificationState {
    std::vector<LocalNotification> scheduled;
};
std::vector<LocalNotification>& ScheduledList() {
    return Engine::Current().Get<NotificationState>().scheduled;
}
// `shownThisRun` feeds the once-per-run rule, while `shown` counts every opening, forced ones
// included.
struct RateState {
    std::string storeId, appId;
    bool open = false;
    bool rated = false;
    bool shownThisRun = false;
    int shown = 0;
    Event<> onShow;
};
RateState& R() {
    return Engine::Current().Get<RateState>();
}
}  // namespace

bool Social::IsInitialized() {
    return S().initialized;
}

bool Social::Init(const std::string& appId, const std::string& clientToken,
                  std::function<void()> done) {
    // Returns before any state changes, so a failed call does not undo an earlier successful one.
    if (appId.empty()) return false;
    S().initialized = true;
    Log::Info("Sdk", "social SDK initialised (app id {}, client token {})",
              ServiceSettings::Mask(appId), ServiceSettings::Mask(clientToken));
    // Runs after the flag is set, so the callback already sees IsInitialized() as true. An empty
    // callback is allowed.
    if (done) done();
    return true;
}

void Social::ActivateApp() {
    S().activated = true;
    EventLog::Record(kSdk, "activate_app");
}

bool Social::activated() {
    return S().activated;
}

Event<bool>& Social::onHideUnity() {
    return S().onHide;
}

void Social::Reset() {
    S().initialized = false;
    S().activated = false;
    S().onHide.Clear();
}

void Notifications::RequestAuthorization(bool alert, bool badge, bool sound) {
    EventLog::Record(kSdk, "authorization",
                     Json{{"alert", alert}, {"badge", badge}, {"sound", sound}});
}

void Notifications::Schedule(const LocalNotification& n) {
    // Appends without looking at the key, so two notifications with the same key both stay in the
    // list. The event leaves out title and message.
    ScheduledList().push_back(n);
    EventLog::Record(kSdk, "schedule",
                     Json{{"key", n.key}, {"minutes", n.minutes}, {"repeats", n.repeats}});
}

const std::vector<LocalNotification>& Notifications::Scheduled() {
    // This is the live list, not a copy: a later Schedule or Reset changes what the caller sees.
    return ScheduledList();
}

void Notifications::Reset() {
    ScheduledList().clear();
}

void RatePopup::Configure(const std::string& storeId, const std::string& appId) {
    R().storeId = storeId;
    R().appId = appId;
}

bool RatePopup::Show(bool force) {
    RateState& r = R();
    // Comes before the force rule, so even a forced call cannot open a second popup over the
    // first.
    if (r.open) return false;
    if (!force && (r.rated || r.shownThisRun)) return false;
    r.open = true;
    // Set for forced openings too, so an unforced Show later in the run is refused.
    r.shownThisRun = true;
    ++r.shown;
    // Raised last, so a subscriber that calls Close from its handler leaves the popup closed; Show
    // still returns true then.
    r.onShow.Raise();
    return true;
}

bool RatePopup::IsOpen() {
    return R().open;
}

void RatePopup::Close(bool rated) {
    R().open = false;
    // A rating sticks: closing a later popup with false does not take it back.
    if (rated) R().rated = true;
}

bool RatePopup::rated() {
    return R().rated;
}

int RatePopup::shownCount() {
    return R().shown;
}

Event<>& RatePopup::onShow() {
    return R().onShow;
}

void RatePopup::Reset() {
    RateState& r = R();
    // The store and app ids from Configure are kept.
    r.open = r.rated = r.shownThisRun = false;
    r.shown = 0;
    r.onShow.Clear();
}

}  // namespace platform::sdk
