/*
 * Checks what the platform layer reports about the device and how it handles dates, addresses,
 * service settings, haptics and the rating popup. Much of that state is static and outlives a
 * single test, so the fixture drops the address opener and the settings after each test, while the
 * haptics and popup tests reset their own. Input goes in through files in the fixture's folder,
 * environment variables or a replaced opener; results come back as return values, recorded calls
 * and recent log lines. Once services.json has been written, Reload has to run before the next
 * Get.
 */
#include "TestEnv.h"

#include "platform/device/Device.h"
#include "platform/device/UtcClock.h"
#include "platform/resources/Resources.h"
#include "platform/sdk/EventLog.h"
#include "platform/sdk/Haptics.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/sdk/Social.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;
using namespace platform::sdk;

namespace {

class DeviceTest : public tftest::SceneTest {
protected:
    void TearDown() override {
        // Tests install openers that capture a local vector by reference. That vector is gone when
        // the test body ends, so the opener must not stay installed for a later test.
        Device::OverrideUrlOpener(nullptr);
        ServiceSettings::ClearSetValues();
        ServiceSettings::Reload();
        SceneTest::TearDown();
    }
};

TEST_F(DeviceTest, HelloWorldTheDeviceIdIsMadeOnceAndKept) {
    const std::string id = Device::DeviceId();
    // Groups of 8-4-4-4-12 digits and four hyphens make 36 characters. Index 14 is 8+1+4+1, the
    // first digit of the third group, where a UUID keeps its version.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');  // a random (version 4) UUID
    EXPECT_EQ(Device::DeviceId(), id);
    // Closing and reopening Prefs on the same folder imitates a restart; the id has to survive it.
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir.path()).ok());
    EXPECT_EQ(Device::DeviceId(), id);
    EXPECT_EQ(Device::AppVersion(), TF_VERSION);
    EXPECT_EQ(Device::PackageId(), TF_PACKAGE_ID);
}

TEST_F(DeviceTest, LocalesMapToLanguages) {
    struct Case {
        const char* locale;
        SystemLanguage lang;
    };
    // The encoding and the @ modifier play no part, and a hyphen separates as well as an
    // underscore. The region decides only for zh: TW gives traditional, CN simplified, and none
    // plain Chinese.
    const Case cases[] = {
        {"fr_FR.UTF-8", SystemLanguage::French},
        {"de_AT", SystemLanguage::German},
        {"ca_ES.UTF-8@valencia", SystemLanguage::Catalan},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_CN", SystemLanguage::ChineseSimplified},
        {"zh", SystemLanguage::Chinese},
        {"pt-BR", SystemLanguage::Portuguese},
        {"nb_NO", SystemLanguage::Norwegian},
        {"hr_HR", SystemLanguage::SerboCroatian},
        {"he_IL", SystemLanguage::Hebrew},
        {"C", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(Device::LanguageFromLocale(c.locale), c.lang) << c.locale;
}

TEST_F(DeviceTest, LcAllWinsOverLang) {
    const char* oldAll = std::getenv("LC_ALL");
    // Copied because a later setenv may invalidate the pointer getenv returned. After that the
    // pointer serves only as a null check, which tells an unset variable from an empty one.
    const std::string savedAll = oldAll ? oldAll : "";
    const char* oldLang = std::getenv("LANG");
    const std::string savedLang = oldLang ? oldLang : "";
    setenv("LANG", "ru_RU.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(Device::Language(), SystemLanguage::Russian);
    setenv("LC_ALL", "es_ES.UTF-8", 1);
    EXPECT_EQ(Device::Language(), SystemLanguage::Spanish);
    if (oldAll)
        setenv("LC_ALL", savedAll.c_str(), 1);
    else
        unsetenv("LC_ALL");
    if (oldLang)
        setenv("LANG", savedLang.c_str(), 1);
    else
        unsetenv("LANG");
}

TEST_F(DeviceTest, ShortDatesAreYearMonthDayInUtc) {
    EXPECT_EQ(UtcClock::ShortDate(UtcClock::FromDate(2024, 2, 29)), "2024-02-29");
    EXPECT_EQ(UtcClock::ShortDate(UtcClock::FromDate(2024, 2, 29) + std::chrono::hours(24)),
              "2024-03-01");
    // This moment is one hour before the 1970 epoch. The day must be rounded down: cutting -1 hour
    // toward zero would give 1970-01-01.
    EXPECT_EQ(UtcClock::ShortDate(UtcClock::FromDate(1969, 12, 31) + std::chrono::hours(23)),
              "1969-12-31");
    EXPECT_EQ(UtcClock::ParseShortDate("2023-12-31"), UtcClock::FromDate(2023, 12, 31));
    // Right-looking text is not enough: 2023 has no 29 February, there is no month 13, and short
    // fields or slashes are refused too.
    for (const char* bad : {"NoDate", "2023-02-29", "2023-13-01", "23-1-1", "2023/01/01", ""})
        EXPECT_FALSE(UtcClock::ParseShortDate(bad).has_value()) << bad;
    // Named so that it is still alive when Now is read on the next line; an unnamed temporary
    // would already be destroyed.
    UtcClock::Override o(UtcClock::FromDate(2030, 1, 2));
    EXPECT_EQ(UtcClock::ShortDate(UtcClock::Now()), "2030-01-02");
}

TEST_F(DeviceTest, OnlyHttpAndHttpsAddressesOpenAndTheyGoAsOneArgument) {
    std::vector<std::string> opened;
    Device::OverrideUrlOpener([&](const std::string& u) { opened.push_back(u); });
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com/privacy?x=1&y=2", true},
        {"HTTP://example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"-https://x", false},
        {"https://", false},
        {"", false},
    };
    Log::SetQuiet(true);
    for (const auto& c : cases) EXPECT_EQ(Device::OpenURL(c.url), c.opens) << c.url;
    Log::SetQuiet(false);
    // Two of the nine cases reach the opener and the other seven each leave one warning, which is
    // counted even though the log was quiet.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "refused to open"), 7);
}

// The game's own pages open as file addresses, and only they: an .html file inside
// the resources folder, found through its real path (no link or ".." leads out).
TEST_F(DeviceTest, OnlyTheGamesOwnPagesOpenAsFileAddresses) {
    namespace fs = std::filesystem;
    const std::string root = dir.path() + "/my assets";  // a space: the address encodes it
    fs::create_directories(root + "/Pages");
    std::ofstream(root + "/Pages/About.html") << "<p>about</p>";
    std::ofstream(root + "/Pages/data.json") << "{}";
    std::ofstream(dir.path() + "/outside.html") << "<p>not ours</p>";
    // The link has an .html name and sits inside the folder, so only resolving it shows that its
    // target is outside.
    fs::create_symlink(dir.path() + "/outside.html", root + "/Pages/Link.html");
    const std::string savedRoot = Resources::Root();
    Resources::SetRoot(root);
    const auto page = Device::ShippedPageUrl("Pages/About.html");
    // Stops the test here if there is no page, since the lines below dereference it.
    ASSERT_TRUE(page.has_value());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(page->rfind("file://", 0), 0u);
    EXPECT_NE(page->find("my%20assets/Pages/About.html"), std::string::npos) << *page;
    EXPECT_FALSE(Device::ShippedPageUrl("Pages/data.json")) << "not a page";
    EXPECT_FALSE(Device::ShippedPageUrl("Pages/Link.html")) << "leads out of the folder";
    EXPECT_FALSE(Device::ShippedPageUrl("Pages/Missing.html"));
    EXPECT_FALSE(Device::ShippedPageUrl("../outside.html"));

    const std::string base = "file://" + fs::canonical(root).string();
    struct Case {
        std::string url;
        bool opens;
    };
    const Case cases[] = {
        {*page, true},
        {"FILE://" + page->substr(7), true},
        {"file://" + dir.path() + "/outside.html", false},
        {"file://" + dir.path() + "/my%20assets/Pages/../../outside.html", false},
        {"file://" + dir.path() + "/my%20assets/Pages/Link.html", false},
        {"file://" + dir.path() + "/my%20assets/Pages/data.json", false},
        {"file://" + dir.path() + "/my%20assets/Pages/About.html%", false},
        {"file://relative/About.html", false},
        {"file:///etc/passwd", false},
    };
    std::vector<std::string> opened;
    Device::OverrideUrlOpener([&](const std::string& u) { opened.push_back(u); });
    Log::SetQuiet(true);
    for (const auto& c : cases) EXPECT_EQ(Device::OpenURL(c.url), c.opens) << c.url;
    Log::SetQuiet(false);
    EXPECT_EQ(opened.size(), 2u);
    Resources::SetRoot(savedRoot);
}

TEST_F(DeviceTest, SettingsComeFromTheEnvironmentThenTheDataFolderFileAndAreMasked) {
    EXPECT_EQ(ServiceSettings::EnvName("MmpPrimaryAppToken"), "TF_MMP_PRIMARY_APP_TOKEN");
    EXPECT_EQ(ServiceSettings::Get("MmpPrimaryAppToken"), "");
    // The unnamed stream closes at the end of this statement, so the whole text is written before
    // Reload.
    std::ofstream(dir.path() + "/services.json")
        << R"({"MmpPrimaryAppToken":"file-token","AndroidBanner":42})";
    ServiceSettings::Reload();
    Log::SetQuiet(true);
    EXPECT_EQ(ServiceSettings::Get("MmpPrimaryAppToken"), "file-token");
    Log::SetQuiet(false);
    EXPECT_EQ(ServiceSettings::Get("AndroidBanner"), "");  // not text: ignored
    // No Reload follows: the environment must win at the moment of the Get, even over a file value
    // already returned.
    setenv("TF_MMP_PRIMARY_APP_TOKEN", "env-token", 1);
    EXPECT_EQ(ServiceSettings::Get("MmpPrimaryAppToken"), "env-token");
    unsetenv("TF_MMP_PRIMARY_APP_TOKEN");
    // The mask gives away only the length: 6 + 1 + 5 = 12 characters.
    EXPECT_EQ(ServiceSettings::Mask("secret-value"), "(set, 12 characters)");
    EXPECT_EQ(ServiceSettings::Mask(""), "(empty)");
    for (const auto& line : Log::Recent()) EXPECT_EQ(line.find("file-token"), std::string::npos);
}

// The file is sized before it is read: at 65536 bytes it is read, one byte more and it
// is ignored with one line naming it.
TEST_F(DeviceTest, ASettingsFileOverItsSizeLimitIsIgnoredWithOneLine) {
    for (const size_t size : {size_t(65536), size_t(65537)}) {
        SCOPED_TRACE(size);
        std::string text = R"({"MmpPrimaryAppToken":"file-token","Pad":")";
        // The padding leaves room for the closing quote and brace. The opening text is 42
        // characters, so for 65536 it adds 65492 p's, and 42 + 65492 + 2 = 65536.
        text += std::string(size - text.size() - 2, 'p') + "\"}";
        ASSERT_EQ(text.size(), size);
        std::ofstream(dir.path() + "/services.json", std::ios::trunc) << text;
        ServiceSettings::Reload();
        // Cleared after Reload, so the error counted below has to come from the Get, and the first
        // pass cannot add to the second.
        Log::ClearRecent();
        Log::SetQuiet(true);
        const std::string token = ServiceSettings::Get("MmpPrimaryAppToken");
        Log::SetQuiet(false);
        EXPECT_EQ(token, size <= 65536 ? "file-token" : "");
        EXPECT_EQ(Log::CountRecent(LogLevel::Error,
                                   "services.json: file of 65537 bytes, more than 65536"),
                  size <= 65536 ? 0 : 1);
    }
}

TEST_F(DeviceTest, HapticsRecordEveryRequestWithOrWithoutAController) {
    // The request list is shared by the whole process, so it is emptied before and after to keep
    // the exact comparison free of other requests.
    Haptics::ClearRequests();
    Haptics::Play(HapticPattern::HeavyImpact);
    Haptics::Play(HapticPattern::Selection);
    EXPECT_EQ(Haptics::Requests(),
              (std::vector<HapticPattern>{HapticPattern::HeavyImpact, HapticPattern::Selection}));
    Haptics::ClearRequests();
}

TEST_F(DeviceTest, TheRatePopupShowsOncePerRunUnlessForced) {
    RatePopup::Reset();
    EXPECT_TRUE(RatePopup::Show(false));
    EXPECT_TRUE(RatePopup::IsOpen());
    // Forcing overrides the once-per-run rule but not an open popup. This refused call is not
    // counted, so the total below is 2: the first showing and the forced one after closing.
    EXPECT_FALSE(RatePopup::Show(true));  // already open
    RatePopup::Close(false);
    EXPECT_FALSE(RatePopup::Show(false));
    EXPECT_TRUE(RatePopup::Show(true));
    RatePopup::Close(true);
    EXPECT_TRUE(RatePopup::rated());
    EXPECT_EQ(RatePopup::shownCount(), 2);
    RatePopup::Reset();
}

}  // namespace
