/*
 * Answers questions about the device and the application, and hands web addresses to a browser,
 * with separate paths for Emscripten and the desktop. Test overrides, the cached network reading
 * and the screen request sit in one DeviceState per engine context, while the list of started
 * child processes belongs to the whole process. An address must pass IsOpenableUrl before OpenURL
 * gives it to the test opener, a browser tab or xdg-open. File addresses go through
 * ShippedPagePath, which ShippedPageUrl also applies to the addresses it builds.
 */
#include "platform/device/Device.h"
#include "platform/device/SystemInfo.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/resources/Resources.h"

#ifdef __EMSCRIPTEN__
// The page: the browser's language, online state and new tabs.
#include <emscripten/emscripten.h>
#else
#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

// Handed to posix_spawnp so that xdg-open inherits the game's environment.
extern char** environ;

namespace platform {

namespace {

// What tests override, the last reading of the network and the screen's keep-on
// request, in the current engine context.
struct DeviceState {
    // An empty optional means no override, which keeps a pinned false for the network distinct
    // from nothing pinned.
    std::optional<SystemLanguage> language;
    std::optional<bool> network;
    std::function<void(const std::string&)> urlOpener;
    // The zero time point marks that no reading has been made yet.
    std::chrono::steady_clock::time_point networkReadAt{};
    bool networkUp = false;
    bool screenKeptOn = false;
};
DeviceState& S() {
    return Engine::Current().Get<DeviceState>();
}
// This and the two accessors below return references, because the Override functions assign
// through them.
std::optional<SystemLanguage>& LanguageOverride() {
    return S().language;
}
std::optional<bool>& NetworkOverride() {
    return S().network;
}
std::function<void(const std::string&)>& UrlOpener() {
    return S().urlOpener;
}

// Drawn from the system's entropy, not from the game's seeded random source: making
// the id on first use must not shift a seeded run's draws.
std::string NewUuid() {
    return SystemInfo::NewUuid();
}

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(char*, BrowserLanguage, (), {
    return stringToNewUTF8((navigator.language || '').replace('-', '_'));
});
EM_JS(int, BrowserOnline, (), { return navigator.onLine ? 1 : 0; });
EM_JS(int, BrowserOpenTab, (const char* url), {
    try {
        // With noopener, window.open returns null even when a tab opens, so only a thrown
        // exception counts as failure.
        window.open(UTF8ToString(url), '_blank', 'noopener');
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on
#else
// Children started for the browser are reaped on later calls, so none stays a zombie.
// The process's own (they are its children whichever context started them).
std::vector<pid_t>& Children() {
    static std::vector<pid_t> c;
    return c;
}
void ReapChildren() {
    auto& c = Children();
    c.erase(std::remove_if(c.begin(), c.end(),
                           [](pid_t p) {
                               int status = 0;
                               // With WNOHANG, waitpid returns 0 while the child still runs, and
                               // that entry stays. A pid (the child ended and is now reaped) or -1
                               // (nothing to wait for) drops it.
                               return waitpid(p, &status, WNOHANG) != 0;
                           }),
            c.end());
}
#endif

}  // namespace

std::string Device::DeviceId() {
    Prefs& prefs = Prefs::Current();
    std::string id = prefs.GetString(kDeviceIdKey, "");
    // The text form of a UUID has 36 characters. A missing key gives "", so it fails this test
    // like any value of another length, and a new id is stored over it. Only the length is
    // checked, not the characters.
    if (id.size() != 36) {
        id = NewUuid();
        prefs.SetString(kDeviceIdKey, id);
    }
    return id;
}

std::string Device::AppVersion() {
    return TF_VERSION;
}

std::string Device::PackageId() {
    return TF_PACKAGE_ID;
}

std::string Device::ProductName() {
    return "Tank Foundry";
}

// Reads the leading letters as the language and the letters after '_' or '-' as the country, then
// stops. "fr_CA.UTF-8" gives "fr" and "CA" and so French; "C" gives "c", which matches no entry
// and so is Unknown. The casts to unsigned char are needed because isalpha and the case functions
// are undefined for negative values.
SystemLanguage Device::LanguageFromLocale(const std::string& locale) {
    // "ll[_CC][.charset][@modifier]"
    std::string lang, country;
    size_t i = 0;
    while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])))
        lang += char(std::tolower(static_cast<unsigned char>(locale[i++])));
    if (i < locale.size() && (locale[i] == '_' || locale[i] == '-')) {
        ++i;
        while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])))
            country += char(std::toupper(static_cast<unsigned char>(locale[i++])));
    }
    struct Entry {
        const char* code;
        SystemLanguage lang;
    };
    // Codes are lower case, as the parsing above leaves them. Several codes may share a language:
    // "iw" and "in" are the older codes for Hebrew and Indonesian.
    static const Entry kTable[] = {
        {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
        {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
        {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
        {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
        {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
        {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
        {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
        {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
        {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
        {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
        {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},
        {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
        {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
        {"lt", SystemLanguage::Lithuanian},    {"no", SystemLanguage::Norwegian},
        {"nb", SystemLanguage::Norwegian},     {"nn", SystemLanguage::Norwegian},
        {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
        {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
        {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
        {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
        {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},
        {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
        {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},
        {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
    };
    // Chinese is the one language here that depends on the country: "zh_TW" is traditional,
    // "zh_CN" simplified, and "zh" alone or with another country is plain Chinese.
    if (lang == "zh") {
        if (country == "TW" || country == "HK" || country == "MO")
            return SystemLanguage::ChineseTraditional;
        if (country == "CN" || country == "SG") return SystemLanguage::ChineseSimplified;
        return SystemLanguage::Chinese;
    }
    for (const auto& e : kTable) {
        if (lang == e.code) return e.lang;
    }
    return SystemLanguage::Unknown;
}

SystemLanguage Device::Language() {
    if (LanguageOverride()) return *LanguageOverride();
    // POSIX precedence: the first of these that is set and not empty decides.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // The first variable set decides even when its text is not recognised: LC_ALL=C gives
        // Unknown although LANG may name a language.
        if (v && *v) return LanguageFromLocale(v);
    }
#ifdef __EMSCRIPTEN__
    // The text was allocated on the C heap by stringToNewUTF8, so it is copied and then released
    // with free.
    if (char* lang = BrowserLanguage()) {
        const std::string locale = lang;
        std::free(lang);
        if (!locale.empty()) return LanguageFromLocale(locale);
    }
#endif
    return SystemLanguage::Unknown;
}

void Device::OverrideLanguage(std::optional<SystemLanguage> lang) {
    LanguageOverride() = lang;
}

bool Device::IsNetworkReachable() {
    if (NetworkOverride()) return *NetworkOverride();
    // The home screen asks every frame; the interfaces are read at most once a second
    // (about 50 us a read), which is still far quicker than a player notices a change.
    using Clock = std::chrono::steady_clock;
    // References into the context's state, so the assignments below are what the next call sees.
    // The clock is steady, so changing the system time neither freezes nor expires the cached
    // answer.
    Clock::time_point& readAt = S().networkReadAt;
    bool& cached = S().networkUp;
    const Clock::time_point now = Clock::now();
    // After a read at 10.0 s, a call at 10.9 s returns the cached answer and one at 11.0 s reads
    // again.
    if (readAt != Clock::time_point{} && now - readAt < std::chrono::seconds(1)) return cached;
    // Stored before the read, so a reading of false is also kept for a second instead of being
    // retried on each call.
    readAt = now;
    cached = ReadInterfacesUp();
    return cached;
}

bool Device::ReadInterfacesUp() {
#ifdef __EMSCRIPTEN__
    return BrowserOnline() != 0;
#else
    ifaddrs* list = nullptr;
    // If the interfaces cannot be listed, the network counts as unreachable.
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // getifaddrs may list an interface with no address, and its pointer is then null.
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        // An interface appears once per address, and on Linux also with a link-level entry; only
        // IPv4 and IPv6 entries count.
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = a->ifa_flags;
        // One interface that is up, running and not loopback settles the answer, and the loop
        // condition then ends the walk.
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
#endif
}

void Device::OverrideNetworkReachable(std::optional<bool> reachable) {
    NetworkOverride() = reachable;
}

namespace {

constexpr const char* kFileScheme = "file://";

bool StartsNoCase(const std::string& s, const char* p) {
    const size_t n = std::char_traits<char>::length(p);
    if (s.size() <= n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != p[i]) return false;
    }
    return true;
}

// Letters, digits and "-._~/" stay; every other byte becomes %XX.
std::string PercentEncodePath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += char(c);
        } else {
            // The high four bits come first: a space (0x20) becomes "%20", and a two-byte UTF-8
            // letter becomes two such groups.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Turns each %XX back into its byte and gives nullopt when a '%' lacks two hex digits. The result
// may hold any byte, zero included, so the caller must check it.
std::optional<std::string> PercentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must exist and be hexadecimal before std::stoi sees them, since it throws on
        // text it cannot read. In "a%2" the '%' is at 1 and the size is 3, so 1 + 2 >= 3 refuses
        // it.
        if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
            return std::nullopt;
        out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

// The page a file:// address names, when it is an .html file inside the built-in
// resources folder (symbolic links resolved first, so none leads out of it).
std::optional<std::filesystem::path> ShippedPagePath(const std::string& url) {
    namespace fs = std::filesystem;
    if (!StartsNoCase(url, kFileScheme)) return std::nullopt;
    auto path = PercentDecode(url.substr(std::char_traits<char>::length(kFileScheme)));
    if (!path || path->empty() || path->front() != '/' || path->find('\0') != std::string::npos)
        return std::nullopt;
    std::error_code ec;
    // Root and page are both made canonical, so the comparison below is between real locations;
    // canonical also fails for a path that does not exist.
    const fs::path root = fs::canonical(Resources::Root(), ec);
    if (ec) return std::nullopt;
    const fs::path page = fs::canonical(*path, ec);
    if (ec || !fs::is_regular_file(page, ec) || page.extension() != ".html") return std::nullopt;
    const fs::path rel = page.lexically_relative(root);
    // With root /a/res, the page /a/res/x/EN.html gives "x/EN.html" and is accepted, while
    // /a/other.html gives "../other.html" and is refused for its first part.
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    return page;
}

}  // namespace

std::optional<std::string> Device::ShippedPageUrl(const std::string& assetPath) {
    namespace fs = std::filesystem;
    auto file = Resources::FindFile(assetPath);
    if (!file) return std::nullopt;
    std::error_code ec;
    const fs::path abs = fs::canonical(*file, ec);
    if (ec) return std::nullopt;
    const std::string url = kFileScheme + PercentEncodePath(abs.string());
    // The finished address goes through the same check OpenURL makes, so a resource that is not an
    // .html file, or that resolves outside the root, gives nullopt.
    if (!ShippedPagePath(url)) return std::nullopt;
    return url;
}

bool Device::IsOpenableUrl(const std::string& url) {
    // A file address is decided by the page check alone; the web rules below do not apply to it.
    if (StartsNoCase(url, kFileScheme)) return ShippedPagePath(url).has_value();
    if (!StartsNoCase(url, "http://") && !StartsNoCase(url, "https://")) return false;
    for (unsigned char c : url) {
        // Bytes of 0x80 and above pass, so an address with unencoded UTF-8 letters is accepted.
        if (c <= 0x20 || c == 0x7F) return false;  // no spaces or control characters
    }
    return true;
}

bool Device::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        // The log shows at most the first 200 bytes of a refused address, followed by "...".
        Log::Warn("Device",
                  "refused to open '{}': only http and https addresses and the game's own pages "
                  "open",
                  url.size() > 200 ? url.substr(0, 200) + "..." : url);
        return false;
    }
    // The opener comes after the check, so a test sees the same refusals as the real browser path.
    if (UrlOpener()) {
        UrlOpener()(url);
        return true;
    }
#ifdef __EMSCRIPTEN__
    // Only a file address yields a page here; web addresses fall through to the plain tab below.
    if (auto page = ShippedPagePath(url)) {
        // The page's own files: the build serves the resources folder beside the page
        // (build-web), so the address relative to the page names the same file.
        const std::string rel =
            page->lexically_relative(std::filesystem::path(Resources::Root()).parent_path())
                .string();
        if (!BrowserOpenTab(rel.c_str())) {
            Log::Warn("Device", "the browser did not open {}", rel);
            return false;
        }
        Log::Info("Device", "opening {} in a new tab", rel);
        return true;
    }
    if (!BrowserOpenTab(url.c_str())) {
        Log::Warn("Device", "the browser did not open {}", url);
        return false;
    }
    Log::Info("Device", "opening {} in a new tab", url);
    return true;
#else
    // Reaping happens only here, so a finished child stays in the list until the next address is
    // opened.
    ReapChildren();
    // argv is passed as is: the address is one argument and no shell sees it.
    std::string prog = "xdg-open";
    // posix_spawnp wants char* entries ended by a null pointer and does not write to them, which
    // is why the const_cast is acceptable. prog and url both outlive the call.
    std::vector<char*> argv = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // The error number is the return value, not errno. Zero means that the process was started,
    // not that a page was shown.
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Log::Warn("Device", "could not start xdg-open to open {} (error {})", url, rc);
        return false;
    }
    // The pid must be kept, or ReapChildren could not collect the child once it ends.
    Children().push_back(pid);
    Log::Info("Device", "opening {} in the browser", url);
    return true;
#endif
}

void Device::OverrideUrlOpener(std::function<void(const std::string&)> opener) {
    UrlOpener() = std::move(opener);
}

namespace {
#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(void, PageKeepAwake, (int on), {
    if (Module.tfKeepAwake) Module.tfKeepAwake(on);
});
// clang-format on
#endif
}  // namespace

void Device::KeepScreenOn(bool on) {
    // Repeating the current request does nothing, so callers may ask every frame.
    if (on == S().screenKeptOn) return;
    S().screenKeptOn = on;
#ifdef __EMSCRIPTEN__
    PageKeepAwake(on ? 1 : 0);
#else
    // Only with a video subsystem (a window): a headless run has no screen to keep.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (on)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
#endif
}

bool Device::screenKeptOn() {
    return S().screenKeptOn;
}

}  // namespace platform
