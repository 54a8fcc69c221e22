#include "platform/audio/AudioClip.h"

#include "platform/core/Log.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>

namespace platform {

namespace {

constexpr const char* kTag = "Audio";

uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

std::string StemOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

int16_t FromFloat(double v) {
    if (!(v == v)) return 0;  // NaN
    double s = std::round(v * 32767.0);
    if (s > 32767.0) s = 32767.0;
    if (s < -32768.0) s = -32768.0;
    return int16_t(s);
}

// Wave format codes: integer PCM, IEEE float, and the extensible header whose
// sub-format GUID starts with one of the two.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

struct Format {
    uint16_t code = 0;
    int channels = 0;
    uint32_t rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Converts one sample of `bytesPerSample` bytes at p to 16 bits.
int16_t Decode(const unsigned char* p, const Format& f) {
    if (f.code == kFormatFloat) {
        if (f.bits == 32) {
            float v;
            std::memcpy(&v, p, 4);
            return FromFloat(v);
        }
        double v;
        std::memcpy(&v, p, 8);
        return FromFloat(v);
    }
    switch (f.bits) {
        case 8:
            return int16_t((int(p[0]) - 128) << 8);  // 8-bit WAV is unsigned
        case 16:
            return int16_t(Le16(p));
        case 24:
            return int16_t(Le16(p + 1));  // keep the top 16 bits
        default:
            return int16_t(Le16(p + 2));  // 32-bit: the top 16 bits
    }
}

}  // namespace

uint64_t AudioClip::NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

std::shared_ptr<AudioClip> AudioClip::FromPcm16(std::string name, int frequency, int channels,
                                                std::vector<int16_t> samples) {
    auto c = std::make_shared<AudioClip>();
    c->name_ = std::move(name);
    if (frequency <= 0 || (channels != 1 && channels != 2)) {
        Log::Error(kTag, "{}: unsupported clip layout ({} Hz, {} channels)", c->name_, frequency,
                   channels);
        return c;
    }
    samples.resize(samples.size() - samples.size() % size_t(channels));
    c->frequency_ = frequency;
    c->channels_ = channels;
    c->samples_ = std::move(samples);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& filePath) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        Log::Error(kTag, "{}: cannot open sound file", filePath);
        auto c = std::make_shared<AudioClip>();
        c->name_ = StemOf(filePath);
        return c;
    }
    // In one read: a byte at a time through the stream costs a millisecond or two
    // over the sound folder at every start.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    std::vector<unsigned char> bytes(size > 0 ? size_t(size) : 0);
    if (!bytes.empty()) in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    if (!in) bytes.clear();
    return FromWav(StemOf(filePath), bytes, filePath);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& name,
                                              const std::vector<unsigned char>& bytes,
                                              const std::string& label) {
    auto empty = [&](const std::string& why) {
        Log::Error(kTag, "{}: not a usable WAV file: {}", label, why);
        auto c = std::make_shared<AudioClip>();
        c->name_ = name;
        return c;
    };
    const size_t n = bytes.size();
    const unsigned char* b = bytes.data();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return empty("no RIFF/WAVE header");

    Format f;
    bool haveFormat = false;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    bool truncated = false;
    // Chunks follow the 12-byte header, each an id, a little-endian size and the body
    // padded to an even length. A chunk that claims more bytes than the file holds
    // (a copy cut short) is taken up to the end of the file, with a warning.
    size_t pos = 12;
    while (pos + 8 <= n) {
        const unsigned char* id = b + pos;
        size_t size = Le32(b + pos + 4);
        size_t body = pos + 8;
        if (size > n - body) {
            truncated = true;
            size = n - body;
        }
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (size < 16) return empty("format chunk too short");
            const unsigned char* p = b + body;
            f.code = Le16(p);
            f.channels = Le16(p + 2);
            f.rate = Le32(p + 4);
            f.blockAlign = Le16(p + 12);
            f.bits = Le16(p + 14);
            if (f.code == kFormatExtensible) {
                if (size < 40) return empty("extensible format chunk too short");
                f.code = Le16(p + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            data = b + body;
            dataSize = size;
            if (haveFormat) break;
        }
        pos = body + size + (size & 1);
    }
    if (!haveFormat) return empty("no format chunk");
    if (!data) return empty("no data chunk");
    if (f.code != kFormatPcm && f.code != kFormatFloat)
        return empty("compressed sample format " + std::to_string(f.code));
    if (f.channels != 1 && f.channels != 2)
        return empty(std::to_string(f.channels) + " channels (1 or 2 supported)");
    if (f.rate == 0 || f.rate > 384000) return empty("sample rate " + std::to_string(f.rate));
    const bool bitsOk = f.code == kFormatFloat
                            ? (f.bits == 32 || f.bits == 64)
                            : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    if (!bitsOk) return empty(std::to_string(f.bits) + "-bit samples");
    const int bytesPerSample = f.bits / 8;
    if (f.blockAlign != bytesPerSample * f.channels) return empty("inconsistent block size");

    const size_t frames = dataSize / size_t(f.blockAlign);
    if (frames == 0) return empty("no samples");
    if (truncated) Log::Warn(kTag, "{}: file is shorter than its header says", label);

    std::vector<int16_t> samples(frames * size_t(f.channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = Decode(data + i * size_t(bytesPerSample), f);
    return FromPcm16(name, int(f.rate), f.channels, std::move(samples));
}

}  // namespace platform
