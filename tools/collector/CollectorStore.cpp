/*
 * Keeps session records in an SQL database behind one connection, using the same statements for
 * SQLite and PostgreSQL except where the two dialects part. Open connects and brings the tables up
 * to date; it must have returned true before the other methods run, since they use the connection
 * without testing it. Records go in through AddBatch as one transaction, and the readers and
 * deletions work on the same sessions table. The public methods here hold one non-recursive lock
 * while they use the connection, so none may call another with it held.
 */
#include "CollectorStore.h"

#include <algorithm>
#include <cctype>

namespace collector {

namespace {

// Version 1: the first collector's tables (a file made by it has them and no version
// table). Version 2: the report's columns (when the session ended and arrived, the A/B
// sample, country, platform, install flag, impressions by format, house-ad revenue).
// Types are spelled so both databases read them the same (BIGINT, DOUBLE PRECISION).
std::string V1(Sql::Kind kind) {
    // PostgreSQL needs a sequence behind the column (BIGSERIAL), while SQLite numbers an INTEGER
    // PRIMARY KEY by itself. Either way the INSERT in AddBatch does not name id.
    const std::string id =
        kind == Sql::Kind::Postgres ? "id BIGSERIAL PRIMARY KEY" : "id INTEGER PRIMARY KEY";
    // The UNIQUE on session_key and the primary key on reason are what the ON CONFLICT clauses in
    // AddBatch and CountRejected rest on; without them both databases refuse those statements.
    return "CREATE TABLE IF NOT EXISTS sessions (" + id +
           ","
           " session_key TEXT NOT NULL UNIQUE,"
           " day TEXT NOT NULL,"
           " device_key TEXT, game_key TEXT, game_version TEXT,"
           " playtime_ms BIGINT, games BIGINT, wins BIGINT, losses BIGINT,"
           " ad_impressions BIGINT, ad_revenue DOUBLE PRECISION,"
           " record TEXT NOT NULL);"
           "CREATE TABLE IF NOT EXISTS rejected ("
           " reason TEXT PRIMARY KEY, count BIGINT NOT NULL);";
}

// The columns have no default, so rows from version 1 hold NULL in them. ADD COLUMN fails when the
// column is already there, so this script can run only once on a database; the version test in
// Migrate sees to that.
const char* kV2 =
    "ALTER TABLE sessions ADD COLUMN ended_at TEXT;"
    "ALTER TABLE sessions ADD COLUMN received_at TEXT;"
    "ALTER TABLE sessions ADD COLUMN ab_sample TEXT;"
    "ALTER TABLE sessions ADD COLUMN country TEXT;"
    "ALTER TABLE sessions ADD COLUMN platform BIGINT;"
    "ALTER TABLE sessions ADD COLUMN is_first BIGINT;"
    "ALTER TABLE sessions ADD COLUMN ads_interstitial BIGINT;"
    "ALTER TABLE sessions ADD COLUMN ads_rewarded BIGINT;"
    "ALTER TABLE sessions ADD COLUMN ads_banner BIGINT;"
    "ALTER TABLE sessions ADD COLUMN house_revenue DOUBLE PRECISION;"
    "CREATE INDEX IF NOT EXISTS sessions_day ON sessions (day);"
    "CREATE INDEX IF NOT EXISTS sessions_device ON sessions (device_key);";

}  // namespace

bool CollectorStore::Open(const std::string& where, std::string* error) {
    std::lock_guard<std::mutex> l(lock_);
    db_ = Sql::Open(where, error);
    if (!db_) return false;
    if (!Migrate(error)) {
        // Dropping the connection leaves the store as if it had never been opened, and
        // isPostgres() answers false again.
        db_.reset();
        return false;
    }
    return true;
}

// Called by Open with the lock held and db_ set. All steps share one transaction, so a failure
// leaves the old tables with their old version. An empty database starts at 0 and runs V1, then
// kV2; a first collector's file starts at 1 and runs kV2 alone; a database at 2 runs neither.
bool CollectorStore::Migrate(std::string* error) {
    const bool pg = db_->kind() == Sql::Kind::Postgres;
    // The error text is taken before the ROLLBACK, which is itself another statement on the same
    // connection.
    auto fail = [&] {
        if (error) *error = db_->error();
        db_->Script(pg ? "ROLLBACK;" : "ROLLBACK;");
        return false;
    };
    // One migrator at a time: SQLite's write lock, PostgreSQL's transaction-scoped
    // advisory lock (released at COMMIT).
    if (!db_->Script(pg ? "BEGIN; SELECT pg_advisory_xact_lock(7300417);" : "BEGIN IMMEDIATE;"))
        return fail();
    // Comes after the lock is taken: a second collector waits until the first has committed, then
    // reads the finished version and has no step left to run.
    if (!db_->Script("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL);"))
        return fail();
    std::vector<SqlRow> rows;
    if (!db_->Run("SELECT version FROM schema_version;", {}, &rows)) return fail();
    int version = rows.empty() ? 0 : int(Sql::Int(rows[0][0]));
    if (rows.empty()) {
        // No version yet: a first collector's file (its tables, version 1) or nothing.
        std::vector<SqlRow> t;
        const char* has =
            pg ? "SELECT 1 FROM information_schema.tables WHERE table_name = 'sessions';"
               : "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sessions';";
        if (!db_->Run(has, {}, &t)) return fail();
        version = t.empty() ? 0 : 1;
        // The row has to exist from here on, because the UPDATE at the end changes a row and would
        // not add one.
        if (!db_->Run("INSERT INTO schema_version (version) VALUES (?);", {(long long)version}))
            return fail();
    }
    // A newer schema is left untouched. The message is made here and not by fail(), which would
    // report the database's last error, and there is none.
    if (version > kSchemaVersion) {
        if (error)
            *error = "the database's schema is version " + std::to_string(version) +
                     ", newer than this collector's " + std::to_string(kSchemaVersion);
        db_->Script("ROLLBACK;");
        return false;
    }
    // The starting version is not raised between the steps, so 0 passes both tests and the order
    // of the lines is the order of migration.
    if (version < 1 && !db_->Script(V1(db_->kind()))) return fail();
    if (version < 2 && !db_->Script(kV2)) return fail();
    if (!db_->Run("UPDATE schema_version SET version = ?;", {(long long)kSchemaVersion}))
        return fail();
    if (!db_->Script("COMMIT;")) return fail();
    return true;
}

// 0 stands for a failed read as well as for a missing row.
int CollectorStore::schemaVersion() {
    std::lock_guard<std::mutex> l(lock_);
    std::vector<SqlRow> rows;
    if (!db_->Run("SELECT version FROM schema_version;", {}, &rows) || rows.empty()) return 0;
    return int(Sql::Int(rows[0][0]));
}

std::vector<CollectorStore::Stored> CollectorStore::AddBatch(const std::vector<Item>& items) {
    // One result per item, in the same order. They start as Failed, so the early return after a
    // failed BEGIN already tells the truth.
    std::vector<Stored> out(items.size(), Stored::Failed);
    if (items.empty()) return out;
    std::lock_guard<std::mutex> l(lock_);
    if (!db_->Script("BEGIN;")) return out;
    for (size_t i = 0; i < items.size(); ++i) {
        const SessionRecord& r = items[i].record;
        std::vector<SqlRow> rows;
        // RETURNING gives a row only when the insert took place, so an empty result means the key
        // was already there. For keys a, b, a in one batch the results are New, New, Duplicate,
        // since the third insert sees the first. Values are bound by position and must keep the
        // order of the column list.
        const bool ok = db_->Run(
            "INSERT INTO sessions (session_key, day, device_key, game_key, game_version,"
            " playtime_ms, games, wins, losses, ad_impressions, ad_revenue, record,"
            " ended_at, received_at, ab_sample, country, platform, is_first,"
            " ads_interstitial, ads_rewarded, ads_banner, house_revenue)"
            " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
            " ON CONFLICT (session_key) DO NOTHING RETURNING id;",
            {r.sessionKey,
             items[i].day,
             r.deviceKey,
             r.gameKey,
             r.gameVersion,
             (long long)r.playtimeMs,
             (long long)r.games,
             (long long)r.wins,
             (long long)r.losses,
             (long long)r.adImpressions,
             r.adRevenue,
             items[i].body,
             items[i].endedAt.empty() ? SqlValue(nullptr) : SqlValue(items[i].endedAt),
             items[i].receivedAt,
             r.abSample,
             r.country,
             (long long)r.platform,
             (long long)(r.isFirst ? 1 : 0),
             (long long)r.adsByFormat[0],
             (long long)r.adsByFormat[1],
             (long long)r.adsByFormat[2],
             r.houseRevenue},
            &rows);
        if (!ok) {
            db_->Script("ROLLBACK;");
            // The rollback also undid the items before this one, so their New or Duplicate no
            // longer holds.
            std::fill(out.begin(), out.end(), Stored::Failed);
            return out;
        }
        out[i] = rows.empty() ? Stored::Duplicate : Stored::New;
    }
    if (!db_->Script("COMMIT;")) {
        db_->Script("ROLLBACK;");
        std::fill(out.begin(), out.end(), Stored::Failed);
    }
    return out;
}

CollectorStore::Stored CollectorStore::Add(const SessionRecord& r, const std::string& body,
                                           const std::string& day) {
    // No lock is taken here because AddBatch takes it. The empty end time is stored as NULL, the
    // empty arrival time as an empty text.
    return AddBatch({Item{r, body, day, "", ""}})[0];
}

void CollectorStore::CountRejected(const std::string& reason) {
    std::lock_guard<std::mutex> l(lock_);
    // The first refusal for a reason inserts 1, the next one finds the row and makes it 2. The
    // result is not looked at, so a count that cannot be written is dropped.
    db_->Run(
        "INSERT INTO rejected (reason, count) VALUES (?, 1)"
        " ON CONFLICT (reason) DO UPDATE SET count = rejected.count + 1;",
        {reason});
}

Summary CollectorStore::Summarise() {
    std::lock_guard<std::mutex> l(lock_);
    Summary out;
    // `first` is the column where the figures begin: 0 for the total, 1 for the days, whose rows
    // start with the day. The order read here must match `sums`.
    auto read = [](const SqlRow& row, DaySummary& d, size_t first) {
        d.sessions = Sql::Int(row[first]);
        d.games = Sql::Int(row[first + 1]);
        d.wins = Sql::Int(row[first + 2]);
        d.losses = Sql::Int(row[first + 3]);
        d.playtimeMs = Sql::Int(row[first + 4]);
        d.adImpressions = Sql::Int(row[first + 5]);
        d.adRevenue = Sql::Real(row[first + 6]);
    };
    // SUM over no rows, or over NULLs only, is NULL; COALESCE makes it 0.
    const std::string sums =
        "COUNT(*), COALESCE(SUM(games),0), COALESCE(SUM(wins),0), COALESCE(SUM(losses),0),"
        " COALESCE(SUM(playtime_ms),0), COALESCE(SUM(ad_impressions),0),"
        " COALESCE(SUM(ad_revenue),0)";
    std::vector<SqlRow> rows;
    // A query that fails leaves its part of the summary at zero or empty, and the next ones still
    // run.
    if (db_->Run("SELECT " + sums + " FROM sessions;", {}, &rows) && !rows.empty())
        read(rows[0], out.total, 0);
    rows.clear();
    if (db_->Run("SELECT day, " + sums + " FROM sessions GROUP BY day ORDER BY day;", {}, &rows))
        for (const SqlRow& row : rows) {
            DaySummary d;
            d.day = Sql::Text(row[0]);
            read(row, d, 1);
            out.days.push_back(d);
        }
    rows.clear();
    if (db_->Run("SELECT COALESCE(SUM(count),0) FROM rejected;", {}, &rows) && !rows.empty())
        out.rejected = Sql::Int(rows[0][0]);
    return out;
}

std::string CollectorStore::RecordOf(const std::string& sessionKey) {
    // Keys are stored in lower case (one session whatever the case it is written in).
    std::string key = sessionKey;
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::lock_guard<std::mutex> l(lock_);
    std::vector<SqlRow> rows;
    if (!db_->Run("SELECT record FROM sessions WHERE session_key = ?;", {key}, &rows) ||
        rows.empty())
        return "";
    return Sql::Text(rows[0][0]);
}

std::vector<StoredSession> CollectorStore::Sessions(const std::string& from,
                                                    const std::string& to) {
    std::lock_guard<std::mutex> l(lock_);
    std::vector<SqlRow> rows;
    std::vector<StoredSession> out;
    // Days are "yyyy-mm-dd" texts, so comparing them as text puts them in date order. Within a
    // day, id keeps the order of insertion. A failed query looks like an empty range.
    if (!db_->Run("SELECT day, device_key, game_version, ab_sample, country, platform, record"
                  " FROM sessions WHERE day >= ? AND day <= ? ORDER BY day, id;",
                  {from, to}, &rows))
        return out;
    out.reserve(rows.size());
    for (const SqlRow& row : rows) {
        StoredSession s;
        s.day = Sql::Text(row[0]);
        s.deviceKey = Sql::Text(row[1]);
        s.gameVersion = Sql::Text(row[2]);
        s.abSample = Sql::Text(row[3]);
        s.country = Sql::Text(row[4]);
        s.platform = int(Sql::Int(row[5]));
        s.record = Sql::Text(row[6]);
        out.push_back(std::move(s));
    }
    return out;
}

std::pair<std::string, std::string> CollectorStore::DayRange() {
    std::lock_guard<std::mutex> l(lock_);
    std::vector<SqlRow> rows;
    // Without GROUP BY the aggregates give one row even for an empty table, with NULL in both
    // columns.
    if (!db_->Run("SELECT MIN(day), MAX(day) FROM sessions;", {}, &rows) || rows.empty()) return {};
    return {Sql::Text(rows[0][0]), Sql::Text(rows[0][1])};
}

long long CollectorStore::EraseDevice(const std::string& deviceKey) {
    std::lock_guard<std::mutex> l(lock_);
    std::vector<SqlRow> rows;
    // RETURNING gives one row for each deleted record, so the number of rows is the count; 0 means
    // the device had none.
    if (!db_->Run("DELETE FROM sessions WHERE device_key = ? RETURNING id;", {deviceKey}, &rows))
        return -1;
    return (long long)rows.size();
}

long long CollectorStore::PurgeBefore(const std::string& day) {
    std::lock_guard<std::mutex> l(lock_);
    std::vector<SqlRow> rows;
    // The given day itself stays: "2024-03-10" removes "2024-03-09" and older.
    if (!db_->Run("DELETE FROM sessions WHERE day < ? RETURNING id;", {day}, &rows)) return -1;
    return (long long)rows.size();
}

}  // namespace collector
