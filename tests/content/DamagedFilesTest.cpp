// Damaged data files, one loader at a time, in a copy of the game's assets: the game
// either refuses to start with one line naming the file (what it cannot run without),
// or plays on, the bad file or record refused with one line naming the file and the
// field. Nothing aborts.
#include "TestEnv.h"
#include "content/GameScene.h"
#include "flow/Game.h"
#include "merge/SO_MergeDatas.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/sdk/ServiceSettings.h"
#include "services/GdprManager.h"

#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

namespace fs = std::filesystem;

int LinesNamingIn(const std::string& needle) {
    return Log::CountRecent(LogLevel::Warn, needle) + Log::CountRecent(LogLevel::Error, needle);
}
std::string LastLine() {
    const auto lines = Log::Recent();
    return lines.empty() ? "" : lines.back();
}

// A map with its places and one enemy, plus `extra` fields.
std::string Map(const std::string& extra) {
    return R"({"name": "Map1", "spawnPoints": [{"position": [0, 0]}], "enemies": [{"position": [8, 8]}])" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

class DamagedFilesTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Log::SetQuiet(true);
        fs::copy(TF_SOURCE_ASSETS, assets.path(), fs::copy_options::recursive);
        Resources::SetRoot(assets.path());
    }
    void TearDown() override {
        SceneTest::TearDown();
        Resources::SetRoot(TF_SOURCE_ASSETS);
        AssetCache::Get().Clear();
        Quavel::SO_MergeDatas::SetInstance(nullptr);
        Log::SetQuiet(false);
    }
    // Lines (warnings and errors) that name `needle`.
    static int LinesNaming(const std::string& needle) {
        return Log::CountRecent(LogLevel::Warn, needle) + Log::CountRecent(LogLevel::Error, needle);
    }
    tftest::TempDir assets, backup;
};

TEST_F(DamagedFilesTest, EachLoaderRefusesABadFileWithOneLineAndNothingAborts) {
    struct Case {
        const char* file;      // under assets/
        std::string text;      // its damaged content ("" with missing: removed)
        bool missing = false;  // the file is removed
        bool refusesStart = false;
        const char* field = "";  // named in the line ("" when the file itself is)
    };
    const Case cases[] = {
        // what the game cannot start without
        {"Stats/PartStats.json", "", true, true},
        {"Stats/PartStats.json", "{\"stats\": 5}", false, true, "stats"},
        {"Stats/PartStats.json", "{\"stats\": [{\"name\": \"A\", \"hp\": 1e30}]}", false, true,
         "stats[0].hp"},
        {"Stats/PartStats.json", "{\"stats\": [{\"name\": \"A\", \"hp\": 0}]}", false, true},
        {"Maps/Map0.json", "", true, true},
        {"Maps/Map0.json", "{ not json", false, true},
        {"Maps/Map0.json", Map("\"trees\": [{\"position\": [0, 0], \"kind\": 7}]"), false, true,
         "trees[0].kind"},
        {"Maps/Map0.json", R"({"spawnPoints": [{"position": [0, 0]}], "enemies": []})", false, true,
         "enemies"},
        {"I18n/EN.json", "", true, true},
        {"I18n/EN.json", "[1]", false, true},
        {"MergeDatas.json", "{\"families\": 5}", false, true},
        // what the game plays on without (level 2 plays Map1)
        {"Maps/Map1.json", Map("\"trees\": [{\"position\": [0, 0], \"kind\": 7}]"), false, false,
         "trees[0].kind"},
        {"Maps/Map1.json", Map("\"props\": [{\"name\": 7}]"), false, false, "props[0].name"},
        {"Maps/Map1.json", Map("\"props\": [{\"solid\": \"yes\"}]"), false, false,
         "props[0].solid"},
        {"Maps/Map1.json", Map("\"difficulty\": 1e30"), false, false, "difficulty"},
        {"Maps/Map1.json",
         R"({"size": [0, 0], "spawnPoints": [{"position": [0, 0], "heading": 0}], "enemies": [{"position": [0, 0], "heading": 0, "wayPoints": [[0, 0]]}], "difficulty": 0})",
         false, false, "size"},
        {"Maps/Map1.json",
         R"({"size": [1e30, 1e30], "spawnPoints": [{"position": [1e30, 1e30], "heading": 1e30}], "enemies": [{"position": [1e30, 1e30]}], "difficulty": 1e30})",
         false, false, "size"},
        {"Effects/BigFire.json", "[1, 2]", false, false},
        {"Effects/BigFire.json", "{\"space\": 5, \"systems\": []}", false, false, "space"},
        {"Effects/Trophy.json", "{\"space\": \"ui\", \"cupSize\": [\"a\", \"b\"], \"systems\": []}",
         false, false, "cupSize"},
        {"Effects/BigFire.json", "{\"systems\": [{\"maxParticles\": 1e30}]}", false, false,
         "maxParticles"},
        {"Effects/Trophy.json", "{\"space\": \"ui\", \"systems\": [{\"bursts\": [[0, 1e30]]}]}",
         false, false, "bursts"},
        {"I18n/FR.json", "{ not json", false, false},
        {"I18n/FR.json", R"({"home_play": 5, "home_hint": "Glisse"})", false, false, "home_play"},
        {"I18n/DE.json", R"({"home_play": ")" + std::string(5000, 'x') + "\"}", false, false,
         "home_play"},
        {"I18nBase/ES.json", R"({"rate_now": {"text": "Ya"}})", false, false, "rate_now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text.substr(0, 80));
        const fs::path path = fs::path(assets.path()) / c.file;
        // Kept outside the assets: a folder's loader would read a copy beside it.
        const fs::path keep = fs::path(backup.path()) / "good";
        fs::copy_file(path, keep, fs::copy_options::overwrite_existing);
        if (c.missing) {
            fs::remove(path);
        } else {
            std::ofstream(path, std::ios::trunc) << c.text;
        }
        AssetCache::Get().Clear();
        Quavel::SO_MergeDatas::SetInstance(nullptr);
        Prefs::Current().DeleteAll();
        Prefs::Current().SetInt("FirstLaunch1", 1);
        Prefs::Current().SetInt("LEVEL1", 2);
        Log::ClearRecent();
        const Status st = content::BuildGameScene(*scene);
        if (c.refusesStart) {
            ASSERT_FALSE(st.ok()) << "started with a damaged " << c.file;
            EXPECT_NE(st.error().find(c.file), std::string::npos) << st.error();
            EXPECT_NE(st.error().find(c.field), std::string::npos) << st.error();
        } else {
            ASSERT_TRUE(st.ok()) << st.error();
            Frames(120);  // home
            Quavel::QVBehaviour::GAME->set_state(Quavel::Game::States::Playing);
            Frames(120);  // a battle on Map1 (or Map0 in its place), effects played
            const std::string name = fs::path(c.file).stem().string();
            std::string lines;
            for (const std::string& l : Log::Recent())
                if (l.find(name) != std::string::npos) lines += "\n  " + l.substr(0, 200);
            EXPECT_EQ(LinesNaming(name), 1) << "lines naming " << name << ":" << lines;
            bool named = !*c.field;
            for (const std::string& l : Log::Recent())
                if (l.find(name) != std::string::npos && l.find(c.field) != std::string::npos)
                    named = true;
            EXPECT_TRUE(named) << "no line names the field " << c.field;
        }
        scene->Quit();
        scene = std::make_unique<Scene>();
        fs::rename(keep, path);
    }
}

// The two loaders that read their files later (the house ads at the first ad, the
// partner list with the consent panel), through their own parse step.
TEST(DamagedRecords, AHouseAdOrAPartnerWithABadFieldIsSkippedNamingIt) {
    Log::ClearRecent();
    auto ads = sdk::ParseLocalAdCreatives(
        R"({"creatives": [{"id": "a", "headline": "A", "formats": ["interstitial"], "cta": 5},
                          {"id": "b", "headline": "B", "formats": ["interstitial"], "background": [1, 1, "x"]},
                          {"id": "c", "headline": "C", "formats": ["rewarded"]}]})",
        "HouseAds.json");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0].id, "c");
    EXPECT_EQ(ads[0].cta, "PLAY");
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "creatives[0].cta"), 1);
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "creatives[1].background"), 1);

    Log::ClearRecent();
    auto partners = Quavel::GameUtils::GdprManager::ParsePrivacies(
        Json::parse(
            R"({"partners": [{"label": 5}, {"label": "Ok", "display": "yes"}, {"label": "Fine"}]})"),
        "Partners.json");
    ASSERT_EQ(partners.size(), 1u);
    EXPECT_EQ(partners[0].label, "Fine");
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "partners[0].label"), 1);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "partners[1].display"), 1);
}

// The service settings file (<data dir>/services.json) beside a good setting: the bad
// one is skipped with one line naming the file and the field, never its value (the file
// holds tokens and keys); limits at and past.
TEST(DamagedRecords, ABadServiceSettingIsSkippedNamingItsFieldNeverItsValue) {
    using sdk::ServiceSettings;
    struct Case {
        std::string text;   // the whole file
        size_t kept;        // settings read
        const char* named;  // in the one line ("" when none is expected)
    };
    const std::string name64(64, 'N'), value4096(4096, 'v');
    const Case cases[] = {
        {R"({"Good": "secret-1", "Other": "x"})", 2, ""},
        {R"({"Good": "secret-1", "AndroidBanner": 42})", 1,
         "field 'AndroidBanner': wrong type (number)"},
        {R"({"Good": "secret-1", "Url": null})", 1, "field 'Url': wrong type (null)"},
        {R"({"Good": "secret-1", "Key": "a\r\nX-Injected: secret-2"})", 1,
         "field 'Key': holds a control character"},
        {R"({"Good": "secret-1", "Key": "tab\tsecret-2"})", 1,
         "field 'Key': holds a control character"},
        {R"({"Good": "secret-1", ")" + name64 + R"(": "at the name limit"})", 2, ""},
        {R"({"Good": "secret-1", ")" + name64 + R"(N": "x"})", 1, "not a setting name (1 to 64"},
        {R"({"Good": "secret-1", "": "x"})", 1, "field '': not a setting name"},
        {R"({"Good": "secret-1", "Bad name": "x"})", 1, "field 'Bad name': not a setting name"},
        {R"({"Good": "secret-1", "Big": ")" + value4096 + "\"}", 2, ""},
        {R"({"Good": "secret-1", "Big": ")" + value4096 + "v\"}", 1,
         "field 'Big': text of 4097 bytes, more than 4096"},
        {R"({"Good": "secret-1", "A": 1, "B": 2})", 1, "skipped 2 settings in all"},
        {R"(["secret-1"])", 0, "not a JSON object of settings (wrong type (array))"},
        {R"({"Good": "secret-1", "Cut": "secret-2)", 0,
         "not a JSON object of settings (not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        Log::ClearRecent();
        Log::SetQuiet(true);
        const auto values = ServiceSettings::ParseFile(c.text, "data/services.json");
        Log::SetQuiet(false);
        EXPECT_EQ(values.size(), c.kept);
        if (c.kept > 0) {
            EXPECT_EQ(values.at("Good"), "secret-1");
        }
        EXPECT_EQ(LinesNamingIn("data/services.json"), *c.named ? 1 : 0);
        if (*c.named) {
            EXPECT_EQ(LinesNamingIn(c.named), 1) << LastLine();
        }
        for (const std::string& l : Log::Recent()) {
            EXPECT_EQ(l.find("secret-"), std::string::npos) << l;
            EXPECT_LT(l.size(), 300u);
        }
    }
}

}  // namespace
