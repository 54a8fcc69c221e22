/*
 * Plays effects and music by clip name, from clips that a resources component on a child node
 * loads into two maps. The short PlayEffect forms fill a SoundEffectSetup and end in the one that
 * takes it, which checks the switches, finds the clip, applies the throttle and then drives a
 * player kept in _effects. Pausing, stopping and inspecting an effect go through that same map,
 * under the name joined with the key. Music has a single player, created on the first permitted
 * PlayMusic, and the calls that pause, resume or stop it do nothing before that.
 */
#include "services/SoundManager.h"

#include "platform/core/Log.h"
#include "platform/scene/Time.h"
#include "services/QVConfig.h"
#include "services/QVDataManager.h"
#include "services/QVManager.h"

namespace Quavel::GameUtils {

using namespace platform;

void SoundResourcesManager::Awake() {
    AResourcesManager::Awake();
    effects = LoadDictionary<AudioClip>(PATH_EFFECTS);
    musics = LoadDictionary<AudioClip>(PATH_MUSICS);
}

void SoundManager::Awake() {
    BaseManager::Awake();
    Node* rcNode = scene().CreateNode("SoundResourcesManager", &node());
    _rc = rcNode->AddComponent<SoundResourcesManager>();
}

// Asked at every request, so a change of the player's setting counts from the next effect on; this
// check does not stop effects already playing.
bool SoundManager::EffectsOn() const {
    auto* hub = qvManager();
    return config().SoundEffect && hub && hub->dataManager && hub->dataManager->GetSoundEffect();
}

void SoundManager::PlayEffect(const std::string& song, float volume, const std::string& key,
                              float delta) {
    SoundEffectSetup s;
    s.volume = volume;
    s.key = key;
    s.delta = delta;
    PlayEffect(song, s);
}

void SoundManager::PlayEffect(const std::string& song, float volume, float pitch,
                              const std::string& key, float delta) {
    SoundEffectSetup s;
    s.volume = volume;
    s.pitch = pitch;
    s.key = key;
    s.delta = delta;
    PlayEffect(song, s);
}

void SoundManager::PlayEffect(const std::string& song, const SoundEffectSetup& setup) {
    if (!EffectsOn()) return;
    auto clip = GetEffectAudioClip(song);
    // Looked up before the map is touched, so an unknown name leaves no entry or player behind.
    if (!clip) {
        Log::Error("GameUtils", "[SOUNDMANAGER] EFFECT NOT FOUND {}", song);
        return;
    }
    // The effect "Drive" with the key "1" is stored as "Drive1", the name that PauseEffect,
    // StopEffect and the getters expect.
    const std::string mapKey = song + setup.key;
    const float now = Time::time();
    auto it = _effects.find(mapKey);
    // The wait was set by the last accepted request, not by this one's delta: one accepted at 2.0
    // s with a delta of 0.5 blocks the name until 2.5 s. A dropped request changes nothing, so
    // repeated calls do not prolong the wait.
    if (it != _effects.end() && now < it->second.time) return;  // throttled
    if (it == _effects.end()) it = _effects.emplace(mapKey, SoundElement{}).first;
    SoundElement& e = it->second;
    // A player attached to a 3D parent goes away with it; the next request for the
    // same name + key gets a fresh one instead of touching a dead player.
    if (!e.audioSource) {
        Node* n = scene().CreateNode("AudioSourceEffects-" + song, &node());
        e.audioSource = n->AddComponent<AudioSource>();
    }
    AudioSource& src = *e.audioSource;
    e.time = now + setup.delta;
    ++e.plays;
    // Written at each play, because the player is reused and still holds the values of the
    // previous request.
    src.volume = setup.volume;
    src.pitch = setup.pitch;
    if (setup.spacialParent) {
        Node& n = src.node();
        // Moves the player's node under the given parent and to its origin, so the sound follows
        // that node.
        n.SetParent(setup.spacialParent.get(), false);
        n.SetLocalPosition(vec3(0.f));
        src.maxDistance = setup.spacialMaxDistance;
        src.spatialBlend = 1.f;
        src.rolloffMode = AudioRolloff::Custom;
    }
    if (!setup.loop) {
        src.PlayOneShot(clip);
    } else {
        src.clip = clip;
        // This flag is also what LoopingPlayer tests before it lets an effect be paused or
        // resumed.
        src.loop = true;
        src.Play();
    }
}

const SoundManager::SoundElement* SoundManager::GetEffectElement(const std::string& name) const {
    auto it = _effects.find(name);
    return it == _effects.end() ? nullptr : &it->second;
}

namespace {
// The looping player of an effect started under `name`; none (and an error when the
// effect exists but is not looping) otherwise. Nothing started under it: silent.
AudioSource* LoopingPlayer(const std::map<std::string, SoundManager::SoundElement>& effects,
                           const std::string& name) {
    auto it = effects.find(name);
    if (it == effects.end()) return nullptr;
    AudioSource* src = it->second.audioSource.get();
    if (src && src->loop) return src;
    // Also reached when the entry remains but its player is gone, for example together with its 3D
    // parent.
    Log::Error("GameUtils", "[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING {}", name);
    return nullptr;
}
}  // namespace

void SoundManager::PauseEffect(const std::string& name) {
    if (AudioSource* src = LoopingPlayer(_effects, name)) src->Pause();
}

void SoundManager::UnPauseEffect(const std::string& name) {
    if (AudioSource* src = LoopingPlayer(_effects, name)) src->UnPause();
}

// Takes one-shot effects as well as looping ones, and a name that was never started is an error
// here, while PauseEffect ignores it silently. The entry stays in the map with its player,
// throttle time and play count.
void SoundManager::StopEffect(const std::string& name) {
    auto it = _effects.find(name);
    if (it == _effects.end()) {
        Log::Error("GameUtils", "[SOUNDMANAGER] EFFECT NOT FOUND {}", name);
        return;
    }
    if (AudioSource* src = it->second.audioSource.get()) src->Stop();
}

AudioSource* SoundManager::GetEffectAudioSource(const std::string& name) {
    auto it = _effects.find(name);
    if (it == _effects.end()) {
        Log::Error("GameUtils", "[SOUNDMANAGER] EFFECT NOT FOUND {}", name);
        return nullptr;
    }
    // May be null without a logged error, when the effect was started but its player has since
    // gone.
    return it->second.audioSource.get();
}

std::shared_ptr<const AudioClip> SoundManager::GetEffectAudioClip(const std::string& song) const {
    // No clip can be found before Awake has created the resources component.
    if (!_rc) return nullptr;
    auto it = _rc->effects.find(song);
    return it == _rc->effects.end() ? nullptr : it->second;
}

std::shared_ptr<const AudioClip> SoundManager::GetMusicAudioClip(const std::string& song) const {
    if (!_rc) return nullptr;
    auto it = _rc->musics.find(song);
    return it == _rc->musics.end() ? nullptr : it->second;
}

bool SoundManager::CanMusic() const {
    auto* hub = qvManager();
    return config().SoundMusic && hub && hub->dataManager && hub->dataManager->GetSoundMusic();
}

void SoundManager::PlayMusic(const std::string& song, float volume) {
    // A request made while music is off is dropped and not remembered, so the caller has to ask
    // again once it is on.
    if (!CanMusic()) return;
    if (!_audioSourceMusics) {
        Node* n = scene().CreateNode("AudioSourceMusics", &node());
        _audioSourceMusics = n->AddComponent<AudioSource>();
        _audioSourceMusics->loop = true;
    }
    auto clip = GetMusicAudioClip(song);
    // An unknown song returns before the player is changed, so the music already playing goes on.
    if (!clip) {
        Log::Error("GameUtils", "[SOUNDMANAGER] MUSIC NOT FOUND {}", song);
        return;
    }
    _audioSourceMusics->clip = clip;
    _audioSourceMusics->volume = volume;
    _audioSourceMusics->Play();
}

void SoundManager::PauseMusic() {
    if (_audioSourceMusics) _audioSourceMusics->Pause();
}

void SoundManager::UnPauseMusic() {
    // Checks the switches again, so a caller ending its own pause cannot bring back music the
    // player has turned off.
    if (_audioSourceMusics && CanMusic()) _audioSourceMusics->UnPause();
}

void SoundManager::StopMusic() {
    if (!_audioSourceMusics) return;
    _audioSourceMusics->Stop();
    // Without a clip, a later UnPause has nothing to resume, for instance when the player turns
    // music on again.
    _audioSourceMusics->clip = nullptr;
}

// Called after the music setting has been toggled. It pauses rather than stops, which keeps the
// clip and its position for when the setting is turned back on.
void SoundManager::CheckStartStopMusic() {
    if (!_audioSourceMusics) return;
    auto* hub = qvManager();
    if (hub && hub->dataManager && hub->dataManager->GetSoundMusic())
        _audioSourceMusics->UnPause();
    else
        _audioSourceMusics->Pause();
}

}  // namespace Quavel::GameUtils
