/*
 * Draws a random pitch and hands one effect to the sound manager; the draw comes before the hub
 * check, so skipped sounds still consume it.
 */
#include "merge/MergeSound.h"

#include "platform/core/Random.h"
#include "services/QVManager.h"
#include "services/SoundManager.h"

namespace Quavel {

void PlayMergeEffect(const char* song, float volume, float pitchMin, float pitchMax) {
    const float pitch = platform::Random::Range(pitchMin, pitchMax);
    GameUtils::QVManager* hub = QVBehaviour::QVMANAGER.get();
    if (!hub || !hub->soundManager) return;
    hub->soundManager->PlayEffect(song, volume, pitch, std::string(), 0.03f);
}

}  // namespace Quavel
