// RequestManager: the client of the publisher's back end. Its base address is the
// setting "URL_PROD" (environment TF_URL_PROD, or services.json), ending in "/v"; the
// API version is appended: URL_PROD "https://collector.example/v" gives
// "https://collector.example/v6/analytics/session". The address must be https, or
// plain http to a loopback host (a collector on the same machine).
//
// Requests go through platform/web's WebClient, which this service polls once per
// frame; at most one finished request is handled per frame, in start order. Its log
// lines ("[GameUtils - Request] ...") are written only when the configuration's
// activeLogs holds GURequests.
#pragma once

#include "platform/web/WebClient.h"
#include "services/BaseManager.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quavel::GameUtils {

class RequestManager : public BaseManager {
public:
    static inline const std::string URL_PROD_SETTING = "URL_PROD";
    static inline const std::string URL_DEV_SETTING = "URL_DEV";
    static constexpr int VERSION = 6;
    static constexpr bool DEV_MODE = false;  // nothing reads it

    // The completion of a request: the answer's text, or none when it failed (network
    // error, refused address, or a status outside 2xx).
    using Action = std::function<void(const std::optional<std::string>&)>;
    // The same with the whole result (status, error), for callers that tell a refusal
    // of the request itself (a 4xx) from a failure worth retrying.
    using ResponseAction = std::function<void(const platform::WebResponse&)>;

    static std::string URL_PROD();
    static std::string URL_DEV();  // a local development address; no step uses it

    // Per-request limits (tests shorten them).
    long connectTimeoutMs = 5000;
    long timeoutMs = 15000;
    size_t maxResponseBytes = platform::WebRequestDef{}.maxResponseBytes;

    // URL_PROD + "6" + "/" + path.
    std::string GetUrlEmpty(const std::string& path) const;
    // GetUrlEmpty(path) + "?" + "&game_key=..." and the other device and game values,
    // each URL-encoded, then `gets` as given (the caller's own, already encoded).
    std::string GetUrl(const std::string& path, const std::string& gets = "") const;

    // Start a request; false (logged) when it could not start, and then `action` is
    // not called. Otherwise `action` (may be none) runs once, from a later frame.
    bool SendPost(const std::string& uri, const std::string& data, Action action);
    bool SendGet(const std::string& uri, Action action);
    // A POST of JSON `data` with extra headers; `action` gets the whole result.
    bool SendPost(const std::string& uri, const std::string& data,
                  const std::vector<std::pair<std::string, std::string>>& headers,
                  ResponseAction action);

    std::string GetGameKey() const;
    std::string GetGameVersion() const;
    std::string GetGameAbTesting() const;
    std::string GetDeviceKey() const;
    std::string GetAdvertisingId() const;
    int GetDevicePlatform() const { return 2; }  // Android, as the back end counts them

    size_t pending() const { return _requests.size(); }
    // Quit step only: handles finished requests (their actions may send more) until
    // none is left or `seconds` of wall time have passed; what is still running then
    // is abandoned.
    void Drain(double seconds);

    void Update() override;
    void OnDestroy() override;

private:
    struct Pending {
        platform::WebClient::RequestId id;
        std::string uri;
        Action action;
        ResponseAction responseAction;
    };
    bool _HandleOne(platform::WebClient& web);
    bool _Send(const platform::WebRequestDef& def, Action action,
               ResponseAction responseAction = nullptr);
    std::vector<Pending> _requests;  // in start order
};

}  // namespace Quavel::GameUtils
