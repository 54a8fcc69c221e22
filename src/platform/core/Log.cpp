/*
 * Sends log lines to standard error, an optional file and a ring in memory, all held by the
 * current engine context. Write is the common path: it builds the line once, filters it by level
 * for the two outputs, and stores it in the ring regardless. The state is made on first use, so
 * logging works before Open, just without a file. The sinks are spdlog's single-threaded kind and
 * nothing here locks, so calls must not overlap across threads.
 */
#include "platform/core/Log.h"

#include "platform/core/Engine.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <deque>
#include <filesystem>
#include <memory>

namespace platform {
namespace {

// The current engine context's log.
struct LogState {
    LogState() {
        console = std::make_shared<spdlog::logger>(
            "tf", std::make_shared<spdlog::sinks::stderr_sink_st>());
        console->set_pattern("[%^%l%$] %v");
        // Lets debug lines through; until SetLevel runs, the check against `level` in Write does
        // the filtering.
        console->set_level(spdlog::level::debug);
    }
    ~LogState() {
        if (file) file->flush();
    }
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    std::deque<std::string> recent;
    bool quiet = false;
    LogLevel level = LogLevel::Info;
};

LogState& State() {
    return Engine::Current().Get<LogState>();
}

constexpr size_t kRecentMax = 512;

char LevelChar(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return 'D';
        case LogLevel::Info:
            return 'I';
        case LogLevel::Warn:
            return 'W';
        case LogLevel::Error:
            return 'E';
    }
    return '?';
}

spdlog::level::level_enum ToSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warn:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::Open(const std::string& folder) {
    auto& s = State();
    // Lets go of the old file first, so reopening the same folder does not move a file this log
    // still holds.
    s.file.reset();
    // The run before's log is kept beside this one (one generation: a crash's log
    // survives the next start, and the folder does not grow).
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::path(folder) / kFileName;
    // With an error code these calls do not throw: if the move fails, logging goes on and the open
    // below truncates the file.
    if (std::filesystem::exists(current, ec))
        std::filesystem::rename(current, std::filesystem::path(folder) / kPreviousFileName, ec);
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(current.string(),
                                                                        /*truncate=*/true);
        s.file = std::make_shared<spdlog::logger>("tf-file", sink);
        s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        // Carries over a level chosen before the file was opened.
        s.file->set_level(ToSpd(s.level));
        // Flushes after each line written, so the last lines before a crash are not left in the
        // buffer.
        s.file->flush_on(spdlog::level::debug);
    } catch (const spdlog::spdlog_ex& e) {
        // Cleared before Write, so the error goes to the console and the ring only.
        s.file.reset();
        Write(LogLevel::Error, "Log", std::string("cannot open log file: ") + e.what());
    }
}

void Log::Close() {
    auto& s = State();
    if (s.file) s.file->flush();
    s.file.reset();
}

void Log::Write(LogLevel level, std::string_view tag, std::string_view message) {
    auto& s = State();
    std::string line = tag.empty() ? std::string(message) : fmt::format("{}: {}", tag, message);
    // At level Warn an Info line skips both outputs but still enters the ring below.
    if (level >= s.level) {
        // Quiet mutes the console alone. The line is passed as finished text, so braces in it are
        // not read as format fields.
        if (!s.quiet) s.console->log(ToSpd(level), line);
        if (s.file) s.file->log(ToSpd(level), line);
    }
    s.recent.push_back(fmt::format("[{}] {}", LevelChar(level), line));
    // The 513th line pushes out the oldest.
    if (s.recent.size() > kRecentMax) s.recent.pop_front();
}

std::vector<std::string> Log::Recent() {
    auto& s = State();
    return {s.recent.begin(), s.recent.end()};
}

void Log::ClearRecent() {
    State().recent.clear();
}

int Log::CountRecent(LogLevel level, std::string_view needle) {
    std::string prefix = fmt::format("[{}] ", LevelChar(level));
    int n = 0;
    for (const auto& line : State().recent) {
        // The prefix must stand at the start, while the needle may match anywhere, tag included:
        // Warn with "disk" counts "[W] Save: disk full". An empty needle matches each line of that
        // level.
        if (line.rfind(prefix, 0) == 0 && line.find(needle) != std::string::npos) ++n;
    }
    return n;
}

void Log::SetLevel(LogLevel level) {
    auto& s = State();
    s.level = level;
    // The loggers filter too, so they must follow the level; otherwise a lowered one would still
    // be held back there.
    s.console->set_level(ToSpd(level));
    if (s.file) s.file->set_level(ToSpd(level));
}

LogLevel Log::level() {
    return State().level;
}

// Matches exact lower-case names, so "WARN" fails; on failure *out is left as it was.
bool Log::ParseLevel(std::string_view name, LogLevel* out) {
    static const std::pair<std::string_view, LogLevel> names[] = {{"debug", LogLevel::Debug},
                                                                  {"info", LogLevel::Info},
                                                                  {"warn", LogLevel::Warn},
                                                                  {"error", LogLevel::Error}};
    for (const auto& [n, l] : names) {
        if (n == name) {
            *out = l;
            return true;
        }
    }
    return false;
}

void Log::SetQuiet(bool quiet) {
    State().quiet = quiet;
}

}  // namespace platform
