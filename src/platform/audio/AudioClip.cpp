#include "platform/audio/AudioClip.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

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
int16_t Decode(const unsigned char* p, uint16_t code, int bits) {
    if (code == kFormatFloat) {
        if (bits == 32) {
            float v;
            std::memcpy(&v, p, 4);
            return FromFloat(v);
        }
        double v;
        std::memcpy(&v, p, 8);
        return FromFloat(v);
    }
    switch (bits) {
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

std::vector<int16_t> DecodeAll(const unsigned char* data, size_t count, uint16_t code, int bits) {
    const size_t bytesPerSample = size_t(bits / 8);
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = Decode(data + i * bytesPerSample, code, bits);
    return samples;
}

// Where a WAV file keeps its samples, found from its chunk headers alone.
struct Layout {
    Format f;
    size_t dataOffset = 0;
    size_t frames = 0;
    bool truncated = false;  // the data chunk claims more bytes than the file holds
};

// Reads `len` bytes at `pos` of an n-byte file; false when they cannot be read.
using ReadAt = std::function<bool(size_t pos, unsigned char* out, size_t len)>;

// Walks the chunks of an n-byte WAV file. Empty when usable (and `out` filled), else
// why not.
std::string ParseLayout(size_t n, const ReadAt& read, Layout& out) {
    unsigned char head[12];
    if (n < 12 || !read(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return "no RIFF/WAVE header";

    Format& f = out.f;
    bool haveFormat = false;
    bool haveData = false;
    size_t dataSize = 0;
    bool truncated = false;
    // Chunks follow the 12-byte header, each an id, a little-endian size and the body
    // padded to an even length. A chunk that claims more bytes than the file holds
    // (a copy cut short) is taken up to the end of the file, with a warning.
    size_t pos = 12;
    while (pos + 8 <= n) {
        unsigned char chunk[8];
        if (!read(pos, chunk, 8)) break;
        size_t size = Le32(chunk + 4);
        size_t body = pos + 8;
        if (size > n - body) {
            truncated = true;
            size = n - body;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return "format chunk too short";
            unsigned char p[40] = {};
            if (!read(body, p, std::min<size_t>(size, sizeof p))) return "format chunk unreadable";
            f.code = Le16(p);
            f.channels = Le16(p + 2);
            f.rate = Le32(p + 4);
            f.blockAlign = Le16(p + 12);
            f.bits = Le16(p + 14);
            if (f.code == kFormatExtensible) {
                if (size < 40) return "extensible format chunk too short";
                f.code = Le16(p + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            out.dataOffset = body;
            dataSize = size;
            haveData = true;
            if (haveFormat) break;
        }
        pos = body + size + (size & 1);
    }
    if (!haveFormat) return "no format chunk";
    if (!haveData) return "no data chunk";
    if (f.code != kFormatPcm && f.code != kFormatFloat)
        return "compressed sample format " + std::to_string(f.code);
    if (f.channels != 1 && f.channels != 2)
        return std::to_string(f.channels) + " channels (1 or 2 supported)";
    if (f.rate == 0 || f.rate > 384000) return "sample rate " + std::to_string(f.rate);
    const bool bitsOk = f.code == kFormatFloat
                            ? (f.bits == 32 || f.bits == 64)
                            : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    if (!bitsOk) return std::to_string(f.bits) + "-bit samples";
    const int bytesPerSample = f.bits / 8;
    if (f.blockAlign != bytesPerSample * f.channels) return "inconsistent block size";

    out.frames = dataSize / size_t(f.blockAlign);
    if (out.frames == 0) return "no samples";
    out.truncated = truncated;
    return {};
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
    c->frames_ = samples.size() / size_t(channels);
    c->samples_ = std::move(samples);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& filePath) {
    auto c = std::make_shared<AudioClip>();
    c->name_ = StemOf(filePath);
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        Log::Error(kTag, "{}: cannot open sound file", filePath);
        return c;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Only the chunk headers and the format are read now: a few dozen bytes.
    auto read = [&in](size_t pos, unsigned char* out, size_t len) {
        in.clear();
        in.seekg(std::streamoff(pos));
        in.read(reinterpret_cast<char*>(out), std::streamsize(len));
        return bool(in);
    };
    Layout layout;
    if (std::string why = ParseLayout(size > 0 ? size_t(size) : 0, read, layout); !why.empty()) {
        Log::Error(kTag, "{}: not a usable WAV file: {}", filePath, why);
        return c;
    }
    if (layout.truncated) Log::Warn(kTag, "{}: file is shorter than its header says", filePath);
    c->frequency_ = int(layout.f.rate);
    c->channels_ = layout.f.channels;
    c->frames_ = layout.frames;
    c->file_ = std::make_unique<FileSource>(
        FileSource{filePath, layout.dataOffset, layout.f.code, layout.f.bits});
    c->decoded_ = false;
    return c;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& name,
                                              const std::vector<unsigned char>& bytes,
                                              const std::string& label) {
    auto read = [&bytes](size_t pos, unsigned char* out, size_t len) {
        if (pos > bytes.size() || len > bytes.size() - pos) return false;
        std::memcpy(out, bytes.data() + pos, len);
        return true;
    };
    Layout layout;
    if (std::string why = ParseLayout(bytes.size(), read, layout); !why.empty()) {
        Log::Error(kTag, "{}: not a usable WAV file: {}", label, why);
        auto c = std::make_shared<AudioClip>();
        c->name_ = name;
        return c;
    }
    if (layout.truncated) Log::Warn(kTag, "{}: file is shorter than its header says", label);
    const Format& f = layout.f;
    return FromPcm16(name, int(f.rate), f.channels,
                     DecodeAll(bytes.data() + layout.dataOffset, layout.frames * size_t(f.channels),
                               f.code, f.bits));
}

const std::vector<int16_t>& AudioClip::samples() const {
    if (decoded_) return samples_;
    decoded_ = true;
    const FileSource& src = *file_;
    const size_t count = frames_ * size_t(channels_);
    std::vector<unsigned char> bytes(count * size_t(src.bits / 8));
    std::ifstream in(src.path, std::ios::binary);
    in.seekg(std::streamoff(src.offset));
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!in) {
        // Changed or gone since it was loaded: this clip plays as nothing from now on.
        Log::Error(kTag, "{}: cannot read the sound's samples any more", src.path);
        samples_.clear();
        return samples_;
    }
    samples_ = DecodeAll(bytes.data(), count, src.code, src.bits);
    return samples_;
}

void AudioClip::ReleaseSamples() const {
    if (!file_) return;
    std::vector<int16_t>().swap(samples_);
    decoded_ = false;
}

}  // namespace platform
