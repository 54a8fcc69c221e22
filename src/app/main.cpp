// tankfoundry: the game binary. See README.md for the options.
#include "app/App.h"
#include "platform/core/Numbers.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Every number on the command line has a range, stated in words when it is refused.
constexpr int kMaxFrames = 2147483647;

// A whole number of frames from 1 to kMaxFrames.
std::string CheckFrames(const std::string& text) {
    // The int type sets the upper bound: 2147483648 does not fit, so from_chars returns an error
    // and only n < 1 is left to test. Parsing stops at the first character it cannot use; for
    // "12x" end points at the x, short of the end of the text, and the value is refused.
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1)
        return "expected a whole number of frames from 1 to " + std::to_string(kMaxFrames) +
               ", got '" + text.substr(0, 32) + "'";
    // An empty string tells CLI11 that the value passes; any other text is the error to show.
    return {};
}

// A whole number of battles from 1 to 2^31 - 1 (said in words, not as a 300-digit range).
std::string CheckBattles(const std::string& text) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1)
        return "expected a whole number of battles from 1 to " + std::to_string(kMaxFrames) +
               ", got '" + text.substr(0, 32) + "'";
    return {};
}

// Seconds per frame: a finite number from 0.0001 to 1.
std::string CheckFrameDt(const std::string& text) {
    // Plain decimal, as --frames and the scripts take numbers: no spaces, no hex.
    double v = 0;
    if (!platform::ParseDecimal(text, &v) || v < 0.0001 || v > 1.0)
        return "expected seconds per frame from 0.0001 to 1, got '" + text.substr(0, 32) + "'";
    return {};
}

// A seed: a whole number from 0 to 2^64 - 1, decimal digits only (no sign: "-1" would
// otherwise wrap round to the largest seed).
bool ParseSeed(const std::string& text, uint64_t* out) {
    // 2^64 - 1 has 20 digits, so longer text is refused at once. A 20-digit number that is still
    // too large, such as 99999999999999999999, gets past this line and is refused by from_chars
    // below.
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The options whose text is checked after parsing.
struct CommandLine {
    CLI::Option* dataDir = nullptr;
    CLI::Option* seed = nullptr;
    std::string seedText;
};

// The game's options, read into `o`.
void DefineOptions(CLI::App& cli, app::AppOptions& o, CommandLine& cl) {
    cli.set_version_flag("--version", std::string("tankfoundry ") + TF_VERSION);
    cli.add_flag("--headless", o.headless, "Run without a window (offscreen), deterministic time");
    cl.dataDir = cli.add_option("--data-dir", o.dataDir, "Folder for the save and the log")
                     ->default_str(app::DefaultDataDir());
    cl.seed =
        cli.add_option("--seed", cl.seedText, "Seed of the random source (a run replays exactly)");
    cli.add_option("--frames", o.frames, "Run N frames, then quit as a player would")
        ->check(CLI::Validator(CheckFrames, "1.." + std::to_string(kMaxFrames)));
    cli.add_option("--frame-dt", o.frameDt, "Fixed frame time in seconds (headless default 1/60)")
        ->check(CLI::Validator(CheckFrameDt, "0.0001..1"));
    cli.add_option("--script", o.script, "Play scripted input from FILE")->check(CLI::ExistingFile);
    cli.add_option("--screenshot", o.screenshot, "Write what was drawn last to a PNG at PATH");
    cli.add_flag("--dev", o.dev, "Test build: debug logging and developer keys");
    cli.add_flag("--draw-every-frame", o.drawEveryFrame,
                 "Headless: draw every frame, not only the ones written as screenshots");
    cli.add_flag("--finish-each-frame", o.finishEachFrame,
                 "With --draw-every-frame: wait for each frame to be drawn before the next "
                 "(benchmarks)");
    cli.add_flag(
        "--autoplay", o.autoplay,
        "The bot plays: battles, result screens and the home screen continue by themselves");
    cli.add_option("--autoplay-battles", o.autoplayBattles, "With --autoplay: quit after N battles")
        ->check(CLI::Validator(CheckBattles, "1.." + std::to_string(kMaxFrames)));
    cli.add_option("--level", o.level, "Start at level N (changes the save)")
        ->check(CLI::Range(1, 999));
    cli.add_option("--loadout", o.loadout,
                   "With --autoplay: 'starter' (first-launch parts) or 'rewards' (the parts the "
                   "rewards of the levels before would have given)")
        ->check(CLI::IsMember({"starter", "rewards"}));
    cli.add_flag("--fullscreen", o.fullscreen,
                 "Start full screen (F11 or Alt+Enter switches in the game)");
    cli.add_option(
           "--log-level", o.logLevel,
           "Lowest level logged: debug, info, warn or error (default info; debug with --dev)")
        ->check(CLI::IsMember({"debug", "info", "warn", "error"}));
}

// What the parser's own checks cannot tell; false with the message printed.
bool CheckOptions(app::AppOptions& o, const CommandLine& cl) {
    if (*cl.seed) {
        uint64_t value = 0;
        if (!ParseSeed(cl.seedText, &value)) {
            std::fprintf(stderr,
                         "tankfoundry: --seed: expected a whole number from 0 to "
                         "18446744073709551615, got '%s' (try --help)\n",
                         cl.seedText.substr(0, 32).c_str());
            return false;
        }
        o.seed = value;
    }
    if (*cl.dataDir && o.dataDir.empty()) {
        // An empty folder name would silently fall back to the default save.
        std::fprintf(stderr, "tankfoundry: --data-dir: the folder name is empty (try --help)\n");
        return false;
    }
    if (o.autoplay && !o.script.empty()) {
        // Both drive the one input source: the bot would silently replace the script.
        std::fprintf(stderr,
                     "tankfoundry: --autoplay and --script cannot be combined: the bot and the "
                     "script would both drive the input (use one of them)\n");
        return false;
    }
    if (!o.script.empty()) {
        // Only a regular file is opened: opening a FIFO would wait for a writer for ever
        // (the script loader names a pipe or a device itself).
        std::error_code ec;
        std::ifstream probe;
        if (std::filesystem::is_regular_file(o.script, ec)) probe.open(o.script);
        if (std::filesystem::exists(o.script, ec) &&
            !std::filesystem::is_regular_file(o.script, ec)) {
            std::fprintf(stderr, "tankfoundry: script %s is not a regular file\n",
                         o.script.c_str());
            return false;
        }
        if (!probe) {
            std::fprintf(stderr, "tankfoundry: cannot read script %s\n", o.script.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    app::AppOptions o;
    CLI::App cli{"Tank Foundry: merge tank parts, forge a tank, win arena battles."};
    CommandLine cl;
    DefineOptions(cli, o, cl);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return cli.exit(e);
        std::fprintf(stderr, "tankfoundry: %s (try --help)\n", e.what());
        return 2;
    }
    if (!CheckOptions(o, cl)) return 2;
    return app::RunApp(o);
}
