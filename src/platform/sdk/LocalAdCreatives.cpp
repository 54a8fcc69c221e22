/*
 * Turns the JSON list of ad creatives into LocalAdCreative values. LoadLocalAdCreatives reads the
 * resource and hands its text to ParseLocalAdCreatives, which checks a creative before keeping it
 * and drops it whole on a bad field. The parser may return an empty list; the loader then adds a
 * built-in creative, so its callers get at least one.
 */
#include "platform/sdk/LocalAdCreatives.h"

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"

#include <algorithm>

namespace platform::sdk {

namespace {

constexpr const char* kTag = "LocalAds";

// Reads three or four numbers, clamped to 0..1, with alpha 1 when it is left out: [2, 0.5, 0]
// gives (1, 0.5, 0, 1). A shorter list, a non-number or a null gives the whole fallback, never a
// mix of both.
vec4 ColorOf(const Json& j, vec4 fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    vec4 c{1.f};
    for (size_t i = 0; i < 4 && i < j.size(); ++i) {
        if (!j[i].is_number()) return fallback;
        c[int(i)] = std::clamp(j[i].get<float>(), 0.f, 1.f);
    }
    return c;
}

// The network's own fallback when the creatives file is missing or empty.
LocalAdCreative FallbackCreative() {
    LocalAdCreative c;
    c.id = "house-default";
    c.network = "LocalHouse";
    // Lists all three format names, so this one creative can serve whichever kind of ad is asked
    // for.
    c.formats = {"BANNER", "INTER", "REWARDED"};
    c.headline = "Build the strongest tank";
    c.body = "Merge parts, forge your tank and win the arena.";
    c.cta = "PLAY";
    LocalAdCreative::Shape disc;
    disc.size = 300.f;
    disc.extent = {300.f, 300.f};
    disc.color = {1.f, 0.62f, 0.16f, 1.f};
    c.icon = {disc};
    return c;
}

}  // namespace

std::vector<LocalAdCreative> ParseLocalAdCreatives(const std::string& text,
                                                   const std::string& source) {
    std::vector<LocalAdCreative> out;
    std::string err;
    auto j = ParseJson(text, &err);
    if (!j || !j->is_object() || !(*j)["creatives"].is_array()) {
        Log::Warn(kTag, "{}: no list of creatives ({}); using the network's own ad", source,
                  j ? "wrong shape" : err);
        return out;
    }
    // A creative with a field of the wrong kind or a number past its limit is skipped
    // with one line naming it (a "cta" of 5 used to throw). Positions and sizes are on
    // the ad's 1000-unit square; colours 0 to 1; texts up to 200 bytes.
    constexpr size_t kMaxText = 200;
    JsonReader root(*j, source, "", JsonReader::Report::Quiet);
    JsonReader list = root.Child("creatives");
    for (size_t i = 0; i < list.Size(); ++i) {
        JsonReader r = list.Element(i);
        // A fresh reader for this creative, so a fault in an earlier one does not carry over,
        // while FieldPath keeps its place in the list for the message.
        JsonReader check(r.json(), source, r.FieldPath(""), JsonReader::Report::Quiet);
        LocalAdCreative c;
        float rgba[4];
        bool ok = check.IsObjectHere() && check.Required("id", c.id) &&
                  check.Required("headline", c.headline) && check.IsArray("formats", true) &&
                  check.Optional("network", c.network) && check.Optional("body", c.body) &&
                  check.Optional("cta", c.cta);
        for (const char* key : {"background", "accent"})
            if (ok && check.Has(key)) ok = check.Numbers(key, rgba, 3, 4, 0.f, 1.f, true) > 0;
        if (ok) {
            JsonReader formats = check.Child("formats");
            for (size_t k = 0; ok && k < formats.Size(); ++k) {
                if (!formats.Element(k).json().is_string()) {
                    ok = formats.Element(k).Fail("", "not text");
                    break;
                }
                c.formats.push_back(formats.Element(k).json().get<std::string>());
            }
        }
        // The limit counts bytes, not letters: 120 letters of two bytes each make 240 and are
        // refused.
        for (const std::string* text : {&c.id, &c.headline, &c.body, &c.cta, &c.network})
            if (ok && text->size() > kMaxText) ok = check.Fail("", "a text longer than 200 bytes");
        if (ok && check.Has("icon")) {
            ok = check.IsArray("icon", true);
            JsonReader icon = check.Child("icon");
            for (size_t k = 0; ok && k < icon.Size(); ++k) {
                JsonReader sr = icon.Element(k);
                LocalAdCreative::Shape sh;
                sh.kind = "circle";
                // Starts from the shape's default position, which stays when "at" is absent.
                float at[2] = {sh.position.x, sh.position.y};
                float wh[2] = {0, 0};
                ok = sr.IsObjectHere() && sr.Optional("shape", sh.kind) &&
                     sr.Optional("size", sh.size, 0.f, 1000.f) && sr.Optional("text", sh.text) &&
                     (!sr.Has("at") || sr.Numbers("at", at, 2, 2, -1000.f, 1000.f, true)) &&
                     (!sr.Has("wh") || sr.Numbers("wh", wh, 2, 2, 0.f, 1000.f, true)) &&
                     (!sr.Has("color") || sr.Numbers("color", rgba, 3, 4, 0.f, 1.f, true));
                if (!ok) break;
                sh.position = {at[0], at[1]};
                // Without "wh" the shape is square: a size of 300 gives 300 by 300, while a "wh"
                // of [200, 50] gives 200 by 50 whatever the size.
                sh.extent = sr.Has("wh") ? vec2(wh[0], wh[1]) : vec2(sh.size, sh.size);
                sh.color = ColorOf(sr.json().value("color", Json()), sh.color);
                if (sh.text.size() > kMaxText) ok = sr.Fail("text", "longer than 200 bytes");
                // A shape whose text is too long is still added, but ok is false by then and the
                // whole creative is dropped below.
                c.icon.push_back(std::move(sh));
            }
        }
        if (!ok) {
            Log::Warn(kTag, "{}: creative skipped: {}", source, check.fault());
            continue;
        }
        // Goes by whether the field is present, not by whether its text is empty.
        if (!r.Has("network")) c.network = "LocalHouse";
        if (!r.Has("cta")) c.cta = "PLAY";
        // An absent colour is passed as null, which makes ColorOf keep the creative's default.
        c.background = ColorOf(r.json().value("background", Json()), c.background);
        c.accent = ColorOf(r.json().value("accent", Json()), c.accent);
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<LocalAdCreative> LoadLocalAdCreatives() {
    std::vector<LocalAdCreative> out;
    if (auto text = Resources::LoadText(kLocalAdCreativesPath))
        out = ParseLocalAdCreatives(*text, kLocalAdCreativesPath);
    else
        Log::Warn(kTag, "{} not found; using the network's own ad", kLocalAdCreativesPath);
    // Covers a missing file, a wrong shape and a list whose creatives were all skipped.
    if (out.empty()) out.push_back(FallbackCreative());
    return out;
}

}  // namespace platform::sdk
