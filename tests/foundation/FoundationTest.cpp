/*
 * Drives a manager node's data store, resource loader and shared behaviour base through a live
 * test scene, then checks the layer names against their numbers. Most expectations are read twice,
 * once through the manager's own call and once through the raw preference store or log beneath it,
 * so the stored form is pinned as well as the result. Effects that are deferred, such as
 * unloading, callbacks, destruction and keyboard results, need frames to run before they show.
 * Preferences, the resource root and the screen size are reached through static calls, so tests
 * set what they depend on.
 */
#include "TestEnv.h"

#include "foundation/DataManager.h"
#include "foundation/GameLayers.h"
#include "foundation/ResourcesManager.h"
#include "platform/core/Keyboard.h"
#include "platform/physics/Layers.h"

#include <fstream>
#include <set>

using namespace platform;
using namespace Quavel;

namespace {

class Foundation : public tftest::SceneTest {
protected:
    // The base set-up comes first because the scene it provides is used on the next line.
    void SetUp() override {
        SceneTest::SetUp();
        Node* m = scene->CreateNode("Managers");
        data = m->AddComponent<DataManager>();
        res = m->AddComponent<ResourcesManager>();
    }
    DataManager* data = nullptr;
    ResourcesManager* res = nullptr;
};

struct Record {
    int a = 0;
    std::string b;
};
// With defaults, a key absent from the JSON leaves the member at its initial value, so {"a":7}
// reads as a = 7 and an empty b. A key that is present with the wrong type is still an error.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Record, a, b)

TEST_F(Foundation, HelloWorldTheRegistryIsFilledInCreationSteps) {
    // No frame has run yet, so adding the component must itself fill the registry.
    EXPECT_EQ(QVBehaviour::DATAMANAGER.get(), data);
    EXPECT_EQ(QVBehaviour::RESOURCESMANAGER.get(), res);
    data->set_qvManager(nullptr);  // the hub's slot cannot be written from a property
    EXPECT_EQ(data->qvManager(), QVBehaviour::QVMANAGER.get());
}

TEST_F(Foundation, FreshInstallDefaultsAndTheKeyScheme) {
    EXPECT_EQ(data->GetLevel(), 1);
    EXPECT_EQ(data->GetString("PlayerName"), "");
    EXPECT_EQ(data->GetPseudo(), "Player");
    EXPECT_EQ(data->GetNumCharacter(), -1);
    EXPECT_TRUE(data->GetBool("SoundOn", true));
    EXPECT_FALSE(data->GetBool("FirstLaunch"));

    EXPECT_EQ(data->NextLevel(), 2);
    // The store appends "1" to a key: LEVEL is kept as LEVEL1, and character 0 below as
    // NUMCHARACTER0 plus "1".
    EXPECT_EQ(Prefs::Current().GetInt("LEVEL1"), 2);
    EXPECT_EQ(data->PrevLevel(), 1);
    EXPECT_EQ(data->PrevLevel(), 1);  // never below 1

    EXPECT_TRUE(data->IsUnlockNumCharacter(0));
    EXPECT_EQ(Prefs::Current().GetInt("NUMCHARACTER01"), 1);
    EXPECT_FALSE(data->IsUnlockNumCharacter(2));
    data->UnlockNumCharacter(2);
    EXPECT_TRUE(data->IsUnlockNumCharacter(2));

    // A bool shares its key with an int and is stored as 1, which is why GetInt can read it back.
    data->SetBool("k", true);
    EXPECT_EQ(data->GetInt("k"), 1);
    data->SetInt("k", 2);
    EXPECT_FALSE(data->GetBool("k", true));  // only exactly 1 is true
}

TEST_F(Foundation, DeleteAllNeedsForceAndErasesEveryPrefix) {
    data->SetInt("LEVEL", 4);
    // Written straight to the preferences without the "1" suffix, so it lies outside the manager's
    // key scheme; a forced delete must still remove it.
    Prefs::Current().SetInt("qv_other_key", 9);
    data->DeleteAll();
    EXPECT_TRUE(data->HasKey("LEVEL"));
    data->DeleteAll(true);
    EXPECT_FALSE(data->HasKey("LEVEL"));
    EXPECT_FALSE(Prefs::Current().HasKey("qv_other_key"));
}

TEST_F(Foundation, RecordsAsJsonAndADamagedRecordGivesTheDefault) {
    data->SetObject("Rec", Record{5, "x"});
    Record r = data->GetObject<Record>("Rec");
    EXPECT_EQ(r.a, 5);
    EXPECT_EQ(r.b, "x");
    data->SetArray("Recs", std::vector<Record>{{1, "a"}, {2, "b"}});
    EXPECT_EQ(data->GetArray<Record>("Recs").size(), 2u);
    EXPECT_TRUE(data->GetArray<Record>("None").empty());

    Log::SetQuiet(true);
    // Rec1 is the suffixed key that GetObject("Rec") reads, so this plants damage behind the
    // manager's back.
    Prefs::Current().SetString("Rec1", "{not json");
    // The fallback is itself JSON text and is parsed into a Record, giving a = 7.
    Record bad = data->GetObject<Record>("Rec", R"({"a":7})");
    // Valid JSON, but an object where a list is expected, so the whole list reads as empty.
    Prefs::Current().SetString("Recs1", R"({"a":"wrong shape"})");
    auto badList = data->GetArray<Record>("Recs");
    Log::SetQuiet(false);
    EXPECT_EQ(bad.a, 7);
    EXPECT_TRUE(badList.empty());
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "damaged"), 2);
}

// The store's one damaged-record policy, for every record (the grid's included): a
// text too long, not JSON or of the wrong shape reads as the default, is reported once
// per start however often it is read, and never quoted whole.
TEST_F(Foundation, ADamagedRecordIsReportedOncePerStartAndBriefly) {
    // The first text is well-formed JSON padded with spaces, so only its length can fail it. The
    // other two carry 3000 filler characters, so a log line quoting them whole would break the 400
    // limit below.
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"too long", "{\"a\":" + std::string(ADataManager::kMaxRecordBytes, ' ') + "1}",
         "more than a record can be"},
        {"not JSON", std::string(3000, '[') + "oops", "not valid JSON"},
        {"wrong shape", R"({"a":"five","b":")" + std::string(3000, 'x') + "\"}", "the wrong shape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::Current().SetString("Damaged1", c.text);
        // Clearing here makes the counts below belong to this text alone. All three texts use the
        // same key, so a new damaged text must be reported even though the key was reported
        // before.
        Log::ClearRecent();
        Log::SetQuiet(true);
        // Three passes of two reads make six reads per text, against one expected report.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(data->GetObject<Record>("Damaged", R"({"a":7})").a, 7);
            EXPECT_FALSE(data->FindObject<Record>("Damaged").has_value());
        }
        Log::SetQuiet(false);
        EXPECT_EQ(Log::CountRecent(LogLevel::Error, "stored Damaged1 is damaged"), 1);
        EXPECT_EQ(Log::CountRecent(LogLevel::Error, c.reason), 1);
        for (const std::string& line : Log::Recent()) EXPECT_LT(line.size(), 400u) << line;
    }
    EXPECT_FALSE(data->FindObject<Record>("NeverStored").has_value());
}

TEST_F(Foundation, SaveEventOnPauseAndQuitButNotOnResume) {
    int saves = 0;
    data->onSave.Subscribe([&] { ++saves; });
    // Pausing saves once and resuming adds nothing, so the count is 1 after both calls.
    scene->Pause(true);
    scene->Pause(false);
    EXPECT_EQ(saves, 1);
    data->Save();
    EXPECT_EQ(saves, 2);
    scene->Quit();
    EXPECT_EQ(saves, 3);
}

TEST_F(Foundation, MapChoiceByLevelThenRandomAmongTheLaterOnes) {
    // These stand-in maps are not arenas: no arena check from an earlier test applies.
    MapAsset::SetValidator(nullptr);
    Resources::SetRoot(dir.path() + "/assets");
    std::filesystem::create_directories(dir.path() + "/assets/Maps");
    for (int i = 0; i < 5; ++i) {
        std::ofstream(dir.path() + "/assets/Maps/Map" + std::to_string(i) + ".json")
            << "{\"name\":\"Map" << i << "\"}";
    }
    res->numberMaps = 5;
    res->ignoreFirstMapRandom = 1;
    // While the level is within the five maps the choice is direct: level 1 gives Map0 and level 5
    // gives Map4.
    for (int level = 1; level <= 5; ++level) {
        Prefs::Current().SetInt("LEVEL1", level);
        // A held mapLast is returned as it is, so it must be cleared for the level to be looked at
        // again.
        res->mapLast = nullptr;
        EXPECT_EQ(res->GetMap()->name, "Map" + std::to_string(level - 1));
    }
    std::set<std::string> drawn;
    // Levels 6, 7 and 8 are past the last map, so each draw is random. With four candidates, 200
    // even draws make missing one practically impossible.
    for (int i = 0; i < 200; ++i) {
        Prefs::Current().SetInt("LEVEL1", 6 + i % 3);
        res->mapLast = nullptr;
        drawn.insert(res->GetMap()->name);
    }
    // Map0 is absent because ignoreFirstMapRandom is 1, which leaves out the first map.
    EXPECT_EQ(drawn, (std::set<std::string>{"Map1", "Map2", "Map3", "Map4"}));
    // A loss replays the same map; only a win (which clears mapLast) draws again.
    auto kept = res->GetMap();
    // Level 2 alone would choose Map1, but mapLast is still set and wins.
    Prefs::Current().SetInt("LEVEL1", 2);
    EXPECT_EQ(res->GetMap(), kept);

    EXPECT_EQ(ResourcesManager::GetCount("Maps", "Map*.json"), 5);
    std::filesystem::remove(dir.path() + "/assets/Maps/Map3.json");
    // Cached assets are dropped so that the lookups below see the folder without Map3.
    AssetCache::Get().Clear();
    // Four files remain, yet the count is 3: it runs Map0, Map1, Map2 and ends at the gap.
    EXPECT_EQ(ResourcesManager::GetCount("Maps", "Map*.json"), 3);
    auto series = res->LoadIterator<MapAsset>("Maps/Map", 1);
    EXPECT_EQ(series.size(), 2u);  // 1 and 2; stops at the missing 3 even though 4 exists
    // Loading the folder as a dictionary does not depend on the numbering, so all four remaining
    // files are found.
    EXPECT_EQ(res->LoadDictionary<MapAsset>("Maps").size(), 4u);
    Resources::SetRoot(TF_SOURCE_ASSETS);
}

TEST_F(Foundation, UnloadRequestsCoalesceIntoOneReleaseOnTheNextFrame) {
    res->UnloadUnusedAssets();
    res->UnloadUnusedAssets();
    EXPECT_TRUE(res->needUnload());
    Frames(1);
    EXPECT_FALSE(res->needUnload());
}

// A component that notes whether OnDestroyNotQuitting ran.
struct Watch : QVBehaviour {
    bool own = false;
    // Points at its own member until a test redirects it, so a Watch that is never given a flag
    // still has a valid place to write.
    bool* flag = &own;
    void OnDestroyNotQuitting() override { *flag = true; }
};

TEST_F(Foundation, BehaviourBaseCallbacksAndDestruction) {
    Node* menu = scene->CreateNode("Menu");
    auto* b = menu->AddComponent<Watch>();
    bool destroyedInPlay = false, destroyedQuitting = false;
    b->flag = &destroyedInPlay;
    int fired = 0;
    // Even a zero delay waits for the next frame, so nothing has fired right after this call.
    b->InvokeCallback(0.f, [&] { ++fired; });
    EXPECT_EQ(fired, 0);
    // Adding 10 rather than 1 tells the two callbacks apart: a total of 11 would mean this one
    // ran.
    b->InvokeCallback(0.5f, [&] { fired += 10; });
    Frames(1);
    EXPECT_EQ(fired, 1);
    // Hiding drops the pending callback for good; displaying the menu again does not revive it.
    b->Hide();  // a hidden menu's callbacks never run
    b->Display();
    Frames(60);
    EXPECT_EQ(fired, 1);
    // Destruction is completed by the following frame, where the flag is then checked.
    scene->Destroy(menu);
    Frames(1);
    EXPECT_TRUE(destroyedInPlay);

    auto* q = scene->CreateNode("Q")->AddComponent<Watch>();
    q->flag = &destroyedQuitting;
    scene->Quit();
    EXPECT_FALSE(destroyedQuitting);

    Application::SetScreenSize(1248, 2688);
    EXPECT_FLOAT_EQ(QVBehaviour::ScreenScaleW(), 1.f);
    Application::SetScreenSize(540, 1170);
}

TEST_F(Foundation, KeyboardHandsTheTextOverOnlyWhenDone) {
    auto* b = scene->CreateNode("Home")->AddComponent<Watch>();
    std::string got = "-";
    // The limit of 5 counts the initial text too: "Ab" plus "cdefgh" is eight characters, cut to
    // "Abcde".
    b->OpenKeyboard([&](const std::string& t) { got = t; }, "Ab", 0, true, false, false, false, "",
                    5);
    auto kb = TouchScreenKeyboard::Current();
    ASSERT_TRUE(kb);
    kb->Append("cdefgh");
    EXPECT_EQ(kb->text(), "Abcde");
    Frames(2);
    // The starting "-" is something the keyboard never held, so it proves the callback has not
    // run.
    EXPECT_EQ(got, "-");
    kb->Submit();
    Frames(2);
    EXPECT_EQ(got, "Abcde");

    b->OpenKeyboard([&](const std::string& t) { got = t; }, "zz");
    // A cancelled edit must not hand over "zz", so the earlier result stays.
    TouchScreenKeyboard::Current()->Cancel();
    Frames(2);
    EXPECT_EQ(got, "Abcde");
}

}  // namespace

// The game's layers: content registers their names at scene build; the masks game
// code builds from the numbers agree with the masks looked up by name.
TEST(GameLayersTest, RegisterNamesTheGameLayersOnTheirNumbers) {
    using platform::LayerMask;
    Quavel::GameLayers::Register();
    const struct {
        std::string_view name;
        int layer;
    } cases[] = {{Quavel::GameLayers::Ground, Quavel::GameLayers::kGround},
                 {Quavel::GameLayers::SlotForge, Quavel::GameLayers::kSlotForge},
                 {Quavel::GameLayers::PlaneLayer, Quavel::GameLayers::kPlaneLayer}};
    for (const auto& c : cases) {
        EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
        // A mask has one bit per layer, so a layer numbered 3 would give 8.
        EXPECT_EQ(LayerMask::GetMask({c.name}), 1 << c.layer) << c.name;
    }
}
