// Sound clips as built-in assets: AResourcesManager::Load<platform::AudioClip>(path) and
// LoadDictionary<platform::AudioClip>("Sounds/Effects") read the WAV files there, keyed
// by file name without extension ("Sounds/Effects/Click.wav" -> "Click").
#pragma once

#include "foundation/AssetTypes.h"
#include "platform/audio/AudioClip.h"

namespace Quavel {

template <>
struct AssetLoader<platform::AudioClip> {
    static constexpr const char* kTypeName = "AudioClip";
    // The clip, or empty when the file is missing or not a usable WAV (both logged with
    // the path), so a folder load simply leaves it out.
    static std::shared_ptr<platform::AudioClip> Load(const std::string& path);
};

}  // namespace Quavel
