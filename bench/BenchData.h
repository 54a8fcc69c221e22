// For the in-process benchmarks: a private data folder (named after the benchmark
// and the process) with the preferences store open, headless, the seed fixed;
// closed and removed afterwards.
#pragma once

#include "platform/core/Application.h"
#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace tfbench {

struct BenchData {
    std::string dir;
    explicit BenchData(const std::string& name) {
        dir = (std::filesystem::temp_directory_path() /
               ("tf-bench-" + name + "-" + std::to_string(getpid())))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        platform::Application::SetDataDir(dir);
        platform::Application::SetHeadless(true);
        (void)platform::Prefs::Open(dir);
        platform::Random::Seed(7);
    }
    ~BenchData() {
        platform::Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    BenchData(const BenchData&) = delete;
    BenchData& operator=(const BenchData&) = delete;
};

}  // namespace tfbench
