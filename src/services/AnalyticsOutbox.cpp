/*
 * Keeps a queue of finished session records in memory and mirrors it to one preferences key. Each
 * public call goes through Load first, which reads the stored JSON a single time; after that the
 * vector is the working copy, and Push, Remove and Clear change it and write the result back.
 * Records sit oldest first, so trimming takes from the front.
 */
#include "services/AnalyticsOutbox.h"

#include "foundation/ADataManager.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/prefs/Prefs.h"

namespace Quavel::GameUtils {

using namespace platform;

namespace {
size_t Bytes(const std::vector<AnalyticsOutbox::Entry>& entries) {
    size_t n = 0;
    for (const auto& e : entries) n += e.record.size();
    return n;
}
}  // namespace

void AnalyticsOutbox::Load() {
    if (_loaded) return;
    // Set before the read, so a damaged store is reported and deleted once and later calls do not
    // parse it again.
    _loaded = true;
    _entries.clear();
    _nextId = 1;
    Prefs& prefs = Prefs::Current();
    if (!prefs.HasKey(KEY)) return;
    const std::string text = prefs.GetString(KEY);
    std::string err;
    std::optional<Json> j;
    if (text.size() <= Quavel::ADataManager::kMaxRecordBytes) j = ParseJson(text, &err);
    if (!j || !j->is_object() || !j->contains("records") || !(*j)["records"].is_array()) {
        Log::Warn("GameUtils", "[GameUtils] analytics outbox '{}' is damaged ({}); dropped",
                  Excerpt(text), text.size() > Quavel::ADataManager::kMaxRecordBytes
                                     ? "too long"
                                     : (j ? "not an outbox" : err));
        prefs.DeleteKey(KEY);
        return;
    }
    if (auto n = j->find("next_id"); n != j->end() && n->is_number_integer())
        _nextId = std::max<int64_t>(1, n->get<int64_t>());
    int dropped = 0;
    for (const Json& e : (*j)["records"]) {
        const bool ok = e.is_object() && e.contains("id") && e["id"].is_number_integer() &&
                        e.contains("record") && e["record"].is_string() &&
                        e["id"].get<int64_t>() > 0;
        // The record is parsed only to prove that it is a JSON object; the entry keeps the
        // original string.
        std::optional<Json> rec;
        if (ok) rec = ParseJson(e["record"].get<std::string>());
        if (!ok || !rec || !rec->is_object()) {
            ++dropped;
            continue;
        }
        Entry entry{e["id"].get<int64_t>(), e["record"].get<std::string>()};
        // The counter must stay above each kept id: with a stored next_id of 3 and an entry of id
        // 7 it becomes 8.
        _nextId = std::max(_nextId, entry.id + 1);
        _entries.push_back(std::move(entry));
    }
    if (dropped > 0) {
        Log::Warn("GameUtils", "[GameUtils] analytics outbox: {} damaged record{} dropped",
                  dropped, dropped == 1 ? "" : "s");
        _Save();
    }
    // Bounds may have been lower when it was written, or the text edited.
    while (_entries.size() > kMaxRecords || Bytes(_entries) > kMaxBytes)
        _entries.erase(_entries.begin());
}

int64_t AnalyticsOutbox::Push(const std::string& record) {
    Load();
    // Refused before anything else changes, so a record that could never fit does not push out
    // those waiting.
    if (record.size() > kMaxBytes) {
        Log::Warn("GameUtils", "[GameUtils] analytics record of {} bytes is too large to keep",
                  record.size());
        return 0;
    }
    const int64_t id = _nextId++;
    _entries.push_back({id, record});
    int dropped = 0;
    // The new record fits alone, so this loop stops at it at the latest. With 20 records waiting,
    // a 21st removes one from the front.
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
    // An id that is already gone, for example trimmed by Push, changes nothing and causes no
    // write.
    if (_entries.size() != before) _Save();
}

void AnalyticsOutbox::Clear() {
    Load();
    _entries.clear();
    Prefs::Current().DeleteKey(KEY);
}

void AnalyticsOutbox::_Save() const {
    if (_entries.empty()) {
        Prefs::Current().DeleteKey(KEY);
        return;
    }
    Json j = Json::object();
    j["next_id"] = _nextId;
    Json list = Json::array();
    for (const Entry& e : _entries) list.push_back({{"id", e.id}, {"record", e.record}});
    j["records"] = std::move(list);
    Prefs::Current().SetString(KEY, j.dump());
}

}  // namespace Quavel::GameUtils
