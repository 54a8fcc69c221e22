/*
 * Checks how audio clips are made from raw samples, WAV bytes in memory, single files and whole
 * asset folders. The WAV input is built byte by byte from a layout description, so a test can vary
 * one header field or break it and compare the decoded 16-bit samples with known values. Failures
 * are observed in two ways: the clip comes back empty, and the recent log holds an entry naming
 * the path, which is why the log is cleared before a count. Tests that change the asset root point
 * it back at the source assets and clear the shared cache. The last test measures the shipped
 * effects themselves.
 */
#include "TestEnv.h"

#include "foundation/AudioAssets.h"
#include "foundation/ResourcesManager.h"
#include "platform/audio/AudioClip.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

// Writes the low byte first, as WAV requires: 0x1234 becomes 0x34, 0x12.
void Put16(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Copies exactly four characters and no terminator, so a shorter tag needs padding, as the
// trailing space in "fmt " does.
void PutTag(std::vector<unsigned char>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

// The tests fill this by position, in the order code, channels, rate, bits, extensible, data, so
// reordering the fields would change their meaning. The last two stay zero unless a test wants a
// damaged header.
struct WavLayout {
    uint16_t code = 1;  // 1 PCM, 3 float
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    bool extensible = false;
    std::vector<unsigned char> data;
    int blockAlignFix = 0;       // added to the correct block size
    uint32_t dataSizeExtra = 0;  // claimed beyond the real data
};

// Builds a complete file in memory: the RIFF header, a LIST chunk to skip, the format chunk and
// then the samples. It does not check the layout, so impossible values go into the header as
// given.
std::vector<unsigned char> MakeWav(const WavLayout& s) {
    std::vector<unsigned char> b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // patched below
    PutTag(b, "WAVE");
    // A chunk the reader must skip, with an odd size (padded).
    PutTag(b, "LIST");
    // The size says 3 but four bytes follow, because RIFF pads chunks to an even length without
    // counting the pad. A reader that moves on by just 3 would land on the pad byte and misread
    // the next tag.
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});
    PutTag(b, "fmt ");
    // The extensible form adds 24 bytes to the basic 16: a 2-byte extension size and the 22 bytes
    // it announces, made up of 2 for the valid bits, 4 for the speaker mask and 16 for the GUID.
    Put32(b, s.extensible ? 40 : 16);
    // 0xFFFE marks the extensible form; the real sample code then moves into the first two bytes
    // of the GUID.
    Put16(b, s.extensible ? 0xFFFE : s.code);
    Put16(b, s.channels);
    Put32(b, s.rate);
    // Bytes per frame: 24-bit stereo gives 2 * 24 / 8 = 6. The byte rate below is derived from
    // this value, so a block size altered by blockAlignFix changes both fields.
    const uint16_t align = uint16_t(s.channels * s.bits / 8 + s.blockAlignFix);
    Put32(b, s.rate * align);
    Put16(b, align);
    Put16(b, s.bits);
    if (s.extensible) {
        Put16(b, 22);
        Put16(b, s.bits);
        Put32(b, s.channels == 2 ? 3 : 4);
        Put16(b, s.code);  // sub-format GUID: the code, then the fixed tail
        const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), tail, tail + 14);
    }
    PutTag(b, "data");
    // Only the claimed size grows: 8 real bytes with an extra of 100 announce 108, while the bytes
    // appended stay 8.
    Put32(b, uint32_t(s.data.size()) + s.dataSizeExtra);
    b.insert(b.end(), s.data.begin(), s.data.end());
    // The RIFF size leaves out the tag and the size field itself, 8 bytes together, and can only
    // be known once everything is appended.
    const uint32_t riff = uint32_t(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

// Copies the values as they lie in memory, so T decides the sample width: two int16_t values give
// four bytes, two doubles sixteen.
template <class T>
std::vector<unsigned char> Bytes(std::initializer_list<T> values) {
    std::vector<unsigned char> out(values.size() * sizeof(T));
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

// Keeps the low three bytes of each value, low byte first, so -0x800000 becomes 00 00 80. Values
// must fit in 24 signed bits, since the top byte is dropped.
std::vector<unsigned char> Int24(std::initializer_list<int32_t> values) {
    std::vector<unsigned char> out;
    for (int32_t v : values) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v >> 16));
    }
    return out;
}

class AudioClipTest : public tftest::SceneTest {};

TEST_F(AudioClipTest, HelloWorldAClipFromSamples) {
    auto clip = AudioClip::FromPcm16("tone", 22050, 1, std::vector<int16_t>(11025, 100));
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frames(), 11025);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_FALSE(clip->empty());
    // Same name but different samples: the serial, not the name, tells two clips apart.
    auto other = AudioClip::FromPcm16("tone", 22050, 1, {1, 2});
    EXPECT_NE(clip->serial(), other->serial());
}

TEST_F(AudioClipTest, DecodesEverySupportedSampleFormatTo16Bits) {
    struct Case {
        const char* what;
        WavLayout layout;
        std::vector<int16_t> expected;
    };
    // Wider integers keep their top 16 bits, so 0x123456 gives 0x1234. 8-bit samples are centred
    // on 128 and scaled by 256, so 192 gives 64 * 256 = 16384. The float results match scaling by
    // 32767 with rounding: 0.5 gives 16383.5, hence 16384, and -1 gives -32767 rather than -32768.
    // The 2.0 is clipped to 32767.
    const Case cases[] = {
        {"16-bit mono",
         {1, 1, 22050, 16, false, Bytes<int16_t>({0, 1000, -32768, 32767})},
         {0, 1000, -32768, 32767}},
        {"8-bit unsigned",
         {1, 1, 8000, 8, false, Bytes<uint8_t>({128, 255, 0, 192})},
         {0, 127 << 8, -32768, 64 << 8}},
        {"24-bit",
         {1, 1, 48000, 24, false, Int24({0, 0x123456, -0x800000, 0x7FFFFF})},
         {0, 0x1234, -32768, 32767}},
        {"32-bit integer",
         {1, 1, 44100, 32, false, Bytes<int32_t>({0x40000000, -0x40000000})},
         {16384, -16384}},
        {"32-bit float, clipped",
         {3, 1, 44100, 32, false, Bytes<float>({0.5f, -1.f, 2.f})},
         {16384, -32767, 32767}},
        {"64-bit float, extensible header",
         {3, 1, 44100, 64, true, Bytes<double>({0.25, -0.25})},
         {8192, -8192}},
        {"16-bit stereo, extensible header",
         {1, 2, 44100, 16, true, Bytes<int16_t>({1, -1, 2, -2})},
         {1, -1, 2, -2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = AudioClip::FromWav("x", MakeWav(c.layout), "mem.wav");
        ASSERT_FALSE(clip->empty());
        EXPECT_EQ(clip->frequency(), int(c.layout.rate));
        EXPECT_EQ(clip->channels(), c.layout.channels);
        EXPECT_EQ(clip->samples(), c.expected);
    }
}

TEST_F(AudioClipTest, BrokenFilesAreLoggedWithTheirPathAndGiveAnEmptyClip) {
    Log::SetQuiet(true);
    WavLayout good{1, 1, 22050, 16, false, Bytes<int16_t>({1, 2, 3, 4})};
    // Each case alters its own copy of the good layout, so one case's damage cannot carry over to
    // another.
    auto with = [&](auto change) {
        WavLayout s = good;
        change(s);
        return MakeWav(s);
    };
    // Renames the chunk and leaves its size and contents alone, so a reader can still step over it
    // and reach the rest. The search starts at 12, just past the RIFF tag, the size and the WAVE
    // tag.
    auto noChunk = [&](const char* tag) {
        auto b = MakeWav(good);
        for (size_t i = 12; i + 4 <= b.size(); ++i)
            if (std::memcmp(&b[i], tag, 4) == 0) std::memcpy(&b[i], "junk", 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"not RIFF", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"no format chunk", noChunk("fmt ")},
        {"no data chunk", noChunk("data")},
        {"compressed (ADPCM)", with([](WavLayout& s) { s.code = 2; })},
        {"three channels", with([](WavLayout& s) {
             s.channels = 3;
             // Three samples make one whole frame of 6 bytes. The usual four would leave a partial
             // frame, and the channel count would no longer be the only thing wrong.
             s.data = Bytes<int16_t>({1, 2, 3});
         })},
        {"12-bit samples", with([](WavLayout& s) { s.bits = 12; })},
        {"wrong block size", with([](WavLayout& s) { s.blockAlignFix = 2; })},
        {"zero sample rate", with([](WavLayout& s) { s.rate = 0; })},
        {"no samples", with([](WavLayout& s) { s.data.clear(); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes to the same path, so without this the errors of earlier cases would be
        // counted too.
        Log::ClearRecent();
        const std::string path = dir.path() + "/bad.wav";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // LoadFile opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        auto clip = AudioClip::LoadFile(path);
        // A failed load still returns a clip object, named after the file, so callers test empty()
        // and not the pointer.
        ASSERT_TRUE(clip);
        EXPECT_TRUE(clip->empty());
        EXPECT_EQ(clip->name(), "bad");
        EXPECT_EQ(Log::CountRecent(LogLevel::Error, path), 1);
    }

    Log::ClearRecent();
    const std::string missing = dir.path() + "/missing.wav";
    EXPECT_TRUE(AudioClip::LoadFile(missing)->empty());
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, missing), 1);

    // A copy cut short keeps what it has, with a warning.
    Log::ClearRecent();
    auto cut = with([](WavLayout& s) { s.dataSizeExtra = 100; });
    auto clip = AudioClip::FromWav("cut", cut, "cut.wav");
    // The header claims 108 bytes but 8 are there, which is four mono 16-bit frames.
    EXPECT_EQ(clip->frames(), 4);
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "cut.wav"), 1);
    Log::SetQuiet(false);
}

TEST_F(AudioClipTest, AFolderLoadKeysClipsByNameAndLeavesBrokenOnesOut) {
    Log::SetQuiet(true);
    namespace fs = std::filesystem;
    const std::string root = dir.path() + "/assets";
    fs::create_directories(root + "/Sounds/Effects");
    auto write = [&](const std::string& name, const std::vector<unsigned char>& b) {
        std::ofstream(root + "/Sounds/Effects/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    };
    write("Boom.wav", MakeWav({1, 1, 22050, 16, false, Bytes<int16_t>({5, 6})}));
    write("Click.wav", MakeWav({1, 2, 44100, 16, false, Bytes<int16_t>({1, 2})}));
    write("Broken.wav", {'n', 'o', 'p', 'e'});
    Resources::SetRoot(root);
    // Clips cached under the previous root must not answer for the new one, so the cache is
    // cleared with each change of root.
    AssetCache::Get().Clear();

    auto* res = scene->CreateNode("Res")->AddComponent<Quavel::ResourcesManager>();
    auto clips = res->LoadDictionary<AudioClip>("Sounds/Effects");
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips.at("Boom")->name(), "Boom");
    EXPECT_EQ(clips.at("Click")->channels(), 2);
    // The error names the file relative to the asset root, not by its full path on disk.
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "Sounds/Effects/Broken.wav"), 1);
    // A single load by path shares the cached clip; a missing one is empty.
    EXPECT_EQ(res->Load<AudioClip>("Sounds/Effects/Boom"), clips.at("Boom"));
    EXPECT_FALSE(res->Load<AudioClip>("Sounds/Effects/Nothing"));
    EXPECT_TRUE(res->LoadDictionary<AudioClip>("Sounds/Musics").empty());

    Resources::SetRoot(TF_SOURCE_ASSETS);
    AssetCache::Get().Clear();
    Log::SetQuiet(false);
}

// A clip read from a file knows its length from the header and decodes on first use;
// released (once the sound device has a copy) it decodes again to the same samples. A
// file gone by then is logged, and the clip has no samples to play.
TEST_F(AudioClipTest, AFileClipDecodesOnFirstUseAndAgainAfterARelease) {
    Log::SetQuiet(true);
    const WavLayout layout{1, 2, 44100, 24, false, Int24({0, 0x123456, -0x800000, 0x7FFFFF})};
    const std::string path = dir.path() + "/late.wav";
    const auto bytes = MakeWav(layout);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The reference comes from the same bytes decoded in memory, so any difference below is down
    // to the file route.
    const std::vector<int16_t> expected = AudioClip::FromWav("late", bytes, "mem")->samples();
    ASSERT_EQ(expected.size(), 4u);

    auto clip = AudioClip::LoadFile(path);
    EXPECT_EQ(clip->name(), "late");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frames(), 2);
    // Asked before the first call to samples(), so the answer has to come from the header.
    EXPECT_FALSE(clip->empty());
    EXPECT_EQ(clip->samples(), expected);
    clip->ReleaseSamples();
    EXPECT_EQ(clip->frames(), 2);
    EXPECT_EQ(clip->samples(), expected);

    // Samples made in code are their only copy: a release keeps them.
    auto made = AudioClip::FromPcm16("made", 22050, 1, {1, 2, 3});
    made->ReleaseSamples();
    EXPECT_EQ(made->samples(), (std::vector<int16_t>{1, 2, 3}));

    // The release has to come before the file is removed: with the samples still held, the next
    // call would have no need to read the file.
    clip->ReleaseSamples();
    std::filesystem::remove(path);
    Log::ClearRecent();
    EXPECT_TRUE(clip->samples().empty());
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, path), 1);
    Log::SetQuiet(false);
}

// Every sound the game plays by name, standard and cartoon battle sets included.
const char* const kGameEffects[] = {
    "Click",      "Start",          "Select",     "Unselect",    "InsertSlot",
    "Trash1",     "Merge",          "ChestLoot",  "GetTrophy",   "Win",
    "Lose",       "Drive",          "MoteurTank", "NormalShot",  "BigShot",
    "DamageTank", "ShortExplosion", "TreeFall",   "SlowMotion",  "Jump1",
    "Jump2",      "BigExplosion",   "UI1",        "ImpactMetal", "FailCast",
};

// Checks the real asset folder: each listed effect must be present, mono, at one of two sample
// rates, between 0.02 and 2.5 s long and not silent, and the listed files together must stay under
// 3 MiB. The two looping engine sounds are then checked at their loop point.
TEST_F(AudioClipTest, TheShippedEffectsAreAllThereShortMonoAndLoopsAreSeamless) {
    Resources::SetRoot(TF_SOURCE_ASSETS);
    auto* res = scene->CreateNode("Res")->AddComponent<Quavel::ResourcesManager>();
    auto clips = res->LoadDictionary<AudioClip>("Sounds/Effects");
    uintmax_t bytes = 0;
    for (const char* name : kGameEffects) {
        SCOPED_TRACE(name);
        // Must be an assert: the at() below throws for a missing name, which would end the whole
        // test without this clearer failure.
        ASSERT_TRUE(clips.count(name));
        const AudioClip& c = *clips.at(name);
        EXPECT_EQ(c.channels(), 1);  // mono, so it can be placed in 3D
        EXPECT_TRUE(c.frequency() == 22050 || c.frequency() == 44100);
        EXPECT_GT(c.length(), 0.02f);
        EXPECT_LE(c.length(), 2.5f);
        // Not silent: some sample reaches a quarter of full scale.
        int16_t peak = 0;
        for (int16_t s : c.samples()) peak = std::max<int16_t>(peak, int16_t(std::abs(int(s))));
        EXPECT_GT(peak, 8000);
        bytes +=
            std::filesystem::file_size(*Resources::FindFile(std::string("Sounds/Effects/") + name));
    }
    EXPECT_LT(bytes, 3u * 1024 * 1024);

    // A seamless loop: the step from the last sample back to the first is no bigger than
    // the steps inside the clip usually are, and the loudness changes no more across the
    // loop point than between any two neighbouring 5 ms inside it (no fade at the ends).
    for (const char* name : {"Drive", "MoteurTank"}) {
        SCOPED_TRACE(name);
        const auto& s = clips.at(name)->samples();
        std::vector<int> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        // The step that 99 in 100 do not exceed, hence the sort; with 1000 steps it is the one at
        // index 990. Using the largest step instead would let a single click inside the clip
        // excuse one at the loop point.
        const int p99 = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(s.front() - s.back()), p99);
        // Whole samples only: 110 at 22050 Hz, 220 at 44100 Hz.
        const size_t w = size_t(clips.at(name)->frequency()) / 200;  // 5 ms
        // Reads w samples from the given start without a bounds check, so callers must keep from +
        // w within the clip.
        auto rms = [&](size_t from) {
            double sum = 0;
            for (size_t i = from; i < from + w; ++i) sum += double(s[i]) * s[i];
            return std::sqrt(sum / double(w));
        };
        // The ratio of louder to quieter, the same in either order: 200 against 100 gives 2 both
        // ways. The floor of 1 on the divisor avoids dividing by zero in a silent window.
        auto jump = [](double a, double b) {
            return std::max(a, b) / std::max(1.0, std::min(a, b));
        };
        // The scan starts five windows in, and its last pair ends at least five windows before the
        // end, so about 25 ms at each end is left out. A fade there would otherwise raise the
        // limit it is meant to be judged by.
        double inside = 0;  // the biggest loudness change between neighbouring windows
        // Windows away from the ends, where a fade would hide itself.
        for (size_t i = 5 * w; i + 7 * w <= s.size(); i += w)
            inside = std::max(inside, jump(rms(i), rms(i + w)));
        // In a loop the last window is followed directly by the first, so this pair is the change
        // heard at the seam.
        EXPECT_LE(jump(rms(s.size() - w), rms(0)), inside);
    }
    AssetCache::Get().Clear();
}

}  // namespace
