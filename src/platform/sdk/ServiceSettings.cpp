/*
 * Finds a text setting by trying the environment, the settings file, the values set in code and
 * the defaults in turn, and takes the first that is not empty. The environment is asked at each
 * Get; the other three layers live in the current engine context. The file is parsed when a Get
 * first needs it, and the result is kept until the data folder changes or Reload drops it.
 * ParseFile does the checking and touches none of this state, so it can be used on text alone. Log
 * lines name fields and positions, not values.
 */
#include "platform/sdk/ServiceSettings.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace platform::sdk {

namespace {

// `loaded` tells "read, and nothing usable found" from "not tried yet": both have empty values,
// but only the second leads to a read.
struct FileCache {
    std::string dir;  // data folder the cache was read from
    bool loaded = false;
    std::map<std::string, std::string> values;
};
// The values set at run time, the installed defaults and the file's, in the current
// engine context.
struct SettingsState {
    std::map<std::string, std::string> set;
    std::map<std::string, std::string> defaults;
    FileCache file;
};
SettingsState& S() {
    return Engine::Current().Get<SettingsState>();
}

std::map<std::string, std::string>& SetValues() {
    return S().set;
}

std::map<std::string, std::string>& Defaults() {
    return S().defaults;
}

FileCache& Cache() {
    return S().file;
}

const std::map<std::string, std::string>& FileValues() {
    FileCache& c = Cache();
    const std::string& dir = Application::dataDir();
    // The folder is compared as well, so a new data folder brings in its own file without a
    // Reload.
    if (c.loaded && c.dir == dir) return c.values;
    // Marked as loaded before the checks, so each early return below also leaves a remembered,
    // empty result. A file created after that is seen only after Reload or a change of folder.
    c = FileCache{dir, true, {}};
    if (dir.empty()) return c.values;
    const auto path = std::filesystem::path(dir) / ServiceSettings::kFileName;
    std::error_code ec;
    // The error_code form reports a failed lookup as false instead of throwing; a missing file is
    // normal and is not logged.
    if (!std::filesystem::is_regular_file(path, ec)) return c.values;
    // Sized before it is read: a settings file is a few hundred bytes.
    if (const auto size = std::filesystem::file_size(path, ec);
        !ec && size > ServiceSettings::kMaxFileBytes) {
        Log::Error("Settings", "{}: file of {} bytes, more than {}; ignored", path.string(), size,
                   ServiceSettings::kMaxFileBytes);
        return c.values;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return c.values;
    std::stringstream ss;
    ss << in.rdbuf();
    c.values = ServiceSettings::ParseFile(ss.str(), path.string());
    return c.values;
}

// The parser's message up to its position ("... at line 1, column 15"): what follows
// quotes the input, and this file holds secrets.
std::string PositionOnly(const std::string& parseError) {
    const size_t at = parseError.find("column ");
    if (at == std::string::npos) return "not valid JSON";
    size_t end = at + 7;
    while (end < parseError.size() && std::isdigit(static_cast<unsigned char>(parseError[end])))
        ++end;
    const size_t from = parseError.find("parse error");
    return "not valid JSON (" +
           parseError.substr(from == std::string::npos ? at : from,
                             end - (from == std::string::npos ? at : from)) +
           ")";
}

bool IsNameChar(char c) {
    // The cast matters: isalnum is undefined for negative values, which bytes above 127 are where
    // char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

std::map<std::string, std::string> ServiceSettings::ParseFile(const std::string& text,
                                                              const std::string& source) {
    std::map<std::string, std::string> values;
    std::string err;
    auto j = ParseJson(text, &err);
    if (!j || !j->is_object()) {
        // Two failures share this line: valid JSON of another type is reported by its type name,
        // and broken JSON by its position only.
        Log::Error("Settings", "{}: not a JSON object of settings ({}); ignored", source,
                   j ? std::string("wrong type (") + j->type_name() + ")" : PositionOnly(err));
        return values;
    }
    // Each setting through the range-checked reader. A name: 1 to kMaxNameBytes letters,
    // digits or '_' (what EnvName can map to a variable). A value: text of at most
    // kMaxValueBytes with no control character: values go into addresses and request
    // headers, where a line break would add a line of the file's choosing.
    int skipped = 0;
    std::string first;
    for (auto it = j->begin(); it != j->end(); ++it) {
        const std::string& name = it.key();
        std::string what;
        if (name.empty() || name.size() > kMaxNameBytes ||
            !std::all_of(name.begin(), name.end(), IsNameChar)) {
            what = "not a setting name (1 to " + std::to_string(kMaxNameBytes) +
                   " letters, digits or '_')";
        } else {
            // A quiet reader for each entry keeps fault() about this entry alone and leaves the
            // logging to the single line after the loop.
            JsonReader entry(*j, source, "", JsonReader::Report::Quiet);
            std::string value;
            if (entry.Text(name.c_str(), value, kMaxValueBytes, true)) {
                // Tabs and line breaks are refused too. The cast keeps bytes from 128 up, such as
                // UTF-8 letters, from counting as negative and so below 32.
                if (std::none_of(value.begin(), value.end(), [](char ch) {
                        return static_cast<unsigned char>(ch) < 32 || ch == 127;
                    })) {
                    values[name] = std::move(value);
                    continue;
                }
                what = "holds a control character";
            } else {
                // Cuts off the leading name with its colon and space, because the name is put in
                // front again below: for "Token" that is 5 + 2 = 7 characters.
                what = entry.fault().substr(name.size() + 2);  // "<name>: <what>"
            }
        }
        // Only the first bad field is described; later ones just add to the count.
        if (skipped++ == 0) first = "field '" + Excerpt(name) + "': " + what;
    }
    if (skipped > 0)
        Log::Warn("Settings", "{}: {}; skipped {} setting{} in all", source, first, skipped,
                  skipped == 1 ? "" : "s");
    return values;
}

std::string ServiceSettings::EnvName(const std::string& name) {
    std::string out = "TF_";
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool upper = std::isupper(c);
        const bool prevLower = i > 0 && (std::islower(static_cast<unsigned char>(name[i - 1])) ||
                                         std::isdigit(static_cast<unsigned char>(name[i - 1])));
        // A new word starts at a capital that follows a small letter or digit, so "Unit2Id" gives
        // TF_UNIT2_ID. Capitals in a row stay together: "URLBase" gives TF_URLBASE. Names that
        // differ only in style, such as "appId" and "app_id", share one variable.
        if (upper && prevLower) out += '_';
        out += char(std::isalnum(c) ? std::toupper(c) : '_');
    }
    return out;
}

std::string ServiceSettings::Get(const std::string& name) {
    // An empty variable counts as not set, as does an empty text in the file below, so neither can
    // blank out a lower layer.
    if (const char* env = std::getenv(EnvName(name).c_str()); env && *env) return env;
    const auto& file = FileValues();
    if (auto it = file.find(name); it != file.end() && !it->second.empty()) return it->second;
    // No check for empty text is needed here or for the defaults, because Set and SetDefault erase
    // a name instead of storing "".
    if (auto it = SetValues().find(name); it != SetValues().end()) return it->second;
    if (auto it = Defaults().find(name); it != Defaults().end()) return it->second;
    return "";
}

void ServiceSettings::Set(const std::string& name, const std::string& value) {
    // A stored "" would be found by Get and would hide the default, so an empty value removes the
    // entry.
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
    // Affects the current engine context only; values set in code and defaults stay.
    Cache() = FileCache{};
}

std::string ServiceSettings::Mask(const std::string& value) {
    if (value.empty()) return "(empty)";
    // The count is in bytes, so a letter outside ASCII counts as more than one.
    return "(set, " + std::to_string(value.size()) + " characters)";
}

}  // namespace platform::sdk
