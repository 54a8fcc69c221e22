/*
 * Keeps accepted session records and counts of refused posts in one SQLite file, and adds them up
 * on request. Open must succeed first, since the other calls share its connection. Each of them
 * prepares a statement, binds, steps and lets the wrapper finalise it on leaving the scope. There
 * is no lock in here: the server holds its own mutex around the calls that write.
 */
#include "CollectorStore.h"

#include <sqlite3.h>

namespace collector {

namespace {

// A prepared statement that finalises itself.
class Stmt {
public:
    // SQL that fails to compile leaves the pointer null, which callers test before they bind or
    // step.
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Stmt() { sqlite3_finalize(s_); }
    explicit operator bool() const { return s_ != nullptr; }
    sqlite3_stmt* get() { return s_; }
    // Parameters count from 1, while result columns count from 0. SQLITE_TRANSIENT makes SQLite
    // take its own copy, so the string need not outlive this call.
    void Text(int i, const std::string& v) {
        sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    void Int(int i, long long v) { sqlite3_bind_int64(s_, i, v); }
    void Real(int i, double v) { sqlite3_bind_double(s_, i, v); }
    int Step() { return sqlite3_step(s_); }

private:
    sqlite3_stmt* s_ = nullptr;
};

}  // namespace

// sqlite3_close refuses while statements are open; here they are all locals of methods and gone by
// now.
CollectorStore::~CollectorStore() {
    if (db_) sqlite3_close(db_);
}

bool CollectorStore::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool CollectorStore::Open(const std::string& path, std::string* error) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // SQLite normally hands back a connection even when opening fails, so the message can be
        // read from it; the destructor closes it.
        if (error) *error = db_ ? sqlite3_errmsg(db_) : "cannot open";
        return false;
    }
    // Set before the first statement, because a second process, such as one printing a summary,
    // may hold a lock. A write still blocked after about two seconds fails.
    sqlite3_busy_timeout(db_, 2000);
    // The chain stops at the first failure, so the message read below belongs to that step. The
    // UNIQUE key and the primary key on reason are what the ON CONFLICT clauses further down
    // depend on.
    const bool ok = Exec("PRAGMA journal_mode=WAL;") &&
                    Exec("CREATE TABLE IF NOT EXISTS sessions ("
                         " id INTEGER PRIMARY KEY,"
                         " session_key TEXT NOT NULL UNIQUE,"
                         " day TEXT NOT NULL,"
                         " device_key TEXT, game_key TEXT, game_version TEXT,"
                         " playtime_ms INTEGER, games INTEGER, wins INTEGER, losses INTEGER,"
                         " ad_impressions INTEGER, ad_revenue REAL,"
                         " record TEXT NOT NULL);") &&
                    Exec("CREATE TABLE IF NOT EXISTS rejected ("
                         " reason TEXT PRIMARY KEY, count INTEGER NOT NULL);");
    if (!ok && error) *error = sqlite3_errmsg(db_);
    return ok;
}

CollectorStore::Stored CollectorStore::Add(const SessionRecord& r, const std::string& body,
                                           const std::string& day) {
    // The bind numbers below follow the order of this column list; change both together.
    Stmt s(db_,
           "INSERT INTO sessions (session_key, day, device_key, game_key, game_version,"
           " playtime_ms, games, wins, losses, ad_impressions, ad_revenue, record)"
           " VALUES (?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(session_key) DO NOTHING;");
    if (!s) return Stored::Failed;
    s.Text(1, r.sessionKey);
    s.Text(2, day);
    s.Text(3, r.deviceKey);
    s.Text(4, r.gameKey);
    s.Text(5, r.gameVersion);
    s.Int(6, r.playtimeMs);
    s.Int(7, r.games);
    s.Int(8, r.wins);
    s.Int(9, r.losses);
    s.Int(10, r.adImpressions);
    s.Real(11, r.adRevenue);
    s.Text(12, body);
    if (s.Step() != SQLITE_DONE) return Stored::Failed;
    // The step ends in SQLITE_DONE whether the row went in or the key already existed; only the
    // change count tells them apart, 1 or 0. No other write may run on this connection in between.
    return sqlite3_changes(db_) == 1 ? Stored::New : Stored::Duplicate;
}

void CollectorStore::CountRejected(const std::string& reason) {
    // The first refusal for a reason inserts 1 and later ones add 1, so the table has one row per
    // distinct reason.
    Stmt s(db_,
           "INSERT INTO rejected (reason, count) VALUES (?, 1)"
           " ON CONFLICT(reason) DO UPDATE SET count = count + 1;");
    if (!s) return;
    s.Text(1, reason);
    s.Step();
}

Summary CollectorStore::Summarise() {
    Summary out;
    // Reads seven columns in the order of the list below, starting at `first`: 0 for the overall
    // row, 1 where the day comes before them.
    auto read = [](Stmt& s, DaySummary& d, int first) {
        d.sessions = sqlite3_column_int64(s.get(), first);
        d.games = sqlite3_column_int64(s.get(), first + 1);
        d.wins = sqlite3_column_int64(s.get(), first + 2);
        d.losses = sqlite3_column_int64(s.get(), first + 3);
        d.playtimeMs = sqlite3_column_int64(s.get(), first + 4);
        d.adImpressions = sqlite3_column_int64(s.get(), first + 5);
        d.adRevenue = sqlite3_column_double(s.get(), first + 6);
    };
    // TOTAL gives 0.0 over no rows where SUM would give NULL. It yields a floating value, which
    // the integer reads convert back.
    const char* sums =
        "COUNT(*), TOTAL(games), TOTAL(wins), TOTAL(losses), TOTAL(playtime_ms),"
        " TOTAL(ad_impressions), TOTAL(ad_revenue)";
    {
        Stmt s(db_, (std::string("SELECT ") + sums + " FROM sessions;").c_str());
        if (s && s.Step() == SQLITE_ROW) read(s, out.total, 0);
    }
    {
        // Days written as YYYY-MM-DD sort by date as plain text. A day without records gets no
        // row.
        Stmt s(db_, (std::string("SELECT day, ") + sums +
                     " FROM sessions GROUP BY day ORDER BY day;")
                        .c_str());
        while (s && s.Step() == SQLITE_ROW) {
            DaySummary d;
            const unsigned char* day = sqlite3_column_text(s.get(), 0);
            d.day = day ? reinterpret_cast<const char*>(day) : "";
            read(s, d, 1);
            out.days.push_back(d);
        }
    }
    {
        Stmt s(db_, "SELECT TOTAL(count) FROM rejected;");
        if (s && s.Step() == SQLITE_ROW) out.rejected = sqlite3_column_int64(s.get(), 0);
    }
    return out;
}

std::string CollectorStore::RecordOf(const std::string& sessionKey) {
    Stmt s(db_, "SELECT record FROM sessions WHERE session_key = ?;");
    if (!s) return "";
    s.Text(1, sessionKey);
    if (s.Step() != SQLITE_ROW) return "";
    const unsigned char* t = sqlite3_column_text(s.get(), 0);
    // The text belongs to the statement, so it is copied into the result before the statement is
    // finalised.
    return t ? reinterpret_cast<const char*>(t) : "";
}

}  // namespace collector
