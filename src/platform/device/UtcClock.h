// UtcClock: the wall clock in UTC for the service layer (first-launch date, retention
// days, time stamps), and the one short date text format, yyyy-MM-dd.
//
// Tests replace the clock with UtcClock::Override so milestones can be checked across
// simulated days; nothing else in the game reads the wall clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

class UtcClock {
public:
    using time_point = std::chrono::system_clock::time_point;

    // The current UTC time (or the override's).
    static time_point Now();
    // Whole seconds since 1970-01-01 UTC, truncated toward zero.
    static int64_t UnixSeconds(time_point t);
    static int64_t UnixMilliseconds(time_point t);
    static time_point FromUnixSeconds(int64_t s);
    // A time at 00:00 UTC of that calendar date.
    static time_point FromDate(int year, int month, int day);

    // "yyyy-MM-dd" of t's calendar date in UTC.
    static std::string ShortDate(time_point t);
    // The midnight of a "yyyy-MM-dd" text; nullopt for anything else.
    static std::optional<time_point> ParseShortDate(const std::string& text);

    // While alive, Now() answers what `now` returns (a test's simulated clock).
    class Override {
    public:
        explicit Override(std::function<time_point()> now);
        explicit Override(time_point fixed);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;
        // For a fixed override: move the clock (a new simulated day).
        void Set(time_point t) { fixed_ = t; }
        void AdvanceDays(int days) { fixed_ += std::chrono::hours(24 * days); }

    private:
        time_point fixed_{};
        std::function<time_point()> previous_;
    };
};

}  // namespace platform
