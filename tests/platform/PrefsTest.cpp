#include "TestEnv.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

using namespace platform;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void TearDown() override { Prefs::Close(); }
    tftest::TempDir dir;
};

// Reads a value straight from the file, as a support engineer with sqlite3 would.
std::string RawValue(const std::string& path, const std::string& key, int* type = nullptr) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string out = "<missing>";
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &st, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            if (type) *type = sqlite3_column_type(st, 0);
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

TEST_F(PrefsTest, HelloWorldValuesRoundTripThroughTheFileWithTheirKinds) {
    ASSERT_TRUE(Prefs::Open(dir.path()).ok());
    auto& p = Prefs::Current();
    p.SetInt("LEVEL1", 3);
    p.SetFloat("Volume1", 0.5f);
    p.SetString("PlayerName1", "Ива 🙂");
    EXPECT_EQ(p.GetInt("LEVEL1"), 3);  // visible before any commit
    EXPECT_EQ(p.GetInt("missing", 7), 7);
    EXPECT_EQ(p.GetInt("Volume1", -1), -1);  // a float is not an int
    Prefs::Close();

    int type = 0;
    EXPECT_EQ(RawValue(dir.path() + "/prefs.sqlite3", "LEVEL1", &type), "3");
    EXPECT_EQ(type, SQLITE_INTEGER);
    RawValue(dir.path() + "/prefs.sqlite3", "Volume1", &type);
    EXPECT_EQ(type, SQLITE_FLOAT);

    ASSERT_TRUE(Prefs::Open(dir.path()).ok());
    auto& q = Prefs::Current();
    EXPECT_EQ(q.GetInt("LEVEL1"), 3);
    EXPECT_FLOAT_EQ(q.GetFloat("Volume1"), 0.5f);
    EXPECT_EQ(q.GetString("PlayerName1"), "Ива 🙂");
    q.DeleteKey("LEVEL1");
    EXPECT_FALSE(q.HasKey("LEVEL1"));
    q.DeleteAll();
    q.SetInt("After", 1);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir.path()).ok());
    EXPECT_EQ(Prefs::Current().Keys(), std::vector<std::string>{"After"});
}

TEST_F(PrefsTest, AKilledProcessKeepsEveryCommittedFrameAndNothingHalfWritten) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Log::SetQuiet(true);
        if (!Prefs::Open(dir.path()).ok()) _exit(3);
        Scene scene;
        scene.GetOrAddSystem<PrefsCommitter>();
        for (int frame = 1; frame <= 50; ++frame) {
            Prefs::Current().SetInt("frame", frame);
            Prefs::Current().SetString("record", std::string(size_t(frame) * 100, 'x'));
            scene.Frame(1.f / 60.f);  // commits at the end of the frame
        }
        Prefs::Current().SetInt("frame", 999);  // this frame never ends
        kill(getpid(), SIGKILL);
        _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);

    ASSERT_TRUE(Prefs::Open(dir.path()).ok());
    EXPECT_EQ(Prefs::Current().GetInt("frame"), 50);
    EXPECT_EQ(Prefs::Current().GetString("record").size(), 5000u);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "damaged"), 0);
}

TEST_F(PrefsTest, ADamagedDatabaseIsMovedAsideAndTheGameStartsFresh) {
    {
        std::ofstream f(dir.path() + "/prefs.sqlite3", std::ios::binary);
        f << "this is not a database, just a truncated mess" << std::string(5000, '\x7f');
    }
    Log::SetQuiet(true);
    Log::ClearRecent();
    ASSERT_TRUE(Prefs::Open(dir.path()).ok());
    Log::SetQuiet(false);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "damaged"), 1);
    EXPECT_TRUE(Prefs::Current().Keys().empty());
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        aside += e.path().filename().string().find("prefs.sqlite3.damaged-") == 0;
    EXPECT_EQ(aside, 1);
    Prefs::Current().SetInt("ok", 1);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir.path()).ok());
    EXPECT_EQ(Prefs::Current().GetInt("ok"), 1);
}

// Runs SQL on the file directly, as another program (or a hand edit) would.
void Sql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Rows the game cannot use are skipped with one log line and stay in the file: a
// NULL key (text read without a check aborted every start), integers and floats out
// of the range of their kind (ForgeSlotValue1 = 2^32 + 1 read as tier 1).
TEST_F(PrefsTest, UnusableRowsAreSkippedWithOneLogLineAndTheRestLoads) {
    const std::string path = dir.path() + "/prefs.sqlite3";
    Sql(path,
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
        "INSERT INTO prefs VALUES(NULL, 5);"
        "INSERT INTO prefs VALUES('ForgeSlotValue1', 4294967297);"
        "INSERT INTO prefs VALUES('Low', -2147483649);"
        "INSERT INTO prefs VALUES('Huge', 1e300);"
        "INSERT INTO prefs VALUES('LEVEL1', 4);"
        "INSERT INTO prefs VALUES('Name', 'Ann');");
    Log::SetQuiet(true);
    Log::ClearRecent();
    ASSERT_TRUE(Prefs::Open(dir.path()).ok());
    Log::SetQuiet(false);
    Prefs& p = Prefs::Current();
    EXPECT_EQ(p.GetInt("LEVEL1"), 4);
    EXPECT_EQ(p.GetString("Name"), "Ann");
    for (const char* bad : {"ForgeSlotValue1", "Low", "Huge"}) {
        EXPECT_FALSE(p.HasKey(bad)) << bad;
    }
    EXPECT_EQ(p.GetInt("ForgeSlotValue1", -1), -1);
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "skipped 4 unreadable row(s)"), 1);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "damaged"), 0);
    Prefs::Close();
    EXPECT_EQ(RawValue(path, "ForgeSlotValue1"), "4294967297") << "left as it was";
}

// A healthy save that another program holds (a reader on a database not in WAL mode)
// is not damaged: the store waits, then refuses, and the file stays where it is.
TEST_F(PrefsTest, ALockedDatabaseIsRefusedNotMovedAside) {
    const std::string path = dir.path() + "/prefs.sqlite3";
    Sql(path,
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('LEVEL1', 7);");
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &reader), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT * FROM prefs", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);  // a read in progress holds the shared lock

    Log::SetQuiet(true);
    Status opened = Prefs::Open(dir.path());
    Log::SetQuiet(false);
    sqlite3_finalize(st);
    sqlite3_close(reader);
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find("is locked by another program"), std::string::npos)
        << opened.error();
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("prefs.sqlite3.damaged-"), std::string::npos);

    // Once the other program lets go, the save opens with its contents.
    ASSERT_TRUE(Prefs::Open(dir.path()).ok());
    EXPECT_EQ(Prefs::Current().GetInt("LEVEL1"), 7);
}

TEST_F(PrefsTest, ASecondCopyOnTheSameFolderIsRefused) {
    ASSERT_TRUE(Prefs::Open(dir.path()).ok());
    pid_t pid = fork();
    if (pid == 0) {
        Status st = Prefs::Open(dir.path());
        _exit(!st.ok() && st.error().find("in use by another copy") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

namespace {

// Saves that open but hold no save: an emptied file, a database whose table was
// renamed. Each is said in one line and kept aside like a damaged one; a fresh install
// (no file) and a healthy save say nothing.
TEST_F(PrefsTest, AnEmptiedSaveOrOneWithoutItsTableIsKeptAsideAndSaid) {
    struct Case {
        const char* what;
        bool damaged;
    } cases[] = {{"no file", false},
                 {"a healthy save", false},
                 {"a 0-byte file", true},
                 {"the table renamed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tftest::TempDir d;
        const std::string path = d.path() + "/prefs.sqlite3";
        const std::string what = c.what;
        if (what == "a healthy save" || what == "the table renamed") {
            ASSERT_TRUE(Prefs::Open(d.path()).ok());
            Prefs::Current().SetInt("LEVEL1", 4);
            Prefs::Close();
            if (what == "the table renamed") Sql(path, "ALTER TABLE prefs RENAME TO old_prefs");
        } else if (what == "a 0-byte file") {
            std::ofstream(path, std::ios::binary);
        }
        Log::SetQuiet(true);
        Log::ClearRecent();
        ASSERT_TRUE(Prefs::Open(d.path()).ok());
        Log::SetQuiet(false);
        EXPECT_EQ(Log::CountRecent(LogLevel::Error, "damaged"), c.damaged ? 1 : 0);
        int aside = 0;
        for (auto& e : std::filesystem::directory_iterator(d.path())) {
            const std::string name = e.path().filename().string();
            const bool journal =
                name.size() > 4 && (name.ends_with("-wal") || name.ends_with("-shm"));
            aside += name.find("prefs.sqlite3.damaged-") == 0 && !journal;  // its journal goes too
        }
        EXPECT_EQ(aside, c.damaged ? 1 : 0);
        EXPECT_EQ(Prefs::Current().GetInt("LEVEL1", -1), what == "a healthy save" ? 4 : -1);
        Prefs::Close();
    }
}

}  // namespace
