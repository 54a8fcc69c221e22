#include "platform/sdk/ConsentRegions.h"

#include <cctype>
#include <cstdlib>
#include <set>

namespace platform::sdk {

std::string CountryFromLocale(const std::string& locale) {
    // "ll[_CC][.charset][@modifier]"
    size_t i = 0;
    while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i]))) ++i;
    if (i == 0 || i >= locale.size() || (locale[i] != '_' && locale[i] != '-')) return "";
    ++i;
    std::string cc;
    while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])))
        cc += char(std::toupper(static_cast<unsigned char>(locale[i++])));
    return cc.size() == 2 ? cc : "";
}

std::string DeviceCountry() {
    std::string cc;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            cc = CountryFromLocale(v);
            break;
        }
    }
    // A locale that names no country ("C", "POSIX") reads as the United States, the
    // country a store build without a region reports.
    if (cc.empty()) cc = "US";
    return cc;
}

bool ConsentRulesApply(const std::string& cc) {
    // The European Economic Area, the United Kingdom and Switzerland.
    static const std::set<std::string> kRegion = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE",
                                                  "FI", "FR", "DE", "GR", "HU", "IE", "IT", "LV",
                                                  "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK",
                                                  "SI", "ES", "SE", "IS", "LI", "NO", "GB", "CH"};
    return kRegion.count(cc) > 0;
}

}  // namespace platform::sdk
