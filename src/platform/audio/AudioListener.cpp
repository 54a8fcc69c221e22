/*
 * Keeps its scene's AudioSystem informed of the enabled listeners; disabling looks the system up
 * without creating one.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace platform {

void AudioListener::OnEnable() {
    scene().GetOrAddSystem<AudioSystem>().AddListener(this);
}

void AudioListener::OnDisable() {
    if (auto* sys = scene().GetSystem<AudioSystem>()) sys->RemoveListener(this);
}

}  // namespace platform
