/*
 * Builds back-end addresses that carry the game's and the device's values, and runs GET and POST
 * requests through the shared WebClient without holding up the frame. The send methods fill a
 * request definition and pass it to _Send, which starts it and keeps its callbacks in _requests
 * under the client's id. Update polls the client and lets _HandleOne deliver an answer; Drain
 * repeats the same two steps in a loop at quit. Requests still listed when the manager is
 * destroyed are cancelled, and their callbacks are dropped uncalled.
 */
#include "services/RequestManager.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/json/Json.h"
#include "platform/sdk/ServiceSettings.h"
#include "services/ABTestingManager.h"
#include "services/QVConfig.h"
#include "services/QVDataManager.h"
#include "services/QVManager.h"

#include <chrono>

namespace Quavel::GameUtils {

using namespace platform;

namespace {

bool LogsOn() {
    return (QVManager::ActiveLogs() & QVLogCategories::GURequests) != 0;
}

template <class... A>
void RequestLog(fmt::format_string<A...> f, A&&... a) {
    // Tested before the formatting, so no text is built while the category is off.
    if (!LogsOn()) return;
    Log::Info("GameUtils", "[GameUtils - Request] {}", fmt::format(f, std::forward<A>(a)...));
}

}  // namespace

std::string RequestManager::URL_PROD() {
    return sdk::ServiceSettings::Get(URL_PROD_SETTING);
}

std::string RequestManager::URL_DEV() {
    return sdk::ServiceSettings::Get(URL_DEV_SETTING);
}

// The parts are simply joined, so `path` comes without a leading slash; with one, the address
// would hold two in a row.
std::string RequestManager::GetUrlEmpty(const std::string& path) const {
    return URL_PROD() + std::to_string(VERSION) + "/" + path;
}

// The "?" is followed directly by "&", so every pair is written alike, with its own leading "&".
// `gets` must keep to that: "&a=1" ends the address in "&device_advertising_id=<id>&a=1", while
// "a=1" would run into the advertising id.
std::string RequestManager::GetUrl(const std::string& path, const std::string& gets) const {
    auto enc = [](const std::string& v) { return WebClient::UrlEncode(v); };
    return GetUrlEmpty(path) + "?" + "&game_key=" + enc(GetGameKey()) +
           "&game_version=" + enc(GetGameVersion()) +
           "&game_ab_testing=" + enc(GetGameAbTesting()) +
           "&device_platform=" + std::to_string(GetDevicePlatform()) +
           "&device_key=" + enc(GetDeviceKey()) +
           "&device_advertising_id=" + enc(GetAdvertisingId()) + gets;
}

std::string RequestManager::GetGameKey() const {
    auto* hub = qvManager();
    return hub && hub->qvConfig ? hub->qvConfig->gameQvId : "";
}

std::string RequestManager::GetGameVersion() const {
    return Device::AppVersion();
}

std::string RequestManager::GetGameAbTesting() const {
    auto* hub = qvManager();
    return hub && hub->abTestingManager ? hub->abTestingManager->GetPlayerSample() : "";
}

// Without a configuration this falls back to the device's id, where the other getters that go
// through the hub give an empty text.
std::string RequestManager::GetDeviceKey() const {
    auto* hub = qvManager();
    return hub && hub->qvConfig ? hub->qvConfig->deviceKey() : Device::DeviceId();
}

std::string RequestManager::GetAdvertisingId() const {
    auto* hub = qvManager();
    return hub && hub->dataManager ? hub->dataManager->GetAdvertisingId() : "";
}

bool RequestManager::SendPost(const std::string& uri, const std::string& data, Action action) {
    WebRequestDef def;
    def.method = WebMethod::Post;
    def.url = uri;
    def.body = data;
    def.headers = {{"Content-Type", "application/json"}};
    RequestLog("[POST] {} = {}", uri, data);
    return _Send(def, std::move(action));
}

bool RequestManager::SendPost(const std::string& uri, const std::string& data,
                              const std::vector<std::pair<std::string, std::string>>& headers,
                              ResponseAction action) {
    WebRequestDef def;
    def.method = WebMethod::Post;
    def.url = uri;
    def.body = data;
    def.headers = {{"Content-Type", "application/json"}};
    // The extra headers are appended after Content-Type and replace nothing, so a caller's own
    // Content-Type would be a second entry in the list.
    def.headers.insert(def.headers.end(), headers.begin(), headers.end());
    RequestLog("[POST] {} = {}", uri, data);
    return _Send(def, nullptr, std::move(action));
}

bool RequestManager::SendGet(const std::string& uri, Action action) {
    WebRequestDef def;
    def.url = uri;
    RequestLog("[GET] {}", uri);
    return _Send(def, std::move(action));
}

bool RequestManager::_Send(const WebRequestDef& base, Action action,
                           ResponseAction responseAction) {
    // Works on a copy so that the limits can be filled in at each send: a changed limit applies to
    // requests started later, not to those already running.
    WebRequestDef def = base;
    def.connectTimeoutMs = connectTimeoutMs;
    def.timeoutMs = timeoutMs;
    def.maxResponseBytes = maxResponseBytes;
    std::string error;
    const WebClient::RequestId id = WebClient::Get().Start(def, &error);
    if (id == 0) {
        // A refused address is a configuration fault: said in every build, with the
        // address cut short (it comes from a setting).
        Log::Warn("GameUtils", "[GameUtils - Request] not sent to '{}': {}", Excerpt(def.url, 80),
                  error);
        return false;
    }
    // The callbacks are stored only once the start has succeeded, which is why a false return
    // means that neither will run. Appending keeps the start order that _HandleOne relies on.
    _requests.push_back({id, def.url, std::move(action), std::move(responseAction)});
    return true;
}

void RequestManager::Update() {
    if (_requests.empty()) return;
    WebClient& web = WebClient::Get();
    web.Poll();
    _HandleOne(web);
}

void RequestManager::Drain(double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    WebClient& web = WebClient::Get();
    // The time limit is checked between rounds only: the inner loop first delivers everything
    // already finished, however long the callbacks take.
    while (!_requests.empty() && Clock::now() < end) {
        web.Poll(20);
        while (_HandleOne(web)) {
        }
    }
}

bool RequestManager::_HandleOne(WebClient& web) {
    for (auto it = _requests.begin(); it != _requests.end(); ++it) {
        // A slow request does not hold back later ones: with A, B and C listed and only B
        // finished, B is delivered and A stays first in line.
        if (!web.IsFinished(it->id)) continue;
        Pending done = std::move(*it);
        _requests.erase(it);  // forgotten before the action runs: it may send again
        std::optional<WebResponse> r = web.Take(done.id);
        // An answer the client no longer has is treated as a failure with status 0. `action` gets
        // an empty optional for that and for a failed response alike, while `responseAction` gets
        // the response itself, or one marked "lost".
        if (!r || !r->ok) {
            RequestLog("[{}][ERROR] {} {}", r ? r->status : 0, done.uri,
                       r ? r->error : std::string("lost"));
            if (done.action) done.action(std::nullopt);
        } else if (done.action) {
            done.action(r->body);
        }
        if (done.responseAction) {
            WebResponse lost;
            lost.error = "lost";
            done.responseAction(r ? *r : lost);
        }
        return true;  // one finished request per call (per frame)
    }
    return false;
}

void RequestManager::OnDestroy() {
    for (const Pending& p : _requests) WebClient::Get().Cancel(p.id);
    _requests.clear();
    BaseManager::OnDestroy();
}

}  // namespace Quavel::GameUtils
