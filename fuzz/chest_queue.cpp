// The chest's stored queue (ChestQueue1) as the store hands it back: any text, read the
// way the chest reads it. A queue that reads writes back to a text that reads the same.
#include "FuzzCommon.h"
#include "flow/ChestManager.h"

#include <cstdlib>

TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Quavel::ChestManager;
    std::vector<ChestManager::QueuedReward> a, b;
    std::string error;
    if (!ChestManager::ParseQueue(tffuzz::Text(data, size), "ChestQueue1", &a, &error)) return 0;
    if (a.size() > ChestManager::kMaxQueued) std::abort();
    if (!ChestManager::ParseQueue(ChestManager::QueueText(a), "ChestQueue1", &b, &error))
        std::abort();
    if (a.size() != b.size()) std::abort();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].family != b[i].family || a[i].tier != b[i].tier || a[i].bubble != b[i].bubble)
            std::abort();
    return 0;
}
