// An arena map template, Maps/Map<n>.json, as an asset (foundation/AssetTypes.h): its
// data, and the loader that reads, checks and builds it.
#pragma once

#include "foundation/AssetTypes.h"
#include "platform/json/Json.h"
#include "platform/scene/Scene.h"

#include <functional>
#include <memory>
#include <string>

namespace Quavel {

// The battle content turns a map's data into a scene subtree; until a builder is
// installed the template is an empty node.
struct MapAsset {
    std::string name;
    platform::Json data;
    platform::Template tmpl;

    using Builder = std::function<void(platform::Node& root, const MapAsset& map)>;
    static void SetBuilder(Builder b);
    // Checks a map's data before it is accepted: "" when it can be built, else
    // "field: what is wrong". A refused map fails to load (one log line names the
    // file and the field).
    using Validator = std::function<std::string(const platform::Json& data)>;
    static void SetValidator(Validator v);
};

template <>
struct AssetLoader<MapAsset> {
    static constexpr const char* kTypeName = "Map";
    static std::shared_ptr<MapAsset> Load(const std::string& path);
    // A map from its file's text; `path` names it (and gives the map its name).
    static std::shared_ptr<MapAsset> Parse(const std::string& path, const std::string& text);
};

}  // namespace Quavel
