// The asset types that loaders fetch by path from the built-in resource folder, and
// AssetLoader<T>, the trait that says how a T is read from a file. A new asset type
// (a sound clip, a sprite) specialises AssetLoader next to its definition.
#pragma once

#include "platform/json/Json.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"

#include <functional>
#include <memory>
#include <string>

namespace Quavel {

template <class T>
struct AssetLoader;  // static std::shared_ptr<T> Load(const std::string& path); kTypeName

// A text asset: the file's text.
struct TextAsset {
    std::string name;
    std::string text;
};

template <>
struct AssetLoader<TextAsset> {
    static constexpr const char* kTypeName = "TextAsset";
    static std::shared_ptr<TextAsset> Load(const std::string& path);
};

// An arena map template, Maps/Map<n>.json. The battle content turns its data into a
// scene subtree; until a builder is installed the template is an empty node.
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
