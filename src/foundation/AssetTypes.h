// The asset types that loaders fetch by path from the built-in resource folder, and
// AssetLoader<T>, the trait that says how a T is read from a file. A new asset type
// (a sound clip, a sprite) specialises AssetLoader next to its definition.
#pragma once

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

struct MapAsset;  // an arena map template: foundation/MapAsset.h

}  // namespace Quavel
