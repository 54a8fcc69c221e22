/*
 * Loads text and map assets by path and turns a map's text into a checked template. A map goes
 * from Load to Parse, which runs the installed validator before it creates the asset; the builder
 * runs only when the template is built. Both hooks live in the engine context and are looked up at
 * each use.
 */
#include "foundation/AssetTypes.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Quavel {

using namespace platform;

namespace {
// What content/ installs, in the current engine context.
struct MapHooks {
    MapAsset::Builder builder;
    MapAsset::Validator validator;
};
MapAsset::Builder& MapBuilder() {
    return Engine::Current().Get<MapHooks>().builder;
}
MapAsset::Validator& MapValidator() {
    return Engine::Current().Get<MapHooks>().validator;
}
// "Maps/Map3" gives "Map3"; a path without a slash is returned whole.
std::string BaseName(const std::string& path) {
    size_t s = path.find_last_of('/');
    return s == std::string::npos ? path : path.substr(s + 1);
}
}  // namespace

std::shared_ptr<TextAsset> AssetLoader<TextAsset>::Load(const std::string& path) {
    auto text = Resources::LoadText(path);
    if (!text) return nullptr;
    return std::make_shared<TextAsset>(TextAsset{BaseName(path), std::move(*text)});
}

void MapAsset::SetBuilder(Builder b) {
    MapBuilder() = std::move(b);
}

void MapAsset::SetValidator(Validator v) {
    MapValidator() = std::move(v);
}

std::shared_ptr<MapAsset> AssetLoader<MapAsset>::Load(const std::string& path) {
    auto text = Resources::LoadText(path);
    if (!text) return nullptr;
    return Parse(path, *text);
}

std::shared_ptr<MapAsset> AssetLoader<MapAsset>::Parse(const std::string& path,
                                                       const std::string& text) {
    std::string err;
    auto j = ParseJson(text, &err);
    if (!j) {
        Log::Error("Resources", "{}: not valid JSON: {}", path, err);
        return nullptr;
    }
    if (!j->is_object()) {
        Log::Error("Resources", "{}: a map must be a JSON object", path);
        return nullptr;
    }
    // With no validator installed, any JSON object is accepted.
    if (MapValidator()) {
        if (std::string fault = MapValidator()(*j); !fault.empty()) {
            Log::Error("Resources", "{}.json: map refused: {}", path, fault);
            return nullptr;
        }
    }
    auto map = std::make_shared<MapAsset>();
    map->name = BaseName(path);
    map->data = std::move(*j);
    std::weak_ptr<MapAsset> weak = map;
    map->tmpl.name = map->name;
    // The template belongs to the map, so capturing a shared pointer here would make the map own
    // itself and never be freed. If the map is gone or no builder is installed, root is left
    // untouched.
    map->tmpl.build = [weak](Node& root) {
        auto self = weak.lock();
        if (self && MapBuilder()) MapBuilder()(root, *self);
    };
    return map;
}

}  // namespace Quavel
