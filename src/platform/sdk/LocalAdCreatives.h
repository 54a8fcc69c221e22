// LocalAdCreatives: the local ad network's house ads as data, read from
// assets/LocalAds/HouseAds.json. Each creative has a headline, text, call to action,
// colours and an icon made of shapes on the ad's 1000-unit square; LocalAdPresenter
// draws them. A bad entry is skipped with one log line naming its field.
#pragma once

#include "platform/core/Math.h"

#include <string>
#include <vector>

namespace platform::sdk {

inline constexpr const char* kLocalAdCreativesPath = "LocalAds/HouseAds.json";

// One house ad, as data.
struct LocalAdCreative {
    struct Shape {
        std::string kind;    // "circle", "ring", "box" or "text"
        vec2 position{0.f};  // canvas units from the icon's centre
        float size = 100.f;
        vec2 extent{100.f};  // width and height ("wh"; a square of `size` by default)
        vec4 color{1.f};
        std::string text;  // "text" shapes
    };
    std::string id;
    std::string network;
    std::vector<std::string> formats;  // AdFormatName values
    std::string headline, body, cta;
    vec4 background{0.1f, 0.12f, 0.2f, 1.f};
    vec4 accent{1.f, 0.62f, 0.16f, 1.f};
    std::vector<Shape> icon;
};

// The creatives of a JSON document (bad entries are skipped with a log line naming
// them; a document of the wrong shape answers none).
std::vector<LocalAdCreative> ParseLocalAdCreatives(const std::string& json,
                                                   const std::string& source);
// The shipped creatives, or the network's own single ad when the file is missing or
// holds none: never empty.
std::vector<LocalAdCreative> LoadLocalAdCreatives();

}  // namespace platform::sdk
