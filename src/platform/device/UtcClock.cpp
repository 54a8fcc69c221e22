/*
 * Gives UTC time and converts between time points, Unix seconds and calendar dates by pure
 * arithmetic, without the system's time zone. Now consults the override in the current engine
 * context first, and Override objects save and restore that entry.
 */
#include "platform/device/UtcClock.h"

#include "platform/core/Engine.h"

#include <cstdio>

namespace platform {

namespace {

// A simulated clock, in the current engine context.
struct ClockOverride {
    std::function<UtcClock::time_point()> fn;
};
std::function<UtcClock::time_point()>& OverrideFn() {
    return Engine::Current().Get<ClockOverride>().fn;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's
// civil-date algorithms; valid for every date an int year holds).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Rounds down for negative years too: -1 falls in era -1, not 0. An era is 400 years, or
    // 146097 days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468
    // = 0.
    return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March as 0, so 10 and 11 are January and February, for which the next
    // line adds the year back.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int64_t(yoe) + era * 400 + (m <= 2);
}

int64_t FloorDiv(int64_t a, int64_t b) {
    // Division truncates toward zero, so one is taken off when signs differ and a remainder is
    // left: one millisecond before 1970 is day -1, which prints as 1969-12-31.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

UtcClock::time_point UtcClock::Now() {
    if (OverrideFn()) return OverrideFn()();
    return std::chrono::system_clock::now();
}

int64_t UtcClock::UnixMilliseconds(time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

int64_t UtcClock::UnixSeconds(time_point t) {
    return UnixMilliseconds(t) / 1000;  // C++ division truncates toward zero
}

UtcClock::time_point UtcClock::FromUnixSeconds(int64_t s) {
    return time_point(std::chrono::duration_cast<time_point::duration>(std::chrono::seconds(s)));
}

UtcClock::time_point UtcClock::FromDate(int year, int month, int day) {
    return FromUnixSeconds(DaysFromCivil(year, unsigned(month), unsigned(day)) * 86400);
}

std::string UtcClock::ShortDate(time_point t) {
    const int64_t days = FloorDiv(UnixMilliseconds(t), 86400000);
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return buf;
}

std::optional<UtcClock::time_point> UtcClock::ParseShortDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // With only digits in these places, std::stoi cannot throw or meet a sign.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    const int y = std::stoi(text.substr(0, 4));
    const int m = std::stoi(text.substr(5, 2));
    const int d = std::stoi(text.substr(8, 2));
    // February allows 29 here; the leap test below then refuses it in years such as 1900 but not
    // 2000.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !leap) return std::nullopt;
    return FromDate(y, m, d);
}

// previous_ takes the old function before the body replaces it, so nested overrides must end in
// reverse order.
UtcClock::Override::Override(std::function<time_point()> now) : previous_(OverrideFn()) {
    OverrideFn() = std::move(now);
}

UtcClock::Override::Override(time_point fixed) : fixed_(fixed), previous_(OverrideFn()) {
    // Reads fixed_ through this at each call, so Set and AdvanceDays take effect at once. Copying
    // is deleted, which keeps the pointer valid while the override lives.
    OverrideFn() = [this] { return fixed_; };
}

UtcClock::Override::~Override() {
    OverrideFn() = std::move(previous_);
}

}  // namespace platform
