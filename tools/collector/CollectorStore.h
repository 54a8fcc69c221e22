// CollectorStore: the collector's SQLite database. Table `sessions` holds each
// accepted record (its summed numbers and its text as received), one row per session
// key; table `rejected` counts the refused posts by reason. Every statement is
// prepared with bound values: nothing from a request is ever part of SQL text.
#pragma once

#include "SessionRecord.h"

#include <string>
#include <vector>

struct sqlite3;

namespace collector {

struct DaySummary {
    std::string day;  // "2024-03-10" (UTC day the record arrived)
    long long sessions = 0, games = 0, wins = 0, losses = 0, playtimeMs = 0, adImpressions = 0;
    double adRevenue = 0.0;
};

struct Summary {
    DaySummary total;  // day ""
    std::vector<DaySummary> days;
    long long rejected = 0;
};

class CollectorStore {
public:
    enum class Stored { New, Duplicate, Failed };

    CollectorStore() = default;
    ~CollectorStore();
    CollectorStore(const CollectorStore&) = delete;
    CollectorStore& operator=(const CollectorStore&) = delete;

    // Opens (creating) the database; false with `error` filled when it cannot.
    bool Open(const std::string& path, std::string* error);
    // Stores an accepted record received on `day`; a session key already stored is
    // a Duplicate (a record resent after a lost acknowledgement) and changes nothing.
    Stored Add(const SessionRecord& r, const std::string& body, const std::string& day);
    void CountRejected(const std::string& reason);
    Summary Summarise();
    // The stored text of a session's record ("" when there is none).
    std::string RecordOf(const std::string& sessionKey);

private:
    bool Exec(const char* sql);
    sqlite3* db_ = nullptr;
};

}  // namespace collector
