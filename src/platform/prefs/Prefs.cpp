#include "platform/prefs/Prefs.h"

#ifdef __EMSCRIPTEN__
#include "platform/core/Page.h"
#endif

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <variant>

namespace platform {

namespace fs = std::filesystem;

namespace {
constexpr const char* kTag = "Prefs";
// How long one statement waits for another program's lock, and how often the whole
// open is tried before the game gives up on a locked save.
constexpr int kBusyWaitMs = 500;
constexpr int kOpenAttempts = 4;
using Value = std::variant<int, float, std::string>;
}  // namespace

struct Prefs::Impl {
    std::string path;  // empty: in memory only
    sqlite3* db = nullptr;
    int lockFd = -1;
    std::map<std::string, Value> values;
    // Pending writes: a value, or nullopt for a delete; wipe means "delete all first".
    std::map<std::string, std::optional<Value>> pending;
    bool wipe = false;
    // The last commit failed (disk full, read-only...): logged once when it starts
    // failing, and once when a commit gets through again; every frame tries again.
    bool failing = false;

    ~Impl() {
        if (db) sqlite3_close(db);
        if (lockFd >= 0) close(lockFd);
    }
};

namespace {

struct FolderLock;
FolderLock& HeldLock();

// The current engine context's open store. Its context going commits it, as Close
// does: nothing written is lost.
struct OpenStore {
    std::unique_ptr<Prefs> prefs;
    ~OpenStore() {
        if (prefs) prefs->Commit();
    }
};
std::unique_ptr<Prefs>& CurrentSlot() {
    // The lock's state first, so it is released after the store has gone.
    HeldLock();
    return Engine::Current().Get<OpenStore>().prefs;
}

bool Exec(sqlite3* db, const char* sql, std::string* err = nullptr) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        if (err) *err = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// Why a save database could not be opened.
enum class OpenFailure {
    None,
    Damaged,  // not a database, malformed, or failing its check: moved aside
    Busy,     // locked by another program: retried, then the game refuses to start
    Other,    // cannot open, read-only, disk full...: the game refuses to start
};

OpenFailure Classify(int rc) {
    switch (rc & 0xff) {  // the primary code of an extended one
        case SQLITE_OK:
            return OpenFailure::None;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return OpenFailure::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return OpenFailure::Busy;
        default:
            return OpenFailure::Other;
    }
}

// At most this much of a bad key or value goes into a log line.
std::string Excerpt(const unsigned char* text, int bytes) {
    constexpr int kShown = 40;
    if (!text) return "(null)";
    std::string s(reinterpret_cast<const char*>(text), size_t(std::min(bytes, kShown)));
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32) c = '?';
    return bytes > kShown ? s + "..." : s;
}

// Reads one row into `values`; false (with the reason) for a row the game cannot use:
// no key, or a number outside the range of its kind.
bool ReadRow(sqlite3_stmt* st, std::map<std::string, Value>& values, std::string& why) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    if (!k) {
        why = "a row with no key";
        return false;
    }
    std::string key(reinterpret_cast<const char*>(k), size_t(sqlite3_column_bytes(st, 0)));
    switch (sqlite3_column_type(st, 1)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(st, 1);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                why = fmt::format("{} = {} is out of the integer range",
                                  Excerpt(k, int(key.size())), v);
                return false;
            }
            values[key] = int(v);
            return true;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(st, 1);
            if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) {
                why = fmt::format("{} = {} is out of the float range", Excerpt(k, int(key.size())),
                                  v);
                return false;
            }
            values[key] = float(v);
            return true;
        }
        case SQLITE_NULL:
            return true;  // a key without a value reads as missing
        default: {
            const unsigned char* t = sqlite3_column_text(st, 1);
            values[key] = std::string(t ? reinterpret_cast<const char*>(t) : "",
                                      size_t(sqlite3_column_bytes(st, 1)));
            return true;
        }
    }
}

// An empty file with no journal beside it holds no save SQLite could read (the game's
// first open writes the header at once): a save that was emptied. It is kept aside, as
// a damaged one, and the player told; an empty journal adds nothing.
bool EmptiedSave(const std::string& path) {
    std::error_code ec;
    const bool empty = fs::exists(path, ec) && fs::file_size(path, ec) == 0 && !ec;
    const bool journal = fs::exists(path + "-wal", ec) && fs::file_size(path + "-wal", ec) > 0;
    return empty && !journal;
}

// A database with tables but not ours (its table renamed or dropped) is not a new
// install: kept aside as damaged, not silently given a fresh empty table. SQLITE_OK
// when it is ours or empty; SQLITE_CORRUPT with the reason in `err`; else SQLite's code.
int CheckTables(sqlite3* db, std::string& err) {
    sqlite3_stmt* st = nullptr;
    int rc =
        sqlite3_prepare_v2(db,
                           "SELECT count(*), coalesce(sum(name = 'prefs'), 0) FROM sqlite_master "
                           "WHERE type = 'table'",
                           -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const bool others = sqlite3_column_int64(st, 0) > 0;
        const bool ours = sqlite3_column_int64(st, 1) > 0;
        sqlite3_finalize(st);
        if (others && !ours) {
            err = "it has no prefs table";
            return SQLITE_CORRUPT;
        }
        return SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// SQLite's own quick integrity check: SQLITE_OK, SQLITE_CORRUPT with what it found in
// `err`, or SQLite's code when it cannot run.
int QuickCheck(sqlite3* db, std::string& err) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const char* r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!r || std::string(r) != "ok") {
            err = std::string("integrity check: ") +
                  Excerpt(reinterpret_cast<const unsigned char*>(r ? r : "?"),
                          r ? int(strlen(r)) : 1);
            sqlite3_finalize(st);
            return SQLITE_CORRUPT;
        }
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

// Every readable row into `values`; rows that cannot be read are skipped (and left in
// the file), logged once. SQLITE_DONE when the table was read to its end.
int ReadRows(sqlite3* db, const std::string& path, std::map<std::string, Value>& values) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    int skipped = 0;
    std::string firstWhy;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string why;
        if (!ReadRow(st, values, why)) {
            if (skipped++ == 0) firstWhy = why;
        }
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_DONE && skipped > 0) {
        // One line per start, however many rows are bad; the rows stay as they are.
        Log::Warn(kTag, "save database {}: skipped {} unreadable row(s), the first: {}", path,
                  skipped, firstWhy);
    }
    return rc;
}

// Opens the file and reads every entry. On failure says why (Damaged only for real
// corruption) with the reason in `err`.
OpenFailure OpenAndRead(const std::string& path, sqlite3** out,
                        std::map<std::string, Value>& values, std::string& err) {
    if (EmptiedSave(path)) {
        err = "the file is empty";
        return OpenFailure::Damaged;
    }
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        err = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return Classify(rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyWaitMs);
    // Closing does not fold the journal back into the file (a checkpoint: two more
    // syncs at every quit). Every commit is already durable in the journal, which the
    // next open reads, and SQLite checkpoints by itself as the journal grows.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    auto fail = [&](int code) {
        if (err.empty()) err = sqlite3_errmsg(db);
        sqlite3_close(db);
        values.clear();
        OpenFailure f = Classify(code);
        return f == OpenFailure::None ? OpenFailure::Other : f;
    };
    if ((rc = CheckTables(db, err)) != SQLITE_OK) return fail(rc);
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)"}) {
        if ((rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    }
    if ((rc = QuickCheck(db, err)) != SQLITE_OK) return fail(rc);
    if ((rc = ReadRows(db, path, values)) != SQLITE_DONE) return fail(rc);
    *out = db;
    return OpenFailure::None;
}

std::string TimeStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

Prefs::Prefs(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Prefs::~Prefs() = default;

Prefs& Prefs::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = std::make_unique<Prefs>(std::make_unique<Impl>());
    return *slot;
}

namespace {

// The data folder's lock: one game per folder, since a second copy would interleave
// its saves with ours (and truncate our log). Held by the app from before the log is
// opened until it ends, or by Prefs::Open itself when nobody took it (tests).
// The current engine context's; released when the context goes.
struct FolderLock {
    std::string dir;
    int fd = -1;
    FolderLock() = default;
    FolderLock(std::string d, int f) : dir(std::move(d)), fd(f) {}
    FolderLock(FolderLock&& o) noexcept : dir(std::move(o.dir)), fd(std::exchange(o.fd, -1)) {}
    FolderLock& operator=(FolderLock&& o) noexcept {
        dir = std::move(o.dir);
        fd = std::exchange(o.fd, -1);
        return *this;
    }
    ~FolderLock() {
        if (fd >= 0) close(fd);
    }
};
FolderLock& HeldLock() {
    return Engine::Current().Get<FolderLock>();
}

std::string LockPath(const std::string& dir) {
    return (fs::path(dir) / "prefs.sqlite3.lock").string();
}

std::string SameFolder(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(dir, ec);
    return ec ? dir : p.string();
}

Status TakeLock(const std::string& dir, int* fdOut) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Status::Error("cannot create data folder " + dir + ": " + ec.message());
    const std::string path = LockPath(dir);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Status::Error("cannot open " + path);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return Status::Error("the save folder " + dir +
                             " is in use by another copy of the game; close it first");
    }
    *fdOut = fd;
    return Status::Ok();
}

}  // namespace

Status Prefs::LockDataFolder(const std::string& dir) {
    UnlockDataFolder();
    int fd = -1;
    if (Status st = TakeLock(dir, &fd); !st) return st;
    HeldLock() = {SameFolder(dir), fd};
    return Status::Ok();
}

void Prefs::UnlockDataFolder() {
    FolderLock& l = HeldLock();
    if (l.fd >= 0) close(l.fd);
    l.fd = -1;
    l.dir.clear();
}

Status Prefs::Open(const std::string& dir) {
    Close();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Status::Error("cannot create data folder " + dir + ": " + ec.message());

    auto impl = std::make_unique<Impl>();
    impl->path = (fs::path(dir) / "prefs.sqlite3").string();

    if (HeldLock().fd < 0 || HeldLock().dir != SameFolder(dir)) {
        if (Status st = TakeLock(dir, &impl->lockFd); !st) return st;
    }

    std::string err;
    OpenFailure failure = OpenFailure::None;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        err.clear();
        failure = OpenAndRead(impl->path, &impl->db, impl->values, err);
        if (failure != OpenFailure::Busy) break;
        Log::Warn(kTag, "save database {} is locked by another program ({}); trying again",
                  impl->path, err);
    }
    switch (failure) {
        case OpenFailure::None:
            break;
        case OpenFailure::Busy:
            // A healthy save that someone else holds: starting empty would lose it.
            return Status::Error("the save database " + impl->path +
                                 " is locked by another program (" + err +
                                 "); close that program and start again");
        case OpenFailure::Other:
            return Status::Error("cannot open the save database " + impl->path + ": " + err);
        case OpenFailure::Damaged: {
            std::string aside = impl->path + ".damaged-" + TimeStamp();
            Log::Error(kTag, "save database {} is damaged ({}); moved it to {} and starting fresh",
                       impl->path, err, aside);
            fs::rename(impl->path, aside, ec);
            for (const char* suffix : {"-wal", "-shm"}) {
                fs::rename(impl->path + suffix, aside + suffix, ec);
            }
            err.clear();
            if (OpenAndRead(impl->path, &impl->db, impl->values, err) != OpenFailure::None) {
                return Status::Error("cannot create save database " + impl->path + ": " + err);
            }
            break;
        }
    }
    CurrentSlot() = std::make_unique<Prefs>(std::move(impl));
    return Status::Ok();
}

void Prefs::Close() {
    auto& slot = CurrentSlot();
    if (slot) slot->Commit();
    slot.reset();
}

int Prefs::GetInt(const std::string& key, int def) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return def;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return def;
}

float Prefs::GetFloat(const std::string& key, float def) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return def;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return def;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return def;
}

bool Prefs::HasKey(const std::string& key) const {
    return impl_->values.count(key) != 0;
}

Prefs::Kind Prefs::KindOf(const std::string& key) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return Kind::None;
    return Kind(it->second.index() + 1);
}

void Prefs::SetInt(const std::string& key, int value) {
    impl_->values[key] = value;
    impl_->pending[key] = Value(value);
}
void Prefs::SetFloat(const std::string& key, float value) {
    impl_->values[key] = value;
    impl_->pending[key] = Value(value);
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    impl_->values[key] = value;
    impl_->pending[key] = Value(value);
}
void Prefs::DeleteKey(const std::string& key) {
    impl_->values.erase(key);
    impl_->pending[key] = std::nullopt;
}
void Prefs::DeleteAll() {
    impl_->values.clear();
    impl_->pending.clear();
    impl_->wipe = true;
}

std::vector<std::string> Prefs::Keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : impl_->values) out.push_back(k);
    return out;
}

bool Prefs::HasPendingWrites() const {
    return impl_->wipe || !impl_->pending.empty();
}
const std::string& Prefs::path() const {
    return impl_->path;
}

void Prefs::Commit() {
    Impl& m = *impl_;
    if (!HasPendingWrites()) return;
    if (!m.db) {  // in memory
        m.pending.clear();
        m.wipe = false;
        return;
    }
    std::string err;
    auto failed = [&](const char* what) {
        if (!m.failing)
            Log::Error(kTag,
                       "{} {}: {}; progress is not kept until it can be written (tried again "
                       "at every frame)",
                       what, m.path, err);
        m.failing = true;
    };
    if (!Exec(m.db, "BEGIN IMMEDIATE", &err)) {
        failed("cannot start writing the save");
        return;  // kept pending; the next frame tries again
    }
    bool ok = true;
    if (m.wipe) ok = Exec(m.db, "DELETE FROM prefs", &err);
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    ok =
        ok &&
        sqlite3_prepare_v2(m.db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?, ?)", -1, &put,
                           nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(m.db, "DELETE FROM prefs WHERE key = ?", -1, &del, nullptr) == SQLITE_OK;
    for (auto it = m.pending.begin(); ok && it != m.pending.end(); ++it) {
        const auto& [key, value] = *it;
        sqlite3_stmt* st = value ? put : del;
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
        if (value) {
            if (auto* i = std::get_if<int>(&*value))
                sqlite3_bind_int64(st, 2, *i);
            else if (auto* f = std::get_if<float>(&*value))
                sqlite3_bind_double(st, 2, *f);
            else {
                const auto& s = std::get<std::string>(*value);
                sqlite3_bind_text(st, 2, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
            }
        }
        ok = sqlite3_step(st) == SQLITE_DONE;
        if (!ok) err = sqlite3_errmsg(m.db);
    }
    sqlite3_finalize(put);
    sqlite3_finalize(del);
    if (ok && Exec(m.db, "COMMIT", &err)) {
        m.pending.clear();
        m.wipe = false;
        if (m.failing) Log::Info(kTag, "save {} written again", m.path);
        m.failing = false;
#ifdef __EMSCRIPTEN__
        browser::SaveWritten();
#endif
    } else {
        failed("cannot write save");
        Exec(m.db, "ROLLBACK");
    }
}

bool Prefs::IsFailing() const {
    return impl_->failing;
}

void Prefs::SetMaxBytes(long long bytes) {
    if (!impl_->db) return;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(impl_->db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const long long page = sqlite3_column_int64(st, 0);
        const std::string sql =
            "PRAGMA max_page_count=" + std::to_string(page > 0 ? std::max(1LL, bytes / page) : 1);
        sqlite3_finalize(st);
        Exec(impl_->db, sql.c_str());
        return;
    }
    sqlite3_finalize(st);
}

}  // namespace platform
