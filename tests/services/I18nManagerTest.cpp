#include "services/ServicesTestEnv.h"

#include <filesystem>
#include <fstream>

using namespace platform;
using namespace Quavel::GameUtils;

namespace {

class I18n : public tftest::ServicesTest {
protected:
    // A resource folder holding only the given tables ("I18n/EN" -> JSON text).
    void UseTables(const std::map<std::string, std::string>& files) {
        namespace fs = std::filesystem;
        const fs::path root = fs::path(assets.path());
        for (const auto& [path, text] : files) {
            fs::create_directories((root / path).parent_path());
            std::ofstream(root / (path + ".json")) << text;
        }
        std::ofstream(root / "QVConfigData.json") << "{}";
        UseAssets(root.string());
    }
    tftest::TempDir assets;
};

TEST_F(I18n, HelloWorldTheShippedTablesTranslateTheScreens) {
    Launch();
    I18nManager* i18n = hub->i18nManager.get();
    EXPECT_EQ(i18n->GetLanguage(), "EN");
    EXPECT_EQ(i18n->GetString("home_play"), "Play");
    EXPECT_EQ(i18n->GetString("nointernet_title"), "No internet connection");  // base table
    EXPECT_EQ(i18n->GetString("no_such_key"), "no_such_key");
    ASSERT_TRUE(i18n->GetCurrentStrite());
    EXPECT_EQ(i18n->GetCurrentStrite()->name, "Sprites/I18n/EN");

    // Every shipped table has every key of the English one, and a flag.
    const auto& rc = *i18n->i18NResourcesManager;
    const auto* en = rc.GetStrings("EN");
    ASSERT_NE(en, nullptr);
    EXPECT_EQ(rc.codes, (std::vector<std::string>{"DE", "EN", "ES", "FR", "RU", "ZH"}));
    for (const auto& code : rc.codes) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(rc.GetSprite(code));
        for (const auto& [key, text] : *en) {
            auto it = rc.GetStrings(code)->find(key);
            EXPECT_TRUE(it != rc.GetStrings(code)->end() && !it->second.empty()) << key;
        }
    }
}

TEST_F(I18n, TheFirstRunStoresTheDevicesLanguage) {
    struct Case {
        SystemLanguage device;
        const char* stored;
        const char* shown;  // GetLanguage: "EN" when no table exists for the code
    };
    const Case cases[] = {
        {SystemLanguage::Catalan, "ES", "ES"},
        {SystemLanguage::Basque, "ES", "ES"},
        {SystemLanguage::Ukrainian, "RU", "RU"},
        {SystemLanguage::ChineseTraditional, "ZH", "ZH"},
        {SystemLanguage::Unknown, "EN", "EN"},
        {SystemLanguage::Hebrew, "IW", "EN"},
        {SystemLanguage::SerboCroatian, "SH", "EN"},
        {SystemLanguage::Indonesian, "IN", "EN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::Current().DeleteAll();
        Device::OverrideLanguage(c.device);
        Relaunch();
        EXPECT_EQ(Prefs::Current().GetString("LANGUAGE1"), c.stored);
        EXPECT_EQ(hub->i18nManager->GetLanguage(), c.shown);
        // Texts and flag follow the language shown, never a raw key.
        ASSERT_TRUE(hub->i18nManager->GetCurrentStrite());
        EXPECT_EQ(hub->i18nManager->GetCurrentStrite()->name,
                  std::string("Sprites/I18n/") + c.shown);
        EXPECT_NE(hub->i18nManager->GetString("home_hint"), "home_hint");
    }
    // A stored choice wins over the device on later runs.
    Device::OverrideLanguage(SystemLanguage::French);
    Relaunch();
    EXPECT_EQ(Prefs::Current().GetString("LANGUAGE1"), "IN");
}

// A German device with no German table stores "DE" but reads, shows the flag of and
// cycles on from English; a key the French table lacks or leaves empty reads in
// English, and only a key no table has reads as itself.
TEST_F(I18n, ALanguageWithoutATableReadsEnglishAndMissingKeysFallBackToEnglish) {
    UseTables({{"I18n/EN", R"({"hello":"Hello","bye":"Goodbye","thanks":"Thanks"})"},
               {"I18n/FR", R"({"hello":"Bonjour","thanks":""})"}});
    Device::OverrideLanguage(SystemLanguage::German);
    Log::SetQuiet(true);
    Launch();
    Log::SetQuiet(false);
    I18nManager* i18n = hub->i18nManager.get();
    EXPECT_EQ(Prefs::Current().GetString("LANGUAGE1"), "DE");
    EXPECT_EQ(i18n->GetLanguage(), "EN");
    EXPECT_EQ(i18n->GetString("hello"), "Hello");
    i18n->NextLanguages();  // on from what the player sees: EN -> FR
    EXPECT_EQ(i18n->GetLanguage(), "FR");
    struct Case {
        const char* key;
        const char* text;
    };
    for (const Case& c : {Case{"hello", "Bonjour"}, Case{"bye", "Goodbye"},
                          Case{"thanks", "Thanks"}, Case{"nowhere", "nowhere"}}) {
        EXPECT_EQ(i18n->GetString(c.key), c.text) << c.key;
    }
}

TEST_F(I18n, TheGamesTableWinsOverTheBaseTable) {
    UseTables({{"I18n/EN", R"({"both":"game","empty":""})"},
               {"I18nBase/EN", R"({"both":"base","onlyBase":"from base"})"}});
    Log::SetQuiet(true);
    Launch();
    Log::SetQuiet(false);
    EXPECT_EQ(hub->i18nManager->GetString("both"), "game");
    EXPECT_EQ(hub->i18nManager->GetString("onlyBase"), "from base");
    EXPECT_EQ(hub->i18nManager->GetString("empty"), "empty");  // empty text: the key
}

TEST_F(I18n, NextLanguagesCyclesTheTablesAndRefreshesTheTexts) {
    UseTables({{"I18n/EN", R"({"hello":"Hello"})"}, {"I18n/FR", R"({"hello":"Bonjour"})"}});
    Log::SetQuiet(true);
    Launch();
    Log::SetQuiet(false);
    I18nManager* i18n = hub->i18nManager.get();
    std::string shown;
    Node* label = scene->CreateNode("Label");
    auto* e = label->AddComponent<I18nElement>();  // wakes with no text widget hooked
    e->_key = "hello";
    e->setText = [&](const std::string& t) { shown = t; };
    e->UpdateText();
    EXPECT_EQ(shown, "Hello");
    int changes = 0;
    i18n->onChange.Subscribe([&] { ++changes; });

    i18n->SetLanguage("FR");
    i18n->NextLanguages();  // FR -> EN (wraps)
    EXPECT_EQ(i18n->GetLanguage(), "EN");
    i18n->NextLanguages();  // EN -> FR
    EXPECT_EQ(i18n->GetLanguage(), "FR");
    EXPECT_EQ(shown, "Bonjour");
    EXPECT_EQ(changes, 2);

    scene->Destroy(label);
    Frames(1);
    i18n->NextLanguages();  // the removed element is no longer refreshed
    EXPECT_EQ(shown, "Bonjour");
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "Text component not found for translation"), 1);
}

}  // namespace

namespace {

// A 10 MB text in a table took 89 s and 6.4 GB for the first frame: entries longer
// than any screen text are skipped with one line per table, the rest of it loads.
TEST(I18nTable, OverlongEntriesAreSkippedWithOneLine) {
    const std::string text = R"({"home_play":"Play","huge":")" + std::string(10 << 20, 'x') +
                             R"(","odd":5,")" + std::string(1000, 'k') + R"(":"k"})";
    std::map<std::string, std::string> table;
    Log::ClearRecent();
    Log::SetQuiet(true);
    ASSERT_TRUE(I18nResourcesManager::ParseTable(text, "I18n/EN", table));
    Log::SetQuiet(false);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table["home_play"], "Play");
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn,
                               "I18n/EN: field 'huge': text of 10485760 bytes, more than "
                               "4096; skipped 3 entries"),
              1);
    for (const std::string& line : Log::Recent()) EXPECT_LT(line.size(), 300u);
}

}  // namespace

namespace {

// One entry per case beside a good one: the good entry is always kept, the bad one is
// skipped with one line naming the table and the entry's field; limits at and past.
TEST(I18nTable, EachBadEntryIsSkippedNamingItsFieldAndTheRestKept) {
    struct Case {
        std::string entry;  // JSON text of one "key": value
        bool kept;
        const char* named;  // in the line when skipped
    };
    const std::string key256(256, 'k'), text4096(4096, 't');
    const Case cases[] = {
        {R"("k": "text")", true, ""},
        {R"("k": "")", true, ""},  // an empty text reads as English later, not here
        {"\"" + key256 + "\": \"at the key limit\"", true, ""},
        {"\"" + key256 + "k\": \"past the key limit\"", false, "key of 257 bytes, more than 256"},
        {R"("k": ")" + text4096 + "\"", true, ""},
        {R"("k": ")" + text4096 + "t\"", false, "field 'k': text of 4097 bytes, more than 4096"},
        {R"("k": 5)", false, "field 'k': wrong type (number)"},
        {R"("k": null)", false, "field 'k': wrong type (null)"},
        {R"("k": ["a"])", false, "field 'k': wrong type (array)"},
        {R"("k": {"a": "b"})", false, "field 'k': wrong type (object)"},
        {R"("a\nb": "x")", false, "field 'a?b': key holds a control character"},
        {R"("\u0000abcdefghijklmnopqrstuvwxyz": "x")", false, "key holds a control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.substr(0, 60));
        std::map<std::string, std::string> table;
        Log::ClearRecent();
        Log::SetQuiet(true);
        ASSERT_TRUE(I18nResourcesManager::ParseTable(R"({"home_play": "Play", )" + c.entry + "}",
                                                     "I18n/FR", table));
        Log::SetQuiet(false);
        EXPECT_EQ(table["home_play"], "Play");
        EXPECT_EQ(table.size(), c.kept ? 2u : 1u);
        const int lines = Log::CountRecent(LogLevel::Warn, "I18n/FR");
        EXPECT_EQ(lines, c.kept ? 0 : 1);
        if (!c.kept) {
            EXPECT_EQ(Log::CountRecent(LogLevel::Warn, c.named), 1)
                << (Log::Recent().empty() ? "" : Log::Recent().back());
            EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "skipped 1 entry in all"), 1);
        }
    }
}

}  // namespace
