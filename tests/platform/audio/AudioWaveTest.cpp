// Sound reaching a device: OpenAL Soft's wave driver records the mix into a file (in
// real time), which the test then reads back.
#include "TestEnv.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

using namespace platform;

namespace {

std::shared_ptr<AudioClip> Sine(float seconds, float hz) {
    const int rate = 22050;
    std::vector<int16_t> s(size_t(seconds * float(rate)));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(12000.f * std::sin(6.2831853f * hz * float(i) / float(rate)));
    return AudioClip::FromPcm16("sine", rate, 1, std::move(s));
}

// Runs frames at the pace of the clock on the wall for `seconds`.
void RealTime(Scene& scene, float seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<float>(seconds);
    auto last = Clock::now();
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto now = Clock::now();
        scene.Frame(std::chrono::duration<float>(now - last).count());
        last = now;
    }
}

struct Channel {
    std::vector<float> s;  // -1..1
    int rate = 0;
    float Rms(size_t from, size_t n) const {
        double sum = 0;
        for (size_t i = from; i < from + n && i < s.size(); ++i) sum += double(s[i]) * s[i];
        return float(std::sqrt(sum / double(n)));
    }
    // Dominant frequency by counting sign changes.
    float Frequency(size_t from, size_t n) const {
        int crossings = 0;
        for (size_t i = from + 1; i < from + n && i < s.size(); ++i)
            if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
        return float(crossings) / 2.f / (float(n) / float(rate));
    }
};

TEST(AudioWaveDevice, APlayedClipReachesTheOutputWithItsPitchAndAPausedLoopIsSilent) {
    if (AudioSystem::libraryStarted()) {
        // OpenAL has read its driver settings already in this process: run this test alone
        // in a fresh one.
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=AudioWaveDevice.*";
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return;
    }
    tftest::TempDir tmp;
    const std::string out = tmp.path() + "/mix.wav";
    const std::string conf = tmp.path() + "/alsoft.conf";
    std::ofstream(conf) << "[wave]\nfile = " << out << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    Log::ClearRecent();
    {
        Scene scene;  // its audio system opens the device afresh, and closes it at the end
        auto& sys = scene.GetOrAddSystem<AudioSystem>();
        ASSERT_TRUE(sys.EnsureDevice());
        RealTime(scene, 0.05f);

        auto* tone = scene.CreateNode("Tone")->AddComponent<AudioSource>();
        tone->clip = Sine(1.f, 440.f);
        tone->pitch = 2.f;  // 880 Hz for 0.5 s
        tone->Play();
        RealTime(scene, 0.55f);
        EXPECT_FALSE(tone->isPlaying());

        auto* loop = scene.CreateNode("Loop")->AddComponent<AudioSource>();
        loop->clip = Sine(0.25f, 300.f);
        loop->loop = true;
        loop->Play();
        RealTime(scene, 0.2f);
        loop->Pause();
        RealTime(scene, 0.5f);
        EXPECT_TRUE(loop->isPaused());
    }
    unsetenv("ALSOFT_CONF");
    setenv("ALSOFT_DRIVERS", "null", 1);

    auto mix = AudioClip::LoadFile(out);
    ASSERT_FALSE(mix->empty());
    Channel left;
    left.rate = mix->frequency();
    for (size_t i = 0; i < mix->samples().size(); i += size_t(mix->channels()))
        left.s.push_back(float(mix->samples()[i]) / 32768.f);
    ASSERT_GT(left.s.size(), size_t(left.rate));  // about 1.3 s recorded

    // The tone starts at the first loud 10 ms window.
    const size_t win = size_t(left.rate) / 100;
    size_t start = 0;
    while (start + win < left.s.size() && left.Rms(start, win) < 0.02f) start += win;
    ASSERT_LT(start + win, left.s.size()) << "nothing reached the output";
    const size_t mid = start + size_t(left.rate) / 10;  // 0.1 s in, 0.3 s long
    const size_t span = size_t(left.rate) * 3 / 10;
    const float toneRms = left.Rms(mid, span);
    EXPECT_NEAR(left.Frequency(mid, span), 880.f, 880.f * 0.03f);

    // After it, the loop sounded (300 Hz), and once paused the output is silent.
    const size_t loopAt = start + size_t(left.rate) * 6 / 10;
    EXPECT_NEAR(left.Frequency(loopAt, size_t(left.rate) / 10), 300.f, 300.f * 0.1f);
    const size_t tail = size_t(left.rate) * 3 / 10;
    EXPECT_LT(left.Rms(left.s.size() - tail, tail), toneRms * 0.01f);
}

}  // namespace
