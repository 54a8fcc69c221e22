// The built-in resource folder `assets/`: found from $TF_ASSETS, in the installed
// game's share folder (<prefix>/share/tankfoundry/assets beside <prefix>/bin), beside
// the binary or above it (a build folder in the source tree), else ./assets. No path
// is compiled in, so an installed or moved game finds its own.
// Assets are addressed by path relative to it, without extension ("Maps/Map0"), as in
// the game's data; a missing asset answers an empty result, never an exception.
//
// AssetCache keeps loaded assets by path; UnloadUnused() drops the ones that nothing
// outside the cache holds any more.
#pragma once

#include "platform/json/JsonFwd.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Resources {
public:
    // Larger files are refused with one line naming them: real text assets are a few
    // kilobytes, sounds and pictures well under a megabyte.
    static constexpr size_t kMaxTextBytes = 4u << 20;
    static constexpr size_t kMaxBinaryBytes = 64u << 20;

    static const std::string& Root();
    // `name` in the installed game's share folder (<exe dir>/../share/tankfoundry/name),
    // when it exists there.
    static std::optional<std::string> FindInstalled(std::string_view name);
    static void SetRoot(std::string root);

    // Full file path of an asset: the path as given, or with one of the known
    // extensions (.json, .txt, .png, .wav) appended; nullopt when missing.
    static std::optional<std::string> FindFile(std::string_view path);
    static bool Exists(std::string_view path) { return FindFile(path).has_value(); }
    static std::optional<std::string> LoadText(std::string_view path);
    static std::optional<std::vector<unsigned char>> LoadBytes(std::string_view path);
    // Parses a JSON asset; a missing file is silent (nullopt), a malformed one is
    // logged with its path and the parser's message.
    static std::optional<Json> LoadJson(std::string_view path);
    // Names (file name without extension) of the files directly in `folder`, sorted;
    // with `extension` (".wav") only those files.
    static std::vector<std::string> List(std::string_view folder, std::string_view extension = {});
    // Every file under assets/, relative paths with extension (the asset check test).
    static std::vector<std::string> ListAll();
};

class AssetCache {
public:
    static AssetCache& Get();

    template <class T>
    std::shared_ptr<const T> Load(const std::string& key,
                                  const std::function<std::shared_ptr<T>()>& loader) {
        auto it = entries_.find(key);
        if (it != entries_.end()) return std::static_pointer_cast<const T>(it->second);
        std::shared_ptr<T> v = loader();
        if (v) entries_[key] = v;
        return v;
    }
    // Drops assets nothing else references; returns how many went.
    int UnloadUnused();
    size_t Size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    std::map<std::string, std::shared_ptr<const void>> entries_;
};

}  // namespace platform
