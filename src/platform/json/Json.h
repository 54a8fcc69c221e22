// JSON for records and data assets (nlohmann-json), plus JsonReader: reads fields of a
// data file and reports the first fault with the file's path and the field's path
// ("assets/Models/Canon3.json: field 'parts[2].color': expected an array of 3 or 4
// numbers"), so bad data is named precisely instead of crashing the game.
#pragma once

#include "platform/json/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

// Parses text; on failure returns nullopt and fills `error` with the parser's message
// (cut short: it may quote the bad input).
std::optional<Json> ParseJson(const std::string& text, std::string* error = nullptr);

// At most `max` bytes of outside input for a message, control characters shown as '?'
// and "..." when cut: a bad file or record is never echoed whole into the log.
std::string Excerpt(std::string_view text, size_t max = 40);

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF): a JSON record can carry it, where the writer would throw on anything else.
bool IsValidUtf8(std::string_view text);

class JsonReader {
public:
    // Logged: the first fault is logged once (tag "Data"); Quiet: only kept, for a
    // caller that reports it in its own words (fault()).
    enum class Report { Logged, Quiet };
    JsonReader(const Json& j, std::string file, std::string path = "",
               Report report = Report::Logged)
        : j_(j), file_(std::move(file)), path_(std::move(path)), report_(report) {}

    const Json& json() const { return j_; }
    bool Has(const char* key) const { return j_.is_object() && j_.contains(key); }

    // Reads key into out; a missing or mistyped field is an error (logged once).
    template <class T>
    bool Required(const char* key, T& out) {
        if (!j_.is_object() || !j_.contains(key)) return Fail(key, "missing");
        return Read(key, out);
    }
    // Reads key when present; a mistyped field is still an error.
    template <class T>
    bool Optional(const char* key, T& out) {
        if (!j_.is_object() || !j_.contains(key)) return true;
        return Read(key, out);
    }
    // A number in [lo, hi] (a whole number for an integer type).
    template <class T>
    bool Required(const char* key, T& out, T lo, T hi) {
        return Required(key, out) && InRange(key, out, lo, hi);
    }
    template <class T>
    bool Optional(const char* key, T& out, T lo, T hi) {
        if (!j_.is_object() || !j_.contains(key)) return true;
        return Read(key, out) && InRange(key, out, lo, hi);
    }
    // An array of n numbers (n from minN to maxN), each in [lo, hi], into out[0..n).
    // Missing: an error when required, else out is left alone. Returns the count read
    // (0 on a fault or when missing).
    size_t Numbers(const char* key, float* out, size_t minN, size_t maxN, float lo, float hi,
                   bool required);
    // This reader's own value (an array element) read the same way.
    size_t NumbersHere(float* out, size_t minN, size_t maxN, float lo, float hi);
    // Text of at most maxBytes bytes (the parser has already refused malformed UTF-8).
    bool Text(const char* key, std::string& out, size_t maxBytes, bool required);
    // Text from a fixed set of choices.
    bool OneOf(const char* key, std::string& out, std::initializer_list<const char*> choices,
               bool required);
    // The value at key is of the given kind when present (missing: required fails).
    bool IsArray(const char* key, bool required);
    bool IsObject(const char* key, bool required);
    bool IsObjectHere();

    // For loaders that read field by field and skip a bad field with one line: the
    // value as a finite number in [lo, hi] (an integer: a whole number), else throws
    // std::runtime_error saying what was expected.
    static float NumberOf(const Json& v, float lo, float hi);
    static int IntOf(const Json& v, int lo, int hi);

    // A nested object or array element, for reading deeper fields.
    JsonReader Child(const char* key) const;
    JsonReader Element(size_t i) const;
    size_t Size() const { return j_.is_array() ? j_.size() : 0; }

    // Reports a fault of this reader's value ("field 'x': <what>"), returns false.
    bool Fail(const std::string& key, const std::string& what);
    bool ok() const { return *ok_; }
    // "<file>: field '<path>': <what>"
    const std::string& error() const { return *error_; }
    // "<path>: <what>", without the file (for a caller that names the file itself).
    const std::string& fault() const { return *fault_; }
    std::string FieldPath(const std::string& key) const;

private:
    template <class T>
    bool Read(const char* key, T& out) {
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            // A number the field's type cannot hold (1e30 for an int) would convert to
            // garbage, or be undefined: refused like a mistyped field.
            const Json& v = j_.at(key);
            // nlohmann converts true to 1: a number field takes numbers only.
            if (!v.is_number()) return Fail(key, std::string("wrong type (") + v.type_name() + ")");
            if (!Fits<T>(v)) return Fail(key, "number out of range");
            // 2.5 for a count or a tier is damage, not 2.
            if constexpr (std::is_integral_v<T>) {
                if (v.is_number_float() && v.get<double>() != std::floor(v.get<double>()))
                    return Fail(key, "expected a whole number");
            }
        }
        try {
            out = j_.at(key).get<T>();
            return true;
        } catch (const Json::exception& e) {
            return Fail(key, std::string("wrong type (") + j_.at(key).type_name() + ")");
        }
    }

    template <class T>
    bool InRange(const char* key, const T& v, T lo, T hi) {
        if (v >= lo && v <= hi) return true;
        return Fail(key, "expected " + Show(lo) + " to " + Show(hi) + ", got " + Show(v));
    }
    template <class T>
    static std::string Show(const T& v) {
        if constexpr (std::is_floating_point_v<T>) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", double(v));
            return buf;
        } else {
            return std::to_string(v);
        }
    }

    template <class T>
    static bool Fits(const Json& v) {
        if (v.is_number_float()) {
            const double d = v.get<double>();
            if constexpr (std::is_integral_v<T>) {
                // Both bounds exact in a double for every integer type; NaN fails both.
                return d > double(std::numeric_limits<T>::lowest()) - 1.0 &&
                       d < double(std::numeric_limits<T>::max()) + 1.0;
            } else {
                return !std::isfinite(d) || std::fabs(d) <= double(std::numeric_limits<T>::max());
            }
        }
        if constexpr (std::is_integral_v<T>) {
            if (v.is_number_unsigned()) return std::in_range<T>(v.get<uint64_t>());
            return std::in_range<T>(v.get<int64_t>());
        }
        return true;  // a whole number fits any floating type
    }

    const Json& j_;
    std::string file_;
    std::string path_;
    std::shared_ptr<bool> ok_ = std::make_shared<bool>(true);
    std::shared_ptr<std::string> error_ = std::make_shared<std::string>();
    std::shared_ptr<std::string> fault_ = std::make_shared<std::string>();
    Report report_ = Report::Logged;
};

}  // namespace platform
