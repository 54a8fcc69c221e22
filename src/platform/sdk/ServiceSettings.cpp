/*
 * Looks up a named setting through four layers and returns the first match, or an empty string.
 * The environment is read on every Get, while the settings file is parsed once per data folder and
 * kept until Reload. Values set in code and shipped defaults live in two separate maps, so
 * clearing one leaves the other alone.
 */
#include "platform/sdk/ServiceSettings.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace platform::sdk {

namespace {

// A function-local static is built on first use, so settings can be used while other globals are
// still being initialised.
std::map<std::string, std::string>& SetValues() {
    static std::map<std::string, std::string> m;
    return m;
}

std::map<std::string, std::string>& Defaults() {
    static std::map<std::string, std::string> m;
    return m;
}

struct FileCache {
    std::string dir;  // data folder the cache was read from
    bool loaded = false;
    std::map<std::string, std::string> values;
};
FileCache& Cache() {
    static FileCache c;
    return c;
}

// The returned map is the cache itself: a Reload or a change of data folder replaces its contents,
// so don't hold iterators across either.
const std::map<std::string, std::string>& FileValues() {
    FileCache& c = Cache();
    const std::string& dir = Application::dataDir();
    if (c.loaded && c.dir == dir) return c.values;
    // Marked as loaded before reading, so a missing or malformed file counts as empty and isn't
    // retried or logged on every Get.
    c = FileCache{dir, true, {}};
    if (dir.empty()) return c.values;
    const auto path = std::filesystem::path(dir) / ServiceSettings::kFileName;
    std::ifstream in(path);
    if (!in) return c.values;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string err;
    auto j = ParseJson(ss.str(), &err);
    if (!j || !j->is_object()) {
        Log::Error("Settings", "{}: not a JSON object of settings ({}); ignored", path.string(),
                   j ? "wrong type" : err);
        return c.values;
    }
    for (auto it = j->begin(); it != j->end(); ++it) {
        if (it.value().is_string()) {
            c.values[it.key()] = it.value().get<std::string>();
        } else {
            Log::Warn("Settings", "{}: setting '{}' must be text; ignored", path.string(),
                      it.key());
        }
    }
    return c.values;
}

}  // namespace

// An underscore goes before a capital that follows a lower-case letter or digit: "Level2Key" gives
// TF_LEVEL2_KEY, but "SDKKey" gives TF_SDKKEY.
std::string ServiceSettings::EnvName(const std::string& name) {
    std::string out = "TF_";
    for (size_t i = 0; i < name.size(); ++i) {
        // The character functions need a non-negative value, and plain char may be signed.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool upper = std::isupper(c);
        const bool prevLower = i > 0 && (std::islower(static_cast<unsigned char>(name[i - 1])) ||
                                         std::isdigit(static_cast<unsigned char>(name[i - 1])));
        if (upper && prevLower) out += '_';
        out += char(std::isalnum(c) ? std::toupper(c) : '_');
    }
    return out;
}

std::string ServiceSettings::Get(const std::string& name) {
    // An empty variable or file entry falls through to the next layer, so neither can blank out a
    // lower value.
    if (const char* env = std::getenv(EnvName(name).c_str()); env && *env) return env;
    const auto& file = FileValues();
    if (auto it = file.find(name); it != file.end() && !it->second.empty()) return it->second;
    if (auto it = SetValues().find(name); it != SetValues().end()) return it->second;
    if (auto it = Defaults().find(name); it != Defaults().end()) return it->second;
    return "";
}

// Empty erases the entry, so Get can reach the shipped default.
void ServiceSettings::Set(const std::string& name, const std::string& value) {
    if (value.empty())
        SetValues().erase(name);
    else
        SetValues()[name] = value;
}

void ServiceSettings::ClearSetValues() {
    SetValues().clear();
}

void ServiceSettings::SetDefault(const std::string& name, const std::string& value) {
    if (value.empty())
        Defaults().erase(name);
    else
        Defaults()[name] = value;
}

void ServiceSettings::ClearDefaults() {
    Defaults().clear();
}

void ServiceSettings::Reload() {
    Cache() = FileCache{};
}

std::string ServiceSettings::Mask(const std::string& value) {
    if (value.empty()) return "(empty)";
    return "(set, " + std::to_string(value.size()) + " characters)";
}

}  // namespace platform::sdk
