#include "platform/resources/Resources.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The order: $TF_ASSETS; an installed game's share folder (<prefix>/bin/tankfoundry
// reads <prefix>/share/tankfoundry/assets); an `assets` folder beside the binary or
// above it (a build folder inside the source tree); else `assets` in the working
// folder. The share folder comes before the walk up so that an installed game never
// picks up some other `assets` folder above its prefix.
std::string DetectRoot() {
    if (const char* env = std::getenv("TF_ASSETS"); env && *env) return env;
    if (auto shared = Resources::FindInstalled("assets")) return *shared;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (fs::is_directory(dir / "assets", ec)) return (dir / "assets").string();
        }
    }
    return "assets";
}

// The current engine context's asset folder, found on first use.
struct AssetRoot {
    std::string root = DetectRoot();
};
std::string& RootSlot() {
    return Engine::Current().Get<AssetRoot>().root;
}

}  // namespace

std::optional<std::string> Resources::FindInstalled(std::string_view name) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    const fs::path p =
        exe.parent_path().parent_path() / "share" / "tankfoundry" / std::string(name);
    if (fs::exists(p, ec)) return p.string();
    return std::nullopt;
}

const std::string& Resources::Root() {
    return RootSlot();
}
void Resources::SetRoot(std::string root) {
    RootSlot() = std::move(root);
}

std::optional<std::string> Resources::FindFile(std::string_view path) {
    // Asset paths never leave the resource folder (an absolute path would replace it).
    if (path.find("..") != std::string_view::npos || path.empty() || path.front() == '/' ||
        path.find('\0') != std::string_view::npos)
        return std::nullopt;
    fs::path base = fs::path(Root()) / std::string(path);
    std::error_code ec;
    // The exact name is tried first, then the extensions in order, so with both x.json and x.png
    // present, "x" finds the JSON file.
    if (fs::is_regular_file(base, ec)) return base.string();
    for (const char* ext : {".json", ".txt", ".png", ".wav"}) {
        fs::path p = base;
        // Appends instead of replacing an extension, so "v1.2" becomes "v1.2.json" and not
        // "v1.json".
        p += ext;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return std::nullopt;
}

namespace {

// Reads a whole file of at most `limit` bytes; a larger one is refused with a line.
template <class Buffer>
std::optional<Buffer> ReadLimited(const std::string& file, size_t limit) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > limit) {
        Log::Error("Resources",
                   "{} is {} bytes, more than the {} an asset of its kind can be; "
                   "not loaded",
                   file, size, limit);
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // Parentheses matter here: braces would build a two-element buffer from the size and the zero.
    Buffer out(size_t(size), 0);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size));
    // Trims the buffer to what was really read, in case the file shrank after its size was taken.
    out.resize(size_t(in.gcount()));
    return out;
}

}  // namespace

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto file = FindFile(path);
    if (!file) return std::nullopt;
    return ReadLimited<std::string>(*file, kMaxTextBytes);
}

std::optional<std::vector<unsigned char>> Resources::LoadBytes(std::string_view path) {
    auto file = FindFile(path);
    if (!file) return std::nullopt;
    return ReadLimited<std::vector<unsigned char>>(*file, kMaxBinaryBytes);
}

std::optional<Json> Resources::LoadJson(std::string_view path) {
    auto text = LoadText(path);
    if (!text) return std::nullopt;
    std::string err;
    auto j = ParseJson(*text, &err);
    if (!j) Log::Error("Resources", "{}: not valid JSON: {}", *FindFile(path), err);
    return j;
}

std::vector<std::string> Resources::List(std::string_view folder, std::string_view extension) {
    std::vector<std::string> out;
    if (folder.find("..") != std::string_view::npos) return out;
    std::error_code ec;
    fs::path dir = fs::path(Root()) / std::string(folder);
    // A missing folder sets ec and gives an empty list. An error while stepping ends the walk with
    // the names found so far.
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (!extension.empty() && it->path().extension() != extension) continue;
        // The extension is dropped, so a.png and a.json in one folder give "a" twice.
        out.push_back(it->path().stem().string());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Resources::ListAll() {
    std::vector<std::string> out;
    std::error_code ec;
    fs::path root(Root());
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) out.push_back(fs::relative(it->path(), root, ec).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The current engine context's cache: its assets go with the context.
AssetCache& AssetCache::Get() {
    return Engine::Current().Get<AssetCache>();
}

int AssetCache::UnloadUnused() {
    int n = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A count of 1 means that the map holds the last reference. This is a single pass in key
        // order: if cached asset "b" holds "a", "a" still counts 2 when visited and goes on the
        // next call, after "b" has been erased.
        if (it->second.use_count() == 1) {
            it = entries_.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

}  // namespace platform
