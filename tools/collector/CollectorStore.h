// CollectorStore: the collector's database, SQLite (a file, the default) or
// PostgreSQL (--db postgresql://...; several collectors may share one). Table
// `sessions` holds each accepted record (its figures and its text as received), one
// row per session key; table `rejected` counts the refused posts by reason; table
// `schema_version` says which of the schema's versions the tables are in (created or
// migrated at open, one step at a time, inside a transaction; a PostgreSQL migration
// holds an advisory lock so two collectors starting together do not both migrate).
// Every statement binds its values: nothing from a request is ever part of SQL text.
//
// Thread-safe: one lock around the connection.
#pragma once

#include "SessionRecord.h"
#include "Sql.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace collector {

struct DaySummary {
    std::string day;  // "2024-03-10" (UTC day the session ended, or arrived)
    long long sessions = 0, games = 0, wins = 0, losses = 0, playtimeMs = 0, adImpressions = 0;
    double adRevenue = 0.0;
};

struct Summary {
    DaySummary total;  // day ""
    std::vector<DaySummary> days;
    long long rejected = 0;
};

// One stored session as the report reads it.
struct StoredSession {
    std::string day, deviceKey, gameVersion, abSample, country;
    int platform = 0;
    std::string record;
};

class CollectorStore {
public:
    enum class Stored { New, Duplicate, Failed };
    static constexpr int kSchemaVersion = 2;

    // A record to append: `day` is its UTC date, `endedAt` the session's end time as
    // sent ("" when unknown), `receivedAt` the arrival time.
    struct Item {
        SessionRecord record;
        std::string body, day, endedAt, receivedAt;
    };

    CollectorStore() = default;
    CollectorStore(const CollectorStore&) = delete;
    CollectorStore& operator=(const CollectorStore&) = delete;

    // Opens (creating or migrating) the database; false with `error` filled.
    bool Open(const std::string& where, std::string* error);
    bool isPostgres() const { return db_ && db_->kind() == Sql::Kind::Postgres; }
    int schemaVersion();

    // Appends records in one transaction; a session key already stored (a record
    // resent after a lost acknowledgement, or twice in the batch) is a Duplicate and
    // changes nothing. All Failed when the transaction does not commit.
    std::vector<Stored> AddBatch(const std::vector<Item>& items);
    Stored Add(const SessionRecord& r, const std::string& body, const std::string& day);
    void CountRejected(const std::string& reason);
    Summary Summarise();
    // The stored text of a session's record ("" when there is none).
    std::string RecordOf(const std::string& sessionKey);
    // Sessions of days from..to (inclusive, "yyyy-mm-dd"), oldest first.
    std::vector<StoredSession> Sessions(const std::string& from, const std::string& to);
    // The first and last stored day ("" when empty).
    std::pair<std::string, std::string> DayRange();
    // A player's erasure: every record of that device; returns how many, -1 on failure.
    long long EraseDevice(const std::string& deviceKey);
    // Records of days before `day` go; returns how many, -1 on failure.
    long long PurgeBefore(const std::string& day);

private:
    bool Migrate(std::string* error);
    std::mutex lock_;
    std::unique_ptr<Sql> db_;
};

}  // namespace collector
