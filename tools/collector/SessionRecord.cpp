/*
 * Turns the JSON body of a posted session into a SessionRecord, or into nullopt with a reason.
 * ParseSessionRecord goes through the fields in order and stops at the first that fails, with
 * small helpers that check a value and word the refusal. Required fields refuse the whole record
 * when wrong, while optional ones fall back to a default or are shortened. The totals come from
 * the session's counters, and the listed games and ads are checked against them or added up.
 */
#include "SessionRecord.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace collector {

using nlohmann::json;

namespace {

// At most `max` bytes of `s`, never ending inside a UTF-8 sequence.
std::string Utf8Prefix(const std::string& s, size_t max) {
    if (s.size() <= max) return s;
    // s[n] is the first byte cut off. While it is a continuation byte, the cut lies inside a
    // character and moves back. For "aé" (bytes 61 C3 A9) and max 2, n goes from 2 to 1 and "a" is
    // left.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

// Returns false so that a helper can report and fail in one statement. Callers that return an
// optional drop that false with a comma and give nullopt.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// Checks the 8-4-4-4-12 shape only, in either case. The version and variant digits are not looked
// at.
bool IsUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool Count(const json& o, const char* key, long long max, long long* out, std::string* error) {
    // The type test is strict: 3.0 or "3" is refused, not converted.
    if (!o.contains(key) || !o[key].is_number_integer())
        return Fail(error, std::string("session.") + key + " must be a whole number");
    const long long v = o[key].get<long long>();
    if (v < 0 || v > max) return Fail(error, std::string("session.") + key + " is out of range");
    if (out) *out = v;
    return true;
}

bool Text(const json& o, const char* key, size_t max, std::string* out, std::string* error) {
    if (!o.contains(key) || !o[key].is_string())
        return Fail(error, std::string(key) + " must be text");
    const std::string& s = o[key].get_ref<const std::string&>();
    // The limit is in bytes, not characters. Empty text passes.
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
    // Optional: when it is missing or of another type the field keeps its default, and a long name
    // is cut, not refused.
    if (j.contains("game_ab_testing") && j["game_ab_testing"].is_string())
        r.abSample = Utf8Prefix(j["game_ab_testing"].get<std::string>(), 64);
    if (j.contains("device_platform") && j["device_platform"].is_number_integer()) {
        const long long p = j["device_platform"].get<long long>();
        // A platform outside 0 to 999 becomes 0, so the cast to int can't overflow.
        r.platform = p >= 0 && p < 1000 ? int(p) : 0;
    }
    if (!j.contains("session") || !j["session"].is_object())
        return Fail(error, "session must be an object"), std::nullopt;
    const json& s = j["session"];
    if (!s.contains("key") || !s["key"].is_string() || !IsUuid(s["key"].get<std::string>()))
        return Fail(error, "session.key must be a UUID"), std::nullopt;
    // One session whatever the case its key is written in: kept in lower case.
    r.sessionKey = s["key"].get<std::string>();
    // This has to happen before the record leaves here, or the same key in two spellings would
    // count as two sessions.
    for (char& c : r.sessionKey) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The playtime limit is 366 days, 31,622,400,000 ms, which is too large for 32 bits. The LL
    // makes the product 64-bit.
    const long long kMaxCount = 1000000, kMaxMs = 366LL * 24 * 3600 * 1000;
    r.isFirst = s.contains("is_first") && s["is_first"].is_boolean() && s["is_first"].get<bool>();
    long long open = 0, won = 0, lost = 0;
    if (!Count(s, "nb_start", kMaxCount, &open, error) ||
        !Count(s, "nb_win", kMaxCount, &won, error) ||
        !Count(s, "nb_lose", kMaxCount, &lost, error) ||
        !Count(s, "playtime", kMaxMs, &r.playtimeMs, error))
        return std::nullopt;
    if (!s.contains("events") || !s["events"].is_object())
        return Fail(error, "session.events must be an object"), std::nullopt;
    // Every event is checked here, known or not, because notListed below reads values as integers
    // without testing the type again.
    for (auto it = s["events"].begin(); it != s["events"].end(); ++it)
        if (!it.value().is_number_integer())
            return Fail(error, "session.events values must be whole numbers"), std::nullopt;
    // A long session lists its first games and impressions and counts the rest in
    // these events (the game's caps keep the record under the size limit).
    auto notListed = [&](const std::string& name) -> long long {
        auto it = s["events"].find(name);
        if (it == s["events"].end()) return 0;
        const long long v = it->get<long long>();
        // Anything negative or above 1,000,000,000,000 counts as nothing, and is not cut down to
        // the limit. The bound is this wide because the same lookup reads revenue in millionths of
        // a dollar.
        return v > 0 && v <= kMaxCount * 1000000 ? v : 0;
    };
    long long listed = 0;
    if (!s.contains("games") || !s["games"].is_array())
        return Fail(error, "session.games must be an array"), std::nullopt;
    for (const json& g : s["games"]) {
        if (!g.is_object() || !g.contains("level") || !g["level"].is_number_integer() ||
            !g.contains("playtime") || !g["playtime"].is_number_integer() || !g.contains("status"))
            return Fail(error, "session.games entries need level, status and playtime"),
                   std::nullopt;
        const json& st = g["status"];
        const long long level = g["level"].get<long long>();
        // An odd level doesn't refuse the record: the game is kept under level 0.
        const int lv = level >= 0 && level <= 100000 ? int(level) : 0;
        if (st.is_null()) {
            // The second number is the outcome: 1 won, -1 lost, 0 for a game with no result, which
            // adds to neither tally.
            r.levels.emplace_back(lv, 0);
        } else if (st == "WIN") {
            ++r.wins;
            r.levels.emplace_back(lv, 1);
        } else if (st == "LOSE") {
            ++r.losses;
            r.levels.emplace_back(lv, -1);
        } else {
            return Fail(error, "session.games status must be WIN, LOSE or null"), std::nullopt;
        }
        ++listed;
    }
    // The list may be shorter than the counters but never longer. With nb_start 1, nb_win 2 and
    // nb_lose 0, two wins and one null pass, while three wins are refused although the total is
    // still 3.
    if (listed > open + won + lost || r.wins > won || r.losses > lost)
        return Fail(error,
                    "session.games lists more games than nb_start, nb_win and nb_lose count"),
               std::nullopt;
    // Every started game counts once in nb_start (abandoned), nb_win or nb_lose,
    // listed or not.
    r.games = int(open + won + lost);
    // Replaces the tallies of the listed games with the full counts. r.levels still holds the
    // listed games only, so its wins can add up to fewer than r.wins.
    r.wins = int(won);
    r.losses = int(lost);
    // Index into adsByFormat, moved on once for each list. The order of the names below is
    // therefore the order of the stored counts: interstitial, rewarded, banner.
    int format = 0;
    for (const char* list : {"ads_interstitial", "ads_rewarded", "ads_banner"}) {
        // adImpressions runs on over all formats, so the start value is kept to get this format's
        // share. Starting from 4, with 2 listed and 3 not listed, it ends at 9 and the share is 5.
        const int before = r.adImpressions;
        if (!s.contains(list) || !s[list].is_array())
            return Fail(error, std::string("session.") + list + " must be an array"), std::nullopt;
        for (const json& a : s[list]) {
            if (!a.is_object() || !a.contains("revenue") || !a["revenue"].is_number())
                return Fail(error, std::string("session.") + list + " entries need a revenue"),
                       std::nullopt;
            const double rev = a["revenue"].get<double>();
            if (!std::isfinite(rev) || rev < 0 || rev > 1000)
                return Fail(error, "ad revenue out of range"), std::nullopt;
            r.adRevenue += rev;
            ++r.adImpressions;
            // House revenue is a part of adRevenue, not a separate sum: an impression whose
            // network name starts with "Local" is added to both.
            if (a.contains("network_name") && a["network_name"].is_string() &&
                a["network_name"].get_ref<const std::string&>().rfind("Local", 0) == 0)
                r.houseRevenue += rev;
            // The first impression whose code holds a letter decides the country, and later ones
            // are ignored. Only letters are kept, at most three, in upper case: "us-1" gives "US".
            if (r.country.empty() && a.contains("country_code") && a["country_code"].is_string())
                for (char c : a["country_code"].get_ref<const std::string&>())
                    if (std::isalpha(static_cast<unsigned char>(c)) && r.country.size() < 3)
                        r.country += char(std::toupper(static_cast<unsigned char>(c)));
        }
        // notListed can return far more than an int holds, so the count is cut to 1,000,000 before
        // the cast.
        r.adImpressions +=
            int(std::min<long long>(notListed(std::string(list) + "_not_listed"), kMaxCount));
        // Sent in millionths of a dollar to stay a whole number: 2500000 adds 2.5.
        r.adRevenue += double(notListed(std::string(list) + "_not_listed_revenue_micros")) / 1e6;
        r.adsByFormat[format++] = r.adImpressions - before;
    }
    return r;
}

}  // namespace collector
