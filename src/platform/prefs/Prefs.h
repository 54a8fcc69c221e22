// The persistent preferences store: text keys to int, float or string values, kept in
// one SQLite file, <data dir>/prefs.sqlite3, table prefs(key TEXT PRIMARY KEY, value)
// whose stored type (INTEGER, REAL, TEXT) is the value's kind.
//
// Reads and writes go to an in-memory copy, so a write is visible at once. Writes are
// committed in one transaction at the end of the frame in which they happened (WAL
// journal, synchronous=FULL), on Save(), on pause and on quit: a crash loses at most
// the writes of its frame and never leaves a half-written save. The journal
// (prefs.sqlite3-wal) stays beside the file between runs: SQLite folds it in as it
// grows, not at every close.
// A damaged database (not a database, malformed, an emptied file, a database without
// the prefs table) is moved aside with a time stamp in its name and the store starts
// fresh, with one line that says so. A commit that fails (disk full, read-only) is
// logged once, kept pending and tried again at every commit (IsFailing()). A database
// that another program holds locked is retried for a few seconds and then refused: it
// is not damaged, and starting empty would lose it. A second process on the same
// folder is refused with a clear error. Rows the game cannot use (no key, a number out
// of range) are skipped with one log line per start and left in the file.
#pragma once

#include "platform/core/Result.h"
#include "platform/scene/Scene.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Prefs {
public:
    enum class Kind { None, Int, Float, String };

    // The open store; a private in-memory store when none was opened (logic tests).
    static Prefs& Current();
    // Opens <dir>/prefs.sqlite3 as the current store (closing any other).
    static Status Open(const std::string& dir);
    // Takes the data folder's lock (one game per folder) until UnlockDataFolder; the app
    // takes it before it opens the log, so that a refused second copy touches nothing.
    // Open on that folder then uses it.
    static Status LockDataFolder(const std::string& dir);
    static void UnlockDataFolder();
    // Commits and closes the current store.
    static void Close();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const;
    Kind KindOf(const std::string& key) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    std::vector<std::string> Keys() const;

    // Writes pending changes to permanent storage now.
    void Save() { Commit(); }
    // Commits pending changes, if any, in one transaction.
    void Commit();
    bool HasPendingWrites() const;
    // The last commit failed (disk full, read-only save): the writes stay pending and
    // every commit tries again. The game tells the player while it is so.
    bool IsFailing() const;
    // A quota: a commit that would grow the file past `bytes` fails as on a full disk
    // (tests make a full disk with it). Only for a store on disk.
    void SetMaxBytes(long long bytes);
    const std::string& path() const;

    struct Impl;
    explicit Prefs(std::unique_ptr<Impl> impl);
    ~Prefs();

private:
    std::unique_ptr<Impl> impl_;
};

// Commits the current store at the end of every frame and on pause.
class PrefsCommitter : public SceneSystem {
public:
    explicit PrefsCommitter(Scene&) {}
    void EndOfFrame() override { Prefs::Current().Commit(); }
    void OnApplicationPause(bool) override { Prefs::Current().Commit(); }
    void OnApplicationQuit() override { Prefs::Current().Commit(); }
};

}  // namespace platform
