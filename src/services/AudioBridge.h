// The audio player and clip types the sound service drives: the engine's players
// (platform/audio) and its WAV clips loaded as built-in assets.
#pragma once

#include "foundation/AudioAssets.h"
#include "platform/audio/AudioSource.h"

namespace Quavel::GameUtils {

using platform::AudioClip;
using platform::AudioSource;

}  // namespace Quavel::GameUtils
