// ConsentRegions: where the player is, as the ad network reports it, and whether the
// consent rules apply there (the European Economic Area, the United Kingdom and
// Switzerland). Depends on nothing but the process's locale variables.
#pragma once

#include <string>

namespace platform::sdk {

// "FR" for "fr_FR.UTF-8" or "fr-FR"; "" when the locale names no country.
std::string CountryFromLocale(const std::string& locale);
// The device's country: from LC_ALL, LC_MESSAGES or LANG (the first one set); for a
// locale with a language but no country, where that language is mainly spoken when
// that is a country of the consent rules ("de.UTF-8": "DE"); else "US".
std::string DeviceCountry();
// Whether consent rules apply to players of that two-letter country code.
bool ConsentRulesApply(const std::string& countryCode);

}  // namespace platform::sdk
