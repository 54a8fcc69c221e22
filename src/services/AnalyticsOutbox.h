// AnalyticsOutbox: the finished usage records that the back end has not acknowledged
// yet, kept in the preferences store (key "ANALYTICS_OUTBOX1", the service store's
// scheme) so that a record survives a quit, a crash and an offline run, and goes out
// on a later start. Every change is written through at once (durable at the end of
// the frame).
//
// Bounded: at most kMaxRecords records and kMaxBytes of text; past that the oldest
// go first, with a log line. A damaged stored outbox, or a damaged entry in it, is
// dropped with one log line, never sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quavel::GameUtils {

class AnalyticsOutbox {
public:
    static inline const std::string KEY = "ANALYTICS_OUTBOX1";
    static constexpr size_t kMaxRecords = 20;
    static constexpr size_t kMaxBytes = 256 * 1024;

    struct Entry {
        int64_t id = 0;      // unique within this outbox, increasing
        std::string record;  // the JSON text, exactly as it is posted
    };

    // Reads the stored outbox (once; later calls use the copy in memory).
    void Load();
    // Appends a record, dropping the oldest ones past the bounds; returns its id (0
    // when the record alone is larger than the whole outbox may hold: not kept).
    int64_t Push(const std::string& record);
    void Remove(int64_t id);
    void Clear();

    const std::vector<Entry>& entries() {
        Load();
        return _entries;
    }
    size_t size() { return entries().size(); }
    bool empty() { return entries().empty(); }

private:
    void _Save() const;
    bool _loaded = false;
    int64_t _nextId = 1;
    std::vector<Entry> _entries;
};

}  // namespace Quavel::GameUtils
