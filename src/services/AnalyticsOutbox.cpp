/*
 * Mirrors a list of finished records between memory and one text value in the preferences store.
 * Load parses that value once, and Push, Remove and Clear call it first, so a change cannot
 * overwrite stored records that were not read yet. Push and Remove alter the list in memory and
 * have _Save rewrite the whole value, while Clear deletes it. New records join at the back, so
 * trimming from the front drops the oldest.
 */
#include "services/AnalyticsOutbox.h"

#include "foundation/ADataManager.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/prefs/Prefs.h"

#include <algorithm>

namespace Quavel::GameUtils {

using namespace platform;

namespace {
// Counts the record texts alone: the ids, the end times and the escaping that the stored JSON adds
// are not in the sum.
size_t Bytes(const std::vector<AnalyticsOutbox::Entry>& entries) {
    size_t n = 0;
    for (const auto& e : entries) n += e.record.size();
    return n;
}
}  // namespace

void AnalyticsOutbox::Load() {
    if (_loaded) return;
    // Set ahead of the early returns, so a missing or damaged value is not read again in this run.
    _loaded = true;
    _entries.clear();
    _nextId = 1;
    Prefs& prefs = Prefs::Current();
    if (!prefs.HasKey(KEY)) return;
    const std::string text = prefs.GetString(KEY);
    const std::string label = "analytics outbox " + KEY;
    std::string err;
    std::optional<Json> j;
    // A text over the limit is not parsed at all; j stays empty and takes the same branch as
    // broken JSON, where err would still be blank.
    if (text.size() <= Quavel::ADataManager::kMaxRecordBytes) j = ParseJson(text, &err);
    if (!j || !j->is_object()) {
        Log::Error("GameUtils", "{}: damaged ({}); dropped: '{}'", label,
                   text.size() > Quavel::ADataManager::kMaxRecordBytes
                       ? "too long"
                       : (j ? "not a JSON object" : err),
                   Excerpt(text));
        prefs.DeleteKey(KEY);
        return;
    }
    // One reader for the whole outbox: the first bad field is named in the log (one
    // line), every bad entry is dropped.
    JsonReader root(*j, label);
    int64_t nextId = 1;
    if (root.Optional("next_id", nextId) && (nextId < 1 || nextId > kMaxId)) {
        root.Fail("next_id", "must be from 1 to 2^53");
        nextId = 1;
    }
    const Json& records = j->contains("records") ? (*j)["records"] : Json();
    if (!records.is_array()) root.Fail("records", "expected an array");
    JsonReader list = root.Child("records");
    int dropped = 0;
    for (size_t i = 0; i < list.Size(); ++i) {
        JsonReader e = list.Element(i);
        Entry entry;
        bool ok = e.json().is_object()
                      ? e.Required("id", entry.id) && e.Required("record", entry.record)
                      : e.Fail("", "expected an object");
        if (ok) ok = e.Optional("ended", entry.endedMs);
        if (ok && (entry.id <= 0 || entry.id > kMaxId)) ok = e.Fail("id", "must be from 1 to 2^53");
        // Compares with the entries accepted so far, so of two entries with the same id the first
        // stays.
        if (ok && std::any_of(_entries.begin(), _entries.end(),
                              [&](const Entry& x) { return x.id == entry.id; }))
            ok = e.Fail("id", "repeated");
        if (ok && entry.record.size() > kMaxUsageRecordBytes)
            ok = e.Fail("record", "longer than " + std::to_string(kMaxUsageRecordBytes) + " bytes");
        if (ok) {
            std::optional<Json> rec = ParseJson(entry.record);
            if (!rec || !rec->is_object()) ok = e.Fail("record", "not a JSON object");
        }
        if (!ok) {
            ++dropped;
            continue;
        }
        _nextId = std::max(_nextId, entry.id + 1);
        _entries.push_back(std::move(entry));
    }
    // Takes the higher of the two counts. With entries 4 and 7 and a stored next_id of 6 the next
    // id is 8; with a stored 12 it is 12, so the ids of records already removed are not handed out
    // again.
    _nextId = std::max(_nextId, nextId);
    // Bounds may have been lower when it was written, or the text edited.
    size_t trimmed = 0;
    while (_entries.size() > kMaxRecords || Bytes(_entries) > kMaxBytes) {
        _entries.erase(_entries.begin());
        ++trimmed;
    }
    if (trimmed > 0)
        Log::Warn("GameUtils", "[GameUtils] {} over its bounds: {} oldest record{} dropped", label,
                  trimmed, trimmed == 1 ? "" : "s");
    // Writes the repaired list back, so the same damage is not met and logged again on the next
    // start.
    if (dropped > 0 || trimmed > 0 || !root.ok()) _Save();
}

int64_t AnalyticsOutbox::Push(const std::string& record, int64_t endedMs) {
    Load();
    if (record.size() > kMaxUsageRecordBytes) {
        Log::Warn("GameUtils",
                  "[GameUtils] analytics record of {} bytes is longer than {}: not kept",
                  record.size(), kMaxUsageRecordBytes);
        return 0;
    }
    // Ids are taken after the length check, so a refused record uses none, and they start at 1,
    // which leaves 0 free as the refusal answer.
    const int64_t id = _nextId++;
    _entries.push_back({id, record, endedMs});
    int dropped = 0;
    // With 20 records held, a push makes 21 and the front one goes.
    while (_entries.size() > kMaxRecords || Bytes(_entries) > kMaxBytes) {
        _entries.erase(_entries.begin());
        ++dropped;
    }
    if (dropped > 0)
        Log::Warn("GameUtils",
                  "[GameUtils] analytics outbox full: {} oldest unsent record{} dropped", dropped,
                  dropped == 1 ? "" : "s");
    _Save();
    return id;
}

void AnalyticsOutbox::Remove(int64_t id) {
    Load();
    const size_t before = _entries.size();
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [id](const Entry& e) { return e.id == id; }),
                   _entries.end());
    // An id that trimming has already dropped is not found, and then nothing is written.
    if (_entries.size() != before) _Save();
}

void AnalyticsOutbox::Clear() {
    Load();
    // _nextId is kept, so a late Remove for a record sent before the clearing cannot hit one
    // pushed after it.
    _entries.clear();
    Prefs::Current().DeleteKey(KEY);
}

void AnalyticsOutbox::_Save() const {
    // Deleting the key drops the stored next_id too: this run counts on, a later start begins at 1
    // again.
    if (_entries.empty()) {
        Prefs::Current().DeleteKey(KEY);
        return;
    }
    Json j = Json::object();
    j["next_id"] = _nextId;
    Json list = Json::array();
    for (const Entry& e : _entries) {
        Json entry = {{"id", e.id}, {"record", e.record}};
        if (e.endedMs > 0) entry["ended"] = e.endedMs;
        list.push_back(std::move(entry));
    }
    j["records"] = std::move(list);
    Prefs::Current().SetString(KEY, j.dump());
}

}  // namespace Quavel::GameUtils
