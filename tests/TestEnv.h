// Shared test fixture pieces: a private temporary data folder with its own
// preferences store, and a scene stepped at a fixed 1/60 s.
#pragma once

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/script/ScriptedInput.h"
#include "platform/ui/UI.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace tftest {

// A fresh folder under the system temp dir, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tf-test-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Where a test writes a picture for a person to look at: `name` (may hold a
// sub-folder) under test-pictures/ in the build folder, never in the source tree,
// whatever the working folder. Creates the folders.
inline std::string PicturePath(const std::string& name) {
    std::filesystem::path p = std::filesystem::path(TF_TEST_PICTURES) / name;
    std::filesystem::create_directories(p.parent_path());
    return p.string();
}

// The settings of a test's own engine context: a test build.
inline platform::EngineSettings TestBuild() {
    platform::EngineSettings s;
    s.testBuild = true;
    return s;
}

// Runs the game binary with `args` (stdout and stderr together), as CI or a player would.
struct GameRun {
    int status;  // exit status; 128 when it did not exit normally
    std::string output;
};
// With `workDir`, the game runs in that folder.
inline GameRun RunGameOnce(const std::string& args, const std::string& workDir) {
    std::string cmd = std::string(TF_GAME_BINARY) + " " + args + " 2>&1";
    if (!workDir.empty()) cmd = "cd '" + workDir + "' && " + cmd;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (p && fgets(buf.data(), int(buf.size()), p)) out += buf.data();
    int st = p ? pclose(p) : -1;
    return {WIFEXITED(st) ? WEXITSTATUS(st) : 128, out};
}
inline GameRun RunGame(const std::string& args, const std::string& workDir = "") {
    GameRun r = RunGameOnce(args, workDir);
    // In sanitizer builds the leak checker stops every thread at exit to scan them; now
    // and then that tracer itself crashes (the software rasteriser leaves thirty
    // threads). That is the tool failing, not a finding about the game: run once more.
    // A leak or any other report still fails.
    if (r.status != 0 &&
        r.output.find("LeakSanitizer has encountered a fatal error") != std::string::npos) {
        std::fprintf(stderr, "RunGame: the leak checker itself failed; running the game again\n");
        r = RunGameOnce(args, workDir);
    }
    return r;
}

// Fixture: the game binary run headless (test build, seed 3) with a script, in a
// fresh data folder whose save the test then reads.
class GameRunTest : public ::testing::Test {
protected:
    // The run's exit status; its output is kept in `output`.
    int Play(const std::string& script) {
        std::ofstream(dir.path() + "/run.txt") << script;
        auto r = RunGame("--headless --dev --seed 3 --data-dir " + dir.path() + " --script " +
                         dir.path() + "/run.txt");
        output = r.output;
        return r.status;
    }
    // A whole number the run left in its save, -99 when it left none.
    int Stored(const std::string& key) {
        EXPECT_TRUE(platform::Prefs::Open(dir.path()).ok());
        int v = platform::Prefs::Current().GetInt(key, -99);
        platform::Prefs::Close();
        return v;
    }
    TempDir dir;
    std::string output;
};

// Fixture: its own engine context (a test build), temp data folder, its prefs store
// open, seed fixed, a scene.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application::SetDataDir(dir.path());
        platform::Application::ResetQuit();
        ASSERT_TRUE(platform::Prefs::Open(dir.path()).ok());
        platform::Random::Seed(1234);
        platform::Log::ClearRecent();
        scene = std::make_unique<platform::Scene>();
    }
    void TearDown() override {
        scene.reset();
        platform::Prefs::Close();
    }
    // The scene's renderer drawing offscreen at a phone's size (540 x 1170 unless
    // said), with the interface drawn over it when `withUi`; nullptr where this machine
    // has no offscreen GL context (the caller skips: GTEST_SKIP() << kNoOffscreen).
    platform::RenderSystem* OpenPhoneScreen(bool withUi = false, int w = 540, int h = 1170) {
        auto& render = scene->GetOrAddSystem<platform::RenderSystem>();
        if (!render.Open({platform::RenderBackendKind::Offscreen, w, h}).ok() ||
            render.backend() != platform::RenderBackendKind::Offscreen)
            return nullptr;
        if (withUi) {
            auto& ui = scene->GetOrAddSystem<platform::ui::UISystem>();
            render.AddOverlay([&ui](int width, int height) { ui.Draw(width, height); });
        }
        return &render;
    }
    static constexpr const char* kNoOffscreen = "no offscreen renderer on this machine";

    // Feeds `script` to the scene's input as a player's actions and runs frames until it
    // has finished (600 at most), then ten more for removals and the save.
    void PlayScript(const std::string& script) {
        std::string error;
        auto s = platform::ScriptedInput::Parse(script, "test", &error);
        ASSERT_TRUE(s) << error;
        platform::ScriptedInput* raw = s.get();
        scene->GetSystem<platform::InputSystem>()->SetSource(std::move(s));
        for (int i = 0; i < 600 && !raw->finished() && !raw->failed(); ++i) Frames(1);
        ASSERT_FALSE(raw->failed()) << raw->error();
        Frames(10);
    }

    // Runs n frames of 1/60 s real time.
    void Frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) scene->Frame(dt);
    }

    // First, so it is made before and goes after everything the test builds in it.
    platform::Engine engine{TestBuild()};
    TempDir dir;
    std::unique_ptr<platform::Scene> scene;
};

}  // namespace tftest
