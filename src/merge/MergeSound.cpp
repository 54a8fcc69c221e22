#include "merge/MergeSound.h"

#include "platform/core/Random.h"

namespace Quavel {

void PlayMergeEffect(const char* song, float volume, float pitchMin, float pitchMax) {
    const float pitch = platform::Random::Range(pitchMin, pitchMax);
    (void)song;
    (void)volume;
    (void)pitch;
}

}  // namespace Quavel
