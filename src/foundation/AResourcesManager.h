// AResourcesManager: the base of every loader of built-in assets: typed loading by
// path, numbered series, whole folders by name, JSON records, and a deferred release
// of assets nothing references.
#pragma once

#include "foundation/AssetTypes.h"
#include "foundation/QVBehaviour.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quavel {

class AResourcesManager : public QVBehaviour {
public:
    template <class T>
    using Asset = std::shared_ptr<const T>;

    // The asset at path, or empty.
    template <class T>
    Asset<T> Load(const std::string& path) {
        return platform::AssetCache::Get().Load<T>(
            std::string(AssetLoader<T>::kTypeName) + ":" + path,
            [&] { return AssetLoader<T>::Load(path); });
    }

    // path + startIndex, path + (startIndex + 1), ... up to the first missing index.
    template <class T>
    std::vector<Asset<T>> LoadIterator(const std::string& path, int startIndex = 0) {
        std::vector<Asset<T>> out;
        for (int i = startIndex;; ++i) {
            auto a = Load<T>(path + std::to_string(i));
            if (!a) break;
            out.push_back(a);
        }
        DebugLog("[" + path + "] : " + std::to_string(out.size()) + " " +
                 AssetLoader<T>::kTypeName + " load !");
        return out;
    }

    // Every asset of type T in the folder, keyed by name (a later one replaces an earlier).
    template <class T>
    std::map<std::string, Asset<T>> LoadDictionary(const std::string& path) {
        std::map<std::string, Asset<T>> out;
        std::string folder = path;
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        for (const auto& name : platform::Resources::List(folder)) {
            if (auto a = Load<T>(folder + "/" + name)) out[name] = a;
        }
        DebugLog("[" + path + "] : " + std::to_string(out.size()) + " " +
                 AssetLoader<T>::kTypeName + " load !");
        return out;
    }

    // The text asset `file` parsed as a T (nlohmann from_json), or empty. Where it is
    // used, platform/json/Json.h is included (here the JSON types are named only).
    template <class T>
    std::optional<T> LoadJson(const std::string& file) {
        using Json = platform::JsonFor<T>;
        Json j;
        if (!ReadJson(file, j)) return std::nullopt;
        try {
            return j.template get<T>();
        } catch (const typename Json::exception& e) {
            platform::Log::Error("Resources", "{}: {}", file, e.what());
            return std::nullopt;
        }
    }

    // The text asset `file` as JSON into `out`; false when it is missing (logged when
    // resource logs are on) or not JSON.
    bool ReadJson(const std::string& file, platform::Json& out);

    // Asks for a release of unreferenced assets on the next frame (requests coalesce).
    void UnloadUnusedAssets();
    void Update() override;

    // "[GameUtils - Ressource Loader] " + message, when resource logs are switched on.
    static void DebugLog(const std::string& message);
    void DebugCheckNbResources(const std::string& path, int nb) {}

    bool needUnload() const { return _needUnload; }

protected:
    bool _needUnload = false;
    int _unloadRequestFrame = -1;
};

}  // namespace Quavel
