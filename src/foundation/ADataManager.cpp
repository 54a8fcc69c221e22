/*
 * Turns stored record text into JSON and logs damaged records without repeating itself. The
 * header's Decode sends text through ParseRecord, converts the result to the asked type and hands
 * a failed conversion to ReportWrongShape. Both failure paths end in ReportDamaged, whose memory
 * of past reports lives in the engine context, so managers in one context share it.
 */
#include "foundation/ADataManager.h"

#include "platform/core/Engine.h"
#include "platform/json/Json.h"

#include <functional>
#include <set>

namespace Quavel {

bool ADataManager::ParseRecord(const std::string& key, const std::string& text,
                               platform::Json& out) const {
    // Checked before parsing, so an oversized text costs no parse; exactly kMaxRecordBytes still
    // passes.
    if (text.size() > kMaxRecordBytes) {
        ReportDamaged(key, text,
                      std::to_string(text.size()) + " bytes, more than a record can be (" +
                          std::to_string(kMaxRecordBytes) + ")");
        return false;
    }
    std::string error;
    std::optional<platform::Json> j = platform::ParseJson(text, &error);
    if (!j) {
        ReportDamaged(key, text, "not valid JSON: " + error);
        return false;
    }
    out = std::move(*j);
    return true;
}

void ADataManager::ReportDamaged(const std::string& key, const std::string& text,
                                 const std::string& why) const {
    // A start may read the same record several times (the grid loads three times): once
    // per engine context.
    struct Reported {
        std::set<std::string> records;
    };
    std::set<std::string>& reported = platform::Engine::Current().Get<Reported>().records;
    const std::string stored = GetKey(key);
    // The entry joins stored key and text hash: the same bad text under LEVEL1 stays quiet, a
    // different one there is logged.
    if (!reported.insert(stored + "#" + std::to_string(std::hash<std::string>{}(text))).second)
        return;
    platform::Log::Error("Save", "stored {} is damaged ({}); using the default", stored, why);
}

void ADataManager::ReportWrongShape(const std::string& key, const std::string& text,
                                    const std::exception& e) const {
    ReportDamaged(key, text, "the wrong shape: " + platform::Excerpt(e.what(), 160));
}

}  // namespace Quavel
