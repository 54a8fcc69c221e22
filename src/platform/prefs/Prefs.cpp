#include "platform/prefs/Prefs.h"

#include "platform/core/Log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <variant>

namespace platform {

namespace fs = std::filesystem;

namespace {
constexpr const char* kTag = "Prefs";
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

    ~Impl() {
        if (db) sqlite3_close(db);
        if (lockFd >= 0) close(lockFd);
    }
};

namespace {

std::unique_ptr<Prefs>& CurrentSlot() {
    static std::unique_ptr<Prefs> p;
    return p;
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

// Opens the file and reads every entry; false with a reason when the file is damaged.
bool OpenAndRead(const std::string& path, sqlite3** out, std::map<std::string, Value>& values,
                 std::string& err) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        err = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 200);
    bool ok = Exec(db, "PRAGMA journal_mode=WAL", &err) &&
              Exec(db, "PRAGMA synchronous=FULL", &err) &&
              Exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)", &err);
    if (ok) {
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK;
        if (ok && sqlite3_step(st) == SQLITE_ROW) {
            const char* r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (!r || std::string(r) != "ok") {
                ok = false;
                err = std::string("integrity check: ") + (r ? r : "?");
            }
        } else if (ok) {
            ok = false;
            err = sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
    }
    if (ok) {
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK;
        int rc = SQLITE_ROW;
        while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            switch (sqlite3_column_type(st, 1)) {
                case SQLITE_INTEGER:
                    values[key] = int(sqlite3_column_int64(st, 1));
                    break;
                case SQLITE_FLOAT:
                    values[key] = float(sqlite3_column_double(st, 1));
                    break;
                case SQLITE_NULL:
                    break;
                default: {
                    const unsigned char* t = sqlite3_column_text(st, 1);
                    values[key] = std::string(t ? reinterpret_cast<const char*>(t) : "");
                }
            }
        }
        if (ok && rc != SQLITE_DONE) {
            ok = false;
            err = sqlite3_errmsg(db);
        }
        if (!ok && err.empty()) err = sqlite3_errmsg(db);
        sqlite3_finalize(st);
    }
    if (!ok) {
        if (err.empty()) err = sqlite3_errmsg(db);
        sqlite3_close(db);
        values.clear();
        return false;
    }
    *out = db;
    return true;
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

Status Prefs::Open(const std::string& dir) {
    Close();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Status::Error("cannot create data folder " + dir + ": " + ec.message());

    auto impl = std::make_unique<Impl>();
    impl->path = (fs::path(dir) / "prefs.sqlite3").string();

    // One game per data folder: a second copy would interleave its saves with ours.
    std::string lockPath = impl->path + ".lock";
    impl->lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (impl->lockFd < 0) return Status::Error("cannot open " + lockPath);
    if (flock(impl->lockFd, LOCK_EX | LOCK_NB) != 0) {
        return Status::Error("the save folder " + dir +
                             " is in use by another copy of the game; close it first");
    }

    std::string err;
    if (!OpenAndRead(impl->path, &impl->db, impl->values, err)) {
        std::string aside = impl->path + ".damaged-" + TimeStamp();
        Log::Error(kTag, "save database {} is damaged ({}); moved it to {} and starting fresh",
                   impl->path, err, aside);
        fs::rename(impl->path, aside, ec);
        for (const char* suffix : {"-wal", "-shm"}) {
            fs::rename(impl->path + suffix, aside + suffix, ec);
        }
        err.clear();
        if (!OpenAndRead(impl->path, &impl->db, impl->values, err)) {
            return Status::Error("cannot create save database " + impl->path + ": " + err);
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
    if (!Exec(m.db, "BEGIN IMMEDIATE", &err)) {
        Log::Error(kTag, "cannot start save transaction: {}", err);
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
    } else {
        Log::Error(kTag, "cannot write save {}: {}", m.path, err);
        Exec(m.db, "ROLLBACK");
    }
}

}  // namespace platform
