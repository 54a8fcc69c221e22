/*
 * Parses JSON without letting the library's exceptions out, and builds the field paths and fault
 * reports of JsonReader. Child and Element make readers that share one ok flag and error text with
 * their parent, so a fault found deep down shows at the root.
 */
#include "platform/json/Json.h"

#include "platform/core/Log.h"

namespace platform {

std::optional<Json> ParseJson(const std::string& text, std::string* error) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // Not only parse errors: a number past the range of a double ("1e999999") is
        // an out_of_range, which used to end the game.
        if (error) *error = Excerpt(e.what(), 160);
        return std::nullopt;
    }
}

std::string Excerpt(std::string_view text, size_t max) {
    std::string out(text.substr(0, max));
    // The cast keeps bytes above 127, as in UTF-8 text, from counting as negative and turning into
    // '?'.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    if (text.size() > max) out += "...";
    return out;
}

std::string JsonReader::FieldPath(const std::string& key) const {
    // Under "parts", key "[2]" gives "parts[2]"; under that, "color" gives "parts[2].color".
    if (path_.empty()) return key;
    if (!key.empty() && key[0] == '[') return path_ + key;
    return key.empty() ? path_ : path_ + "." + key;
}

bool JsonReader::Fail(const std::string& key, const std::string& what) {
    if (*ok_) {
        *ok_ = false;
        *error_ = file_ + ": field '" + FieldPath(key) + "': " + what;
        Log::Error("Data", "{}", *error_);
    }
    return false;
}

JsonReader JsonReader::Child(const char* key) const {
    // Static because the reader keeps a reference to it; a local would dangle.
    static const Json kNull;
    const Json& c = (j_.is_object() && j_.contains(key)) ? j_.at(key) : kNull;
    JsonReader r(c, file_, FieldPath(key));
    r.ok_ = ok_;
    r.error_ = error_;
    return r;
}

JsonReader JsonReader::Element(size_t i) const {
    static const Json kNull;
    const Json& c = (j_.is_array() && i < j_.size()) ? j_.at(i) : kNull;
    JsonReader r(c, file_, FieldPath("[" + std::to_string(i) + "]"));
    r.ok_ = ok_;
    r.error_ = error_;
    return r;
}

}  // namespace platform
