// The grid's save record: its exact text, round trips through the store, and what a
// damaged record does.
#include "MergeTestUtil.h"

namespace mergetest {
namespace {

using platform::Log;
using platform::LogLevel;
using platform::Prefs;
constexpr auto Cube = MergeFamily::CubeTest;

TEST_F(MergeTest, SavedTextOfTwoCellsIsExact) {
    MergeGrid* g = MakeGrid({2, 1});
    g->Add(Cube, 3, 0, 0);
    g->Save();
    EXPECT_EQ(Stored("MergeGrid01"),
              R"({"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,"objectSave":)"
              R"({"tier":3,"famillyType":1}},{"isEmpty":true,"objectSave":{"tier":0,)"
              R"("famillyType":0}}]}]}})");
    EXPECT_TRUE(g->HasSave());
}

TEST_F(MergeTest, SaveAndLoadRoundTrip) {
    {
        MergeGrid* g = MakeGrid({3, 2});
        g->Add(Cube, 0, 0, 0);
        g->Add(Cube, 4, 2, 1);
        g->Save();
    }
    // A fresh scene reading the same store: the same two items in the same slots.
    const std::string text = Stored();
    scene = std::make_unique<platform::Scene>();
    scene->CreateNode("Managers")->AddComponent<DataManager>();
    MergeGrid* g = MakeGrid({3, 2});
    EXPECT_EQ(Contents(*g), "0,0:0 2,1:4");
    Frames(1);  // the load placed items, so the grid saves them again: same text
    g->Save();
    EXPECT_EQ(Stored(), text);
}

TEST_F(MergeTest, LoadReplacesWhatIsOnTheGrid) {
    MergeGrid* g = MakeGrid({3, 1});
    g->Add(Cube, 1, 1, 0);
    g->Save();
    g->Add(Cube, 5, 0, 0);
    g->Add(Cube, 6, 2, 0);
    g->Load();
    g->Load();  // twice is the same as once
    EXPECT_EQ(Contents(*g), "1,0:1");
    Frames(1);
    EXPECT_EQ(scene->FindObjectsOfType<MergeGridObject>().size(), 1u);
}

TEST_F(MergeTest, NoSaveOrClearedEntryGivesAnEmptyGrid) {
    MergeGrid* g = MakeGrid({2, 2});
    EXPECT_FALSE(g->HasSave());
    EXPECT_FALSE(g->_Load(g->saveKey));
    g->Add(Cube, 2);
    g->Save();
    data->DeleteKey("MergeGrid0");
    g->Load();
    EXPECT_EQ(Contents(*g), "");
    EXPECT_EQ(Log::CountRecent(LogLevel::Error), 0);
}

TEST_F(MergeTest, UnsavableItemIsStoredAsAnOccupiedCellWithoutFamily) {
    MergeGrid* g = MakeGrid({2, 1});
    g->Add(Cube, 2, 0, 0)->_canBeSaved = false;
    g->Add(Cube, 1, 1, 0);
    MergeGridSave save = g->_CreateSave();
    EXPECT_EQ(save.matrixSave(0, 0), (MergeSlotSave{false, {0, MergeFamily::None}}));
    EXPECT_EQ(save.matrixSave(0, 1), (MergeSlotSave{false, {1, Cube}}));
    g->Save();
    g->Load();
    EXPECT_EQ(Contents(*g), "1,0:1");
}

// Records that the game did not write, or that broke on disk: the grid starts empty,
// one error names the key, nothing crashes, and the next save replaces the text.
TEST_F(MergeTest, DamagedRecordsLeaveAnEmptyGrid) {
    struct Case {
        const char* what;
        const char* text;
        int errors;
        const char* contents;
    } cases[] = {
        {"not JSON", R"({"matrixSave":{"listArr)", 1, ""},
        {"empty text", "", 1, ""},
        {"an array", "[1,2,3]", 1, ""},
        {"no matrix", "{}", 1, ""},
        {"rows of the wrong type", R"({"matrixSave":{"listArrays":[5]}})", 1, ""},
        {"tier as text",
         R"({"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,)"
         R"("objectSave":{"tier":"3","famillyType":1}}]}]}})",
         1, ""},
        // Shorter than the grid is fine: missing cells are empty.
        {"short row",
         R"({"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,)"
         R"("objectSave":{"tier":3,"famillyType":1}}]}]}})",
         0, "0,0:3"},
        // A tier the catalogue lacks: the slot stays empty (a warning says so).
        {"unknown tier",
         R"({"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,)"
         R"("objectSave":{"tier":40,"famillyType":1}}]}]}})",
         0, ""},
        // Numbers must be 32-bit whole numbers: 2^32 + 3 is not tier 3, 1e300 no tier.
        {"tier past 32 bits",
         R"({"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,)"
         R"("objectSave":{"tier":4294967299,"famillyType":1}}]}]}})",
         1, ""},
        {"tier as a huge float",
         R"({"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,)"
         R"("objectSave":{"tier":1e300,"famillyType":1}}]}]}})",
         1, ""},
        {"unknown family",
         R"({"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,)"
         R"("objectSave":{"tier":1,"famillyType":9}}]}]}})",
         1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene = std::make_unique<platform::Scene>();
        scene->CreateNode("Managers")->AddComponent<DataManager>();
        Prefs::Current().SetString("MergeGrid01", c.text);
        Log::ClearRecent();
        MergeGrid* g = MakeGrid({3, 2});
        EXPECT_EQ(Log::CountRecent(LogLevel::Error), c.errors);
        if (c.errors && std::string(c.what) != "unknown family") {
            EXPECT_EQ(Log::CountRecent(LogLevel::Error, "MergeGrid01"), 1);
        }
        EXPECT_EQ(Contents(*g), c.contents);
        g->Add(Cube, 0, 1, 1);
        g->Save();
        std::string ok;
        auto reread = platform::ParseJson(Stored(), &ok);
        ASSERT_TRUE(reread.has_value()) << ok;
        EXPECT_NO_THROW(reread->get<MergeGridSave>());
    }
}

// A damaged record is reported once per start, however often the grid loads, and only
// an excerpt of it; a record over the size limit is refused unread.
TEST_F(MergeTest, ADamagedRecordIsLoggedOnceAndBriefly) {
    const std::string huge =
        "{\"matrixSave\":" + std::string(ADataManager::kMaxRecordBytes, ' ') + "x";
    const std::string bad = std::string(5000, '[') + "oops";
    for (const std::string* text : {&huge, &bad}) {
        Prefs::Current().SetString("MergeGrid01", *text);
        Log::ClearRecent();
        MergeGrid* g = MakeGrid({3, 2});
        g->Load();
        g->Load();
        EXPECT_EQ(Log::CountRecent(LogLevel::Error, "MergeGrid01"), 1);
        for (const std::string& line : Log::Recent()) EXPECT_LT(line.size(), 400u) << line;
        EXPECT_EQ(Contents(*g), "");
        if (text == &huge) {
            EXPECT_EQ(Log::CountRecent(LogLevel::Error, "more than a record can be"), 1);
        }
    }
}

// Parts of a tier the catalogue lacks are dropped as the load places the rest, with one
// warning per start naming how many and where the first was.
TEST_F(MergeTest, PartsOfTiersTheCatalogueLacksAreReportedOnce) {
    Prefs::Current().SetString(
        "MergeGrid01",
        R"({"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,"objectSave":)"
        R"({"tier":40,"famillyType":1}},{"isEmpty":false,"objectSave":{"tier":2,)"
        R"("famillyType":1}},{"isEmpty":false,"objectSave":{"tier":-3,"famillyType":1}}]}]}})");
    Log::ClearRecent();
    MergeGrid* g = MakeGrid({3, 2});
    g->Load();
    EXPECT_EQ(Contents(*g), "1,0:2");
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn,
                               "2 part(s) the catalogue lacks (the first: tier 40 "
                               "at 0;0)"),
              1);
}

}  // namespace
}  // namespace mergetest
