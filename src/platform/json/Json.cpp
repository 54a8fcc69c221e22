/*
 * Parses JSON text, turning the parser's exceptions into an empty result, and reads fields with
 * checks on type, size and range. A failed check goes through Fail, which records the first fault
 * with its file and field path. Child and Element make readers for nested values that share this
 * record with their parent, so a loader can read a whole tree and check ok() once at the end.
 * NumberOf and IntOf stand apart: they throw and leave the record alone.
 */
#include "platform/json/Json.h"

#include "platform/core/Log.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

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

// The lead byte sets how many bytes follow (n), the first bits of the code point (cp) and the
// smallest code point that length may carry (min). E2 82 AC gives n = 2 and cp = 0x20AC; C0 80
// gives cp = 0, below its min of 0x80, and is refused as overlong.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n = 0;
        uint32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0)
            n = 1, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            n = 2, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            n = 3, cp = c & 0x07, min = 0x10000;
        else
            return false;
        for (size_t k = 1; k <= n; ++k) {
            if (i + k >= text.size()) return false;
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Counts bytes, so the cut can fall inside a multi-byte character; the dots come on top of max.
std::string Excerpt(std::string_view text, size_t max) {
    std::string out(text.substr(0, max));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    if (text.size() > max) out += "...";
    return out;
}

// A key starting with a bracket joins without a dot: path "parts" and key "[2]" give "parts[2]",
// and "color" below that gives "parts[2].color". An empty key names this reader's own value.
std::string JsonReader::FieldPath(const std::string& key) const {
    if (path_.empty()) return key;
    if (!key.empty() && key[0] == '[') return path_ + key;
    return key.empty() ? path_ : path_ + "." + key;
}

bool JsonReader::Fail(const std::string& key, const std::string& what) {
    // Only the first fault is kept and logged; later ones still return false to their caller.
    if (*ok_) {
        *ok_ = false;
        const std::string field = FieldPath(key);
        *error_ = file_ + ": field '" + (field.empty() ? "(root)" : field) + "': " + what;
        *fault_ = (field.empty() ? "(root)" : field) + ": " + what;
        if (report_ == Report::Logged) Log::Error("Data", "{}", *error_);
    }
    return false;
}

namespace {
// Returns 0 on a fault, with the reason in what. Callers take 0 as a fault, so minN must be at
// least 1, and out needs room for maxN values.
size_t ReadNumbers(const Json& v, float* out, size_t minN, size_t maxN, float lo, float hi,
                   std::string* what) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) {
        *what = minN == maxN ? "expected an array of " + std::to_string(minN) + " numbers"
                             : "expected an array of " + std::to_string(minN) + " to " +
                                   std::to_string(maxN) + " numbers";
        return 0;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& e = v[i];
        const double d = e.is_number() ? e.get<double>() : 0.0;
        if (!e.is_number() || !std::isfinite(d) || d < double(lo) || d > double(hi)) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "element %zu: expected a number from %g to %g", i,
                          double(lo), double(hi));
            *what = buf;
            return 0;
        }
    }
    // Copied only after every element has passed, so a fault leaves out unchanged.
    for (size_t i = 0; i < v.size(); ++i) out[i] = v[i].get<float>();
    return v.size();
}
}  // namespace

// A missing optional field also returns 0, but records no fault.
size_t JsonReader::Numbers(const char* key, float* out, size_t minN, size_t maxN, float lo,
                           float hi, bool required) {
    if (!j_.is_object() || !j_.contains(key)) {
        if (required) Fail(key, "missing");
        return 0;
    }
    std::string what;
    const size_t n = ReadNumbers(j_.at(key), out, minN, maxN, lo, hi, &what);
    if (n == 0) Fail(key, what);
    return n;
}

size_t JsonReader::NumbersHere(float* out, size_t minN, size_t maxN, float lo, float hi) {
    std::string what;
    const size_t n = ReadNumbers(j_, out, minN, maxN, lo, hi, &what);
    if (n == 0) Fail("", what);
    return n;
}

// True means no fault, not that out was filled: a missing optional field leaves it as it was. The
// type is checked before get_ref, which throws on a mismatch.
bool JsonReader::Text(const char* key, std::string& out, size_t maxBytes, bool required) {
    if (!j_.is_object() || !j_.contains(key)) return required ? Fail(key, "missing") : true;
    const Json& v = j_.at(key);
    if (!v.is_string()) return Fail(key, std::string("wrong type (") + v.type_name() + ")");
    const std::string& text = v.get_ref<const std::string&>();
    if (text.size() > maxBytes)
        return Fail(key, "text of " + std::to_string(text.size()) + " bytes, more than " +
                             std::to_string(maxBytes));
    out = text;
    return true;
}

bool JsonReader::OneOf(const char* key, std::string& out,
                       std::initializer_list<const char*> choices, bool required) {
    if (!j_.is_object() || !j_.contains(key)) return required ? Fail(key, "missing") : true;
    // A local, so that out changes only on a match. Read has already reported a mistyped value,
    // hence the plain false below.
    std::string v;
    if (!Read(key, v)) return false;
    std::string list;
    for (const char* c : choices) {
        if (v == c) {
            out = v;
            return true;
        }
        list += (list.empty() ? "" : ", ") + std::string(c);
    }
    return Fail(key, "'" + Excerpt(v) + "' is not one of " + list);
}

float JsonReader::NumberOf(const Json& v, float lo, float hi) {
    const double d = v.is_number() ? v.get<double>() : 0.0;
    if (!v.is_number() || !std::isfinite(d) || d < double(lo) || d > double(hi)) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "expected a number from %g to %g", double(lo), double(hi));
        throw std::runtime_error(buf);
    }
    return float(d);
}

int JsonReader::IntOf(const Json& v, int lo, int hi) {
    const double d = v.is_number() ? v.get<double>() : 0.0;
    // 2.5 differs from its floor and is refused, while 3.0 passes. NaN fails the same test and
    // infinity fails the bounds.
    if (!v.is_number() || d != std::floor(d) || d < double(lo) || d > double(hi))
        throw std::runtime_error("expected a whole number from " + std::to_string(lo) + " to " +
                                 std::to_string(hi));
    return int(d);
}

bool JsonReader::IsArray(const char* key, bool required) {
    if (!j_.is_object() || !j_.contains(key)) return required ? Fail(key, "missing") : true;
    return j_.at(key).is_array() || Fail(key, "not a list");
}

bool JsonReader::IsObject(const char* key, bool required) {
    if (!j_.is_object() || !j_.contains(key)) return required ? Fail(key, "missing") : true;
    return j_.at(key).is_object() || Fail(key, "not an object");
}

bool JsonReader::IsObjectHere() {
    return j_.is_object() || Fail("", "not an object");
}

// A missing key reports nothing here: the child reads a null value, and a required field asked of
// it then fails with the full path. Readers keep a reference, so the null is static and the parsed
// Json must outlive them.
JsonReader JsonReader::Child(const char* key) const {
    static const Json kNull;
    const Json& c = (j_.is_object() && j_.contains(key)) ? j_.at(key) : kNull;
    JsonReader r(c, file_, FieldPath(key), report_);
    // Replaces the fresh record made by the constructor, so a fault in the child also makes the
    // parent's ok() false.
    r.ok_ = ok_;
    r.error_ = error_;
    r.fault_ = fault_;
    return r;
}

// Works as Child does, by index: one past the end gives the null value, and Element(2) under
// "parts" has the path "parts[2]".
JsonReader JsonReader::Element(size_t i) const {
    static const Json kNull;
    const Json& c = (j_.is_array() && i < j_.size()) ? j_.at(i) : kNull;
    JsonReader r(c, file_, FieldPath("[" + std::to_string(i) + "]"), report_);
    r.ok_ = ok_;
    r.error_ = error_;
    r.fault_ = fault_;
    return r;
}

}  // namespace platform
