// Engine log: information, warning and error lines with a subsystem tag, written to
// standard error and to <data dir>/tankfoundry.log once Log::Open has run.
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
    static void Open(const std::string& dataDir);
    static void Close();

    static void Write(LogLevel level, std::string_view tag, std::string_view message);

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
