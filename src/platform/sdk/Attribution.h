// Local stand-ins of the two attribution SDKs. They keep the calls a phone build
// makes (start with a token or key, track named events, consent, deferred deep link)
// and write what they would send to the EventLog. Tokens and keys are logged masked.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform::sdk {

// First provider: started once with an app token.
class AttributionPrimary {
public:
    static constexpr const char* kSdk = "attribution-primary";
    static constexpr const char* kName = "local-primary";
    static void Start(const std::string& appToken);
    static bool started();
    static void Reset();  // tests
};

// Second provider: one instance per API key, then events, consent and deep link.
class AttributionSecondary {
public:
    static constexpr const char* kSdk = "attribution-secondary";
    static constexpr const char* kName = "local-secondary";

    // The instance for that key (made on the first call); none for an empty key.
    static AttributionSecondary* GetInstance(const std::string& apiKey);
    static void Reset();  // tests

    void SetCustomerUserId(const std::string& id);
    void Connect();
    // The deferred deep link's data (name -> text); this stand-in has none, so the
    // callback runs at once with an empty map.
    void RegisterDeferredDeepLink(
        std::function<void(const std::map<std::string, std::string>&)> cb);
    // Dropped while opted out.
    void TrackEvent(const std::string& name);
    void OptIn();
    void OptOut();

    bool connected() const { return connected_; }
    bool optedIn() const { return optedIn_; }
    const std::string& customerUserId() const { return userId_; }

private:
    bool connected_ = false;
    bool optedIn_ = true;
    std::string userId_;
};

}  // namespace platform::sdk
