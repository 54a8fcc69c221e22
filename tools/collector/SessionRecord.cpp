/*
 * Checks the JSON text of a posted record and reduces it to the figures that get summed. The
 * helpers each test one thing and write a reason on failure, and parsing stops at the first one
 * that fails. Reasons are built from fixed words and field names, never from the input, so the
 * table that counts them by reason stays small.
 */
#include "SessionRecord.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace collector {

using nlohmann::json;

namespace {

// Returns false so that a helper can end with it directly. In the parser the comma operator drops
// that false and returns nullopt.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// Wants 36 characters with dashes at 8, 13, 18 and 23 and hex digits of either case elsewhere;
// version bits are not looked at.
bool IsUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters because isxdigit is undefined for negative char values.
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Accepts 0 to `max` inclusive; a null `out` means check only. The contains test must come first,
// as indexing a const object with a missing key is undefined. 3.0 is refused as not whole, and
// 18446744073709551615 turns into -1 and falls out of range.
bool Count(const json& o, const char* key, long long max, long long* out, std::string* error) {
    if (!o.contains(key) || !o[key].is_number_integer())
        return Fail(error, std::string("session.") + key + " must be a whole number");
    const long long v = o[key].get<long long>();
    if (v < 0 || v > max)
        return Fail(error, std::string("session.") + key + " is out of range");
    if (out) *out = v;
    return true;
}

// The limit is in bytes, not characters, and empty text passes.
bool Text(const json& o, const char* key, size_t max, std::string* out, std::string* error) {
    if (!o.contains(key) || !o[key].is_string())
        return Fail(error, std::string(key) + " must be text");
    const std::string& s = o[key].get_ref<const std::string&>();
    if (s.size() > max) return Fail(error, std::string(key) + " is too long");
    if (out) *out = s;
    return true;
}

}  // namespace

std::optional<SessionRecord> ParseSessionRecord(const std::string& body, std::string* error) {
    // Depth is bounded by the parser's recursion over a body already capped in size;
    // exceptions are off so a bad body is only a discarded value.
    json j = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return Fail(error, "not JSON"), std::nullopt;
    if (!j.is_object()) return Fail(error, "not a JSON object"), std::nullopt;
    SessionRecord r;
    if (!Text(j, "device_key", 128, &r.deviceKey, error) ||
        !Text(j, "game_key", 128, &r.gameKey, error) ||
        !Text(j, "game_version", 64, &r.gameVersion, error))
        return std::nullopt;
    if (!j.contains("session") || !j["session"].is_object())
        return Fail(error, "session must be an object"), std::nullopt;
    const json& s = j["session"];
    if (!s.contains("key") || !s["key"].is_string() || !IsUuid(s["key"].get<std::string>()))
        return Fail(error, "session.key must be a UUID"), std::nullopt;
    r.sessionKey = s["key"].get<std::string>();
    // 366 days come to 31,622,400,000 ms, more than 32 bits hold, hence the LL.
    const long long kMaxCount = 1000000, kMaxMs = 366LL * 24 * 3600 * 1000;
    // The three nb_ counters are checked and then dropped; wins and losses are counted from the
    // games list, and the two are not compared.
    if (!Count(s, "nb_start", kMaxCount, nullptr, error) ||
        !Count(s, "nb_win", kMaxCount, nullptr, error) ||
        !Count(s, "nb_lose", kMaxCount, nullptr, error) ||
        !Count(s, "playtime", kMaxMs, &r.playtimeMs, error))
        return std::nullopt;
    if (!s.contains("events") || !s["events"].is_object())
        return Fail(error, "session.events must be an object"), std::nullopt;
    // Event names are free and their values have no range check. They survive only in the stored
    // text.
    for (auto it = s["events"].begin(); it != s["events"].end(); ++it)
        if (!it.value().is_number_integer())
            return Fail(error, "session.events values must be whole numbers"), std::nullopt;
    if (!s.contains("games") || !s["games"].is_array())
        return Fail(error, "session.games must be an array"), std::nullopt;
    // A game's level and playtime must be whole numbers but are not summed.
    for (const json& g : s["games"]) {
        if (!g.is_object() || !g.contains("level") || !g["level"].is_number_integer() ||
            !g.contains("playtime") || !g["playtime"].is_number_integer() ||
            !g.contains("status"))
            return Fail(error, "session.games entries need level, status and playtime"),
                   std::nullopt;
        const json& st = g["status"];
        // The status field must be present, yet null is allowed and counts as a game neither won
        // nor lost. WIN, LOSE and null give 3 games, 1 win and 1 loss.
        if (st.is_null()) {
        } else if (st == "WIN") {
            ++r.wins;
        } else if (st == "LOSE") {
            ++r.losses;
        } else {
            return Fail(error, "session.games status must be WIN, LOSE or null"), std::nullopt;
        }
        ++r.games;
    }
    // All three lists must be there, even if empty, and they feed one shared count and sum.
    for (const char* list : {"ads_interstitial", "ads_rewarded", "ads_banner"}) {
        if (!s.contains(list) || !s[list].is_array())
            return Fail(error, std::string("session.") + list + " must be an array"), std::nullopt;
        for (const json& a : s[list]) {
            if (!a.is_object() || !a.contains("revenue") || !a["revenue"].is_number())
                return Fail(error, std::string("session.") + list + " entries need a revenue"),
                       std::nullopt;
            const double rev = a["revenue"].get<double>();
            // Both 0 and 1000 are accepted. NaN would slip through the two comparisons, so
            // finiteness is tested on its own.
            if (!std::isfinite(rev) || rev < 0 || rev > 1000)
                return Fail(error, "ad revenue out of range"), std::nullopt;
            r.adRevenue += rev;
            ++r.adImpressions;
        }
    }
    return r;
}

}  // namespace collector
