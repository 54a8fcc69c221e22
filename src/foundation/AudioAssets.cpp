/*
 * Finds a sound file by path and loads it, turning both a missing file and an empty clip into
 * null, so callers have one failure to test.
 */
#include "foundation/AudioAssets.h"

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace Quavel {

std::shared_ptr<platform::AudioClip> AssetLoader<platform::AudioClip>::Load(
    const std::string& path) {
    auto file = platform::Resources::FindFile(path);
    if (!file) {
        platform::Log::Warn("Audio", "{}: no such sound clip", path);
        return nullptr;
    }
    auto clip = platform::AudioClip::LoadFile(*file);
    if (clip->empty()) return nullptr;  // LoadFile has logged why
    return clip;
}

}  // namespace Quavel
