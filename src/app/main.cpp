// tankfoundry: the game binary. See README.md for the options.
#include "app/App.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    app::AppOptions o;
    CLI::App cli{"Tank Foundry: merge tank parts, forge a tank, win arena battles."};
    cli.add_flag("--headless", o.headless, "Run without a window (offscreen), deterministic time");
    cli.add_option("--data-dir", o.dataDir, "Folder for the save and the log")
        ->default_str(app::DefaultDataDir());
    uint64_t seed = 0;
    auto* seedOpt =
        cli.add_option("--seed", seed, "Seed of the random source (a run replays exactly)");
    cli.add_option("--frames", o.frames, "Run N frames, then quit as a player would")
        ->check(CLI::PositiveNumber);
    cli.add_option("--frame-dt", o.frameDt, "Fixed frame time in seconds (headless default 1/60)")
        ->check(CLI::Range(0.0001, 1.0));
    cli.add_option("--script", o.script, "Play scripted input from FILE")->check(CLI::ExistingFile);
    cli.add_option("--screenshot", o.screenshot, "Write what was drawn last to a PNG at PATH");
    cli.add_flag("--dev", o.dev, "Test build: debug logging and developer keys");
    cli.add_flag("--draw-every-frame", o.drawEveryFrame,
                 "Headless: draw every frame, not only the ones written as screenshots");
    cli.add_flag("--autoplay", o.autoplay,
                 "The bot plays: battles, result screens and the home screen continue by themselves");
    cli.add_option("--autoplay-battles", o.autoplayBattles, "With --autoplay: quit after N battles")
        ->check(CLI::PositiveNumber);
    cli.add_option("--level", o.level, "Start at level N (changes the save)")->check(CLI::Range(1, 999));
    cli.add_option("--loadout", o.loadout,
                   "With --autoplay: 'starter' (first-launch parts) or 'rewards' (the parts the "
                   "rewards of the levels before would have given)")
        ->check(CLI::IsMember({"starter", "rewards"}));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return cli.exit(e);
        std::fprintf(stderr, "tankfoundry: %s (try --help)\n", e.what());
        return 2;
    }
    if (*seedOpt) o.seed = seed;
    if (!o.script.empty()) {
        std::ifstream probe(o.script);
        if (!probe) {
            std::fprintf(stderr, "tankfoundry: cannot read script %s\n", o.script.c_str());
            return 2;
        }
    }
    return app::RunApp(o);
}
