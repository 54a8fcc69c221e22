// Engine log: debug, information, warning and error lines with a subsystem tag,
// written to standard error and to <folder>/tankfoundry.log once Log::Open has run.
// Opening moves the log of the run before aside to tankfoundry.previous.log, so the
// log of a run that crashed survives the next start. SetLevel drops lines below a
// level (default: information) from both; the in-memory ring keeps every line.
// Tests read back recent lines with Log::Recent() (a small in-memory ring).
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Debug, Info, Warn, Error };

class Log {
public:
    // Adds the file sink; safe to call again with another folder (tests do).
    static void Open(const std::string& folder);
    static constexpr const char* kFileName = "tankfoundry.log";
    static constexpr const char* kPreviousFileName = "tankfoundry.previous.log";
    // The lowest level written to standard error and the file.
    static void SetLevel(LogLevel level);
    static LogLevel level();
    // "debug", "info", "warn" or "error"; false for anything else.
    static bool ParseLevel(std::string_view name, LogLevel* out);
    static void Close();

    static void Write(LogLevel level, std::string_view tag, std::string_view message);

    template <class... A>
    static void Debug(std::string_view tag, fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Debug, tag, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Info(std::string_view tag, fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Info, tag, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Warn(std::string_view tag, fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Warn, tag, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Error(std::string_view tag, fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Error, tag, fmt::format(f, std::forward<A>(a)...));
    }

    // The last lines written ("[W] tag: message"), oldest first; for tests.
    static std::vector<std::string> Recent();
    static void ClearRecent();
    // Count of recent lines at a level whose text contains `needle`.
    static int CountRecent(LogLevel level, std::string_view needle = {});
    // Stops writing to stderr (tests that provoke errors on purpose keep quiet).
    static void SetQuiet(bool quiet);
};

}  // namespace platform
