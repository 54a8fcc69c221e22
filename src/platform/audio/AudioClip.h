// AudioClip: a decoded sound held in memory as 16-bit PCM, mono or stereo.
//
// Clips come from WAV files (RIFF "WAVE": integer PCM of 8, 16, 24 or 32 bits, or
// 32/64-bit float, 1 or 2 channels; any sample rate) read by our own small RIFF
// reader, or from samples made in code. A file that is missing or that the reader
// cannot take is logged with its path (tag "Audio") and gives an empty clip, so a
// broken asset silences one sound and nothing else.
//
// Clips are immutable once made and shared (std::shared_ptr<const AudioClip>); the
// audio system uploads each one to the sound device on its first play.
// Mono clips can be placed in 3D; stereo clips always play as they are.
//
// A clip read from a file checks the file's header when made (so a broken file is
// known, and logged, at load) but decodes its samples only when they are first asked
// for — its first play. The game loads the whole sound folder at start and plays few
// of its clips on the home screen, and a short clip decodes in well under a
// millisecond. Once the sound device holds a copy, the audio system releases the
// decoded samples of such a clip (ReleaseSamples); asked for again, they are decoded
// again from the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioClip {
public:
    // An empty clip (no samples); plays as nothing.
    AudioClip() = default;

    // Reads a WAV file. Never null: a missing or malformed file is logged with its
    // path and answered with an empty clip named after the file.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& filePath);
    // Decodes WAV bytes; `label` names the source in log lines (a path).
    static std::shared_ptr<AudioClip> FromWav(const std::string& name,
                                              const std::vector<unsigned char>& bytes,
                                              const std::string& label);
    // A clip from interleaved 16-bit samples (channels 1 or 2, frequency in Hz).
    static std::shared_ptr<AudioClip> FromPcm16(std::string name, int frequency, int channels,
                                                std::vector<int16_t> samples);

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; }  // sample frames per second
    int channels() const { return channels_; }
    // Sample frames (one value per channel each).
    int frames() const { return int(frames_); }
    // Seconds at pitch 1.
    float length() const { return frequency_ ? float(frames()) / float(frequency_) : 0.f; }
    bool empty() const { return frames_ == 0; }
    // Interleaved 16-bit samples, frames() × channels() of them; decoded from the file
    // on the first call for a clip read from one. Empty when the file can no longer be
    // read (logged).
    const std::vector<int16_t>& samples() const;
    // Frees the decoded samples of a clip read from a file (samples() decodes them
    // again); the other clips keep theirs, which are their only copy.
    void ReleaseSamples() const;
    // Process-unique number; the audio system keys its device buffers by it.
    uint64_t serial() const { return serial_; }

private:
    // Where the samples of a clip read from a file are, and how they are stored.
    struct FileSource {
        std::string path;
        uint64_t offset = 0;  // first byte of the samples
        uint16_t code = 0;    // wave format code: integer PCM or float
        int bits = 0;         // bits per stored sample
    };

    std::string name_;
    int frequency_ = 0;
    int channels_ = 0;
    size_t frames_ = 0;
    std::unique_ptr<FileSource> file_;  // null: the samples are the only copy
    // Decoded lazily for a file clip (see above): a cache, hence mutable.
    mutable std::vector<int16_t> samples_;
    mutable bool decoded_ = true;  // false only while a file clip's samples wait in its file
    uint64_t serial_ = NextSerial();

    static uint64_t NextSerial();
};

}  // namespace platform
