// The analytics outbox as the save hands it back: any text, read the way the game
// reads it at start. Whatever it holds, what is kept must be within the bounds, each
// record a JSON object under a unique positive id, and what was stored back must read
// as the same entries.
#include "FuzzCommon.h"
#include "platform/json/Json.h"
#include "platform/prefs/Prefs.h"
#include "services/AnalyticsOutbox.h"

#include <cstdlib>
#include <set>

TF_FUZZ_INIT

using Quavel::GameUtils::AnalyticsOutbox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The store here is the in-memory one: nothing reaches a file.
    platform::Prefs::Current().SetString(AnalyticsOutbox::KEY, tffuzz::Text(data, size));
    AnalyticsOutbox box;
    const auto entries = box.entries();
    if (entries.size() > AnalyticsOutbox::kMaxRecords) std::abort();
    size_t bytes = 0;
    std::set<int64_t> ids;
    for (const auto& e : entries) {
        bytes += e.record.size();
        if (e.id <= 0 || !ids.insert(e.id).second) std::abort();
        if (e.record.size() > Quavel::GameUtils::kMaxUsageRecordBytes) std::abort();
        auto j = platform::ParseJson(e.record);
        if (!j || !j->is_object()) std::abort();
    }
    if (bytes > AnalyticsOutbox::kMaxBytes) std::abort();
    AnalyticsOutbox again;  // reads what the first one stored back (or nothing)
    const auto& reread = again.entries();
    if (reread.size() != entries.size()) std::abort();
    for (size_t i = 0; i < entries.size(); ++i)
        if (reread[i].id != entries[i].id || reread[i].record != entries[i].record) std::abort();
    // A new record gets an id past every kept one.
    const int64_t id = again.Push("{}");
    if (id != 0 && !ids.empty() && id <= *ids.rbegin()) std::abort();
    return 0;
}
