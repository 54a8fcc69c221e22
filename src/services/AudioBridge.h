// The audio player and clip types the sound service drives. This is a small local
// model with the operations the service needs (volume, pitch, loop, play once or
// looping, pause, resume, stop, 3D settings); it is replaced by the engine's audio
// players once those are available, with the same names.
#pragma once

#include "foundation/AssetTypes.h"
#include "platform/scene/Scene.h"

#include <memory>
#include <string>

namespace Quavel::GameUtils {

struct AudioClip {
    std::string name;
};

class AudioSource : public platform::Component {
public:
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    float spatialBlend = 0.f;  // 0: 2D, 1: fully 3D
    float maxDistance = 500.f;

    void Play() {
        playing_ = clip != nullptr;
        paused_ = false;
    }
    void PlayOneShot(std::shared_ptr<const AudioClip> c, float volumeScale = 1.f) {
        if (c) ++oneShots_;
    }
    void Pause() {
        if (playing_) paused_ = true;
    }
    void UnPause() { paused_ = false; }
    void Stop() {
        playing_ = false;
        paused_ = false;
    }
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    int oneShotCount() const { return oneShots_; }

private:
    bool playing_ = false;
    bool paused_ = false;
    int oneShots_ = 0;
};

}  // namespace Quavel::GameUtils

namespace Quavel {
template <>
struct AssetLoader<GameUtils::AudioClip> {
    static constexpr const char* kTypeName = "AudioClip";
    static std::shared_ptr<GameUtils::AudioClip> Load(const std::string& path) {
        if (!platform::Resources::Exists(path)) return nullptr;
        const size_t s = path.find_last_of('/');
        return std::make_shared<GameUtils::AudioClip>(
            GameUtils::AudioClip{s == std::string::npos ? path : path.substr(s + 1)});
    }
};
}  // namespace Quavel
