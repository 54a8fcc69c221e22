// AnalyticsOutbox: the finished usage records that the back end has not acknowledged
// yet, kept in the preferences store (key "ANALYTICS_OUTBOX1", the service store's
// scheme) so that a record survives a quit, a crash and an offline run, and goes out
// on a later start. Every change is written through at once (durable at the end of
// the frame).
//
// Bounded: at most kMaxRecords records and kMaxBytes of text, each record at most
// kMaxUsageRecordBytes (what the collector takes); past that the oldest go first, with
// a log line, also when a stored outbox is over its bounds at load. A damaged stored
// outbox, or damaged entries in it (a field of the wrong type, a record that is not a
// JSON object or is too long, an id that is not from 1 to 2^53 or is repeated), are dropped
// with one log line naming the first bad field, never sent.
#pragma once

#include "services/UsageRecordLimits.h"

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
    // Ids run from 1 up; one past 2^53 (a count no outbox reaches, and exact in a
    // double) is damage, so counting on from a stored id never overflows.
    static constexpr int64_t kMaxId = int64_t(1) << 53;

    struct Entry {
        int64_t id = 0;       // unique within this outbox, increasing
        std::string record;   // the JSON text, exactly as it is posted
        int64_t endedMs = 0;  // when the session ended, UTC Unix milliseconds (0: unknown)
    };

    // Reads the stored outbox (once; later calls use the copy in memory).
    void Load();
    // Appends a record, dropping the oldest ones past the bounds; returns its id (0
    // when the record is longer than kMaxUsageRecordBytes: not kept).
    int64_t Push(const std::string& record, int64_t endedMs = 0);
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
