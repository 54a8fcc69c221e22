#include "platform/sdk/ConsentRegions.h"

#include <cctype>
#include <cstdlib>
#include <map>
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

namespace {

// The country of a locale that names a language but no country ("de.UTF-8": a browser
// whose first language is a bare "de" gives that), for the languages spoken mainly in
// a country where the consent rules apply: the player is most likely there, and asking
// one who is not costs a question, where not asking one who is records without consent.
// Languages spoken mostly elsewhere (English, Spanish, Portuguese...) give "".
std::string CountryOfLanguage(const std::string& locale) {
    static const std::map<std::string, std::string> kCountry = {
        {"bg", "BG"}, {"cs", "CZ"}, {"da", "DK"}, {"de", "DE"}, {"el", "GR"}, {"et", "EE"},
        {"fi", "FI"}, {"fr", "FR"}, {"ga", "IE"}, {"hr", "HR"}, {"hu", "HU"}, {"is", "IS"},
        {"it", "IT"}, {"lb", "LU"}, {"lt", "LT"}, {"lv", "LV"}, {"mt", "MT"}, {"nb", "NO"},
        {"nl", "NL"}, {"nn", "NO"}, {"no", "NO"}, {"pl", "PL"}, {"ro", "RO"}, {"sk", "SK"},
        {"sl", "SI"}, {"sv", "SE"}};
    std::string lang;
    for (unsigned char c : locale) {
        if (!std::isalpha(c)) break;
        lang += char(std::tolower(c));
    }
    auto it = kCountry.find(lang);
    return it == kCountry.end() ? "" : it->second;
}

}  // namespace

std::string DeviceCountry() {
    std::string cc;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            cc = CountryFromLocale(v);
            if (cc.empty()) cc = CountryOfLanguage(v);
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
