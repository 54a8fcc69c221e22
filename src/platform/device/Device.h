// Device and application facts for the service layer: a device identifier made once
// at random and kept in the preferences store (never a hardware id), the
// application's version and package identifier (from the build), its product name,
// the device language (from the locale: LC_ALL, then LC_MESSAGES, then LANG), network
// reachability (an interface up besides loopback) and opening a web address in the
// browser (http and https, and the game's own pages among its resources, through
// xdg-open with the address as a plain argument, never through a shell).
//
// Tests can pin the language, the reachability and the browser opener.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// The device languages the game tells apart (the operating system's names).
enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    Unknown,
};

class Device {
public:
    // Stored under this preferences key the first time it is asked for.
    static constexpr const char* kDeviceIdKey = "TF_DEVICE_ID";

    // A random version-4 UUID, made on first use and kept in the preferences store.
    static std::string DeviceId();
    static std::string AppVersion();   // the build's version ("0.1.0")
    static std::string PackageId();    // the build's package identifier
    static std::string ProductName();  // "Tank Foundry"

    // The device language from the locale environment (or the test override).
    static SystemLanguage Language();
    // Locale text ("fr_CA.UTF-8", "zh_TW", "C") to a language; Unknown when unmatched.
    static SystemLanguage LanguageFromLocale(const std::string& locale);
    static void OverrideLanguage(std::optional<SystemLanguage> lang);

    // True when some network interface other than loopback is up and has an address
    // (read at most once a second of real time).
    static bool IsNetworkReachable();
    static void OverrideNetworkReachable(std::optional<bool> reachable);

    // Opens an http:// or https:// address in the browser, or one of the game's own
    // pages (a file:// address of an .html file inside the built-in resources folder,
    // as ShippedPageUrl gives it); anything else (another scheme or file, spaces or
    // control characters) is refused with a log line. Returns whether the browser was
    // asked.
    static bool OpenURL(const std::string& url);
    static bool IsOpenableUrl(const std::string& url);
    // The address of an HTML page among the built-in resources ("Privacy/Policy/EN.html"),
    // none when there is no such page.
    static std::optional<std::string> ShippedPageUrl(const std::string& assetPath);
    // Tests: receive the address instead of starting a browser (nullptr: the real one).
    static void OverrideUrlOpener(std::function<void(const std::string&)> opener);

private:
    static bool ReadInterfacesUp();
};

}  // namespace platform
