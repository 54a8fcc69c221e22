/*
 * Translates ad formats into their reported names and holds the ad backend of the current engine
 * context, which Get builds on demand and Install replaces.
 */
#include "platform/sdk/AdMediation.h"

#include "platform/core/Engine.h"
#include "platform/sdk/LocalAdNetwork.h"

#include <memory>

namespace platform::sdk {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "BANNER";
        case AdFormat::Interstitial:
            return "INTER";
        case AdFormat::Rewarded:
            return "REWARDED";
    }
    return "";
}

// The installed backend: one per engine context, the local network until another is
// installed.
namespace {
struct BackendState {
    std::unique_ptr<AdMediation> backend;
};
std::unique_ptr<AdMediation>& Backend() {
    return Engine::Current().Get<BackendState>().backend;
}
}  // namespace

AdMediation& AdMediation::Get() {
    auto& b = Backend();
    if (!b) b = std::make_unique<LocalAdNetwork>();
    return *b;
}

void AdMediation::Install(std::unique_ptr<AdMediation> backend) {
    // The previous backend is destroyed with its events, so no reference from Get may be kept
    // across this call; null makes the next Get build the local network.
    Backend() = std::move(backend);
}

}  // namespace platform::sdk
