// Numbers typed by a person (command-line options, script lines): plain decimal text
// only, so that every place that reads one accepts the same forms.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace platform {

// An optional '-', digits with at most one '.' (at least one digit), and an optional
// exponent (e, an optional sign, digits): "2", "-0.5", "1e3". No spaces, no '+' in
// front, no hex ("0x10", "0x1p4"), no "inf" or "nan". Fills *out and returns true.
inline bool ParseDecimal(std::string_view text, double* out) {
    size_t i = 0, digits = 0;
    if (i < text.size() && text[i] == '-') ++i;
    bool dot = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t expDigits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != text.size()) return false;
    // strtod, not from_chars: the browser build's library has no floating from_chars.
    const std::string copy(text);
    const double v = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(v)) return false;
    *out = v;
    return true;
}

}  // namespace platform
