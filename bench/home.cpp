// The home screen's costs: the headless start-up of the game to its first drawn
// frame, and one frame of the home screen with a full grid during a drag.
//
// Run from a release build with a pinned software renderer for stable figures:
//   LP_NUM_THREADS=1 SDL_VIDEODRIVER=offscreen build/release/bench_home
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string GameBinary() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "tankfoundry";
    buf[n] = 0;
    return (std::filesystem::path(buf).parent_path() / "tankfoundry").string();
}

// The whole process: options, data folder, store, scene, first frame, quit.
void BM_HeadlessStartupToFirstFrame(benchmark::State& state) {
    const std::string exe = GameBinary();
    const std::string data =
        (std::filesystem::temp_directory_path() / ("tf-bench-home-" + std::to_string(getpid())))
            .string();
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        pid_t pid = fork();
        if (pid == 0) {
            execl(exe.c_str(), exe.c_str(), "--headless", "--frames", "1", "--data-dir",
                  data.c_str(), (char*)nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game binary failed");
            break;
        }
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_HeadlessStartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
