/*
 * Keeps a pool of OpenAL sources and a cache of clip buffers for one scene, and drives them from
 * that scene's players. EndOfFrame sets the order: players advance their own clocks, with or
 * without a device, then push their settings to it, and finished voices are reclaimed. A voice is
 * taken from the pool by StartVoice and returns through ReleaseVoice, or through DrainVoice when
 * its tail may still sound; the number 0 means no voice. The device opens only in EnsureDevice,
 * and without one the players simply run silent. Volume, mute and the silent switch belong to the
 * engine context, not to a scene.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif
#ifndef ALC_SOFT_pause_device
// Builds whose OpenAL headers lack the extension's declarations (the browser's).
#ifndef ALC_APIENTRY
#define ALC_APIENTRY
#endif
// Only the types of the two entry points are needed, since EnsureDevice looks the functions up at
// run time.
typedef void(ALC_APIENTRY* LPALCDEVICEPAUSESOFT)(ALCdevice* device);
typedef void(ALC_APIENTRY* LPALCDEVICERESUMESOFT)(ALCdevice* device);
#endif

#include <algorithm>
#include <cassert>
#include <unordered_map>

namespace platform {

namespace {

constexpr const char* kTag = "Audio";
// Device sources shared by all players of a scene; voices beyond this play silently
// (their state still runs). OpenAL Soft's own default limit is 256.
constexpr int kMaxDeviceVoices = 64;

// The player's level and mute, and the silent switch, in the current engine context.
struct AudioLevels {
    float masterVolume = 1.f;
    bool muted = false;
    // Read by EnsureDevice on its first attempt only, so a later change neither closes an open
    // device nor opens one.
    bool silent = false;
};
AudioLevels& Levels() {
    return Engine::Current().Get<AudioLevels>();
}
// The process's: OpenAL Soft reads its environment once, when it first starts.
bool g_libraryStarted = false;

}  // namespace

// Each source in `all` is idle in `free`, waiting in `draining`, or handed out to a caller. The
// destructor works from `all`, so it reaches sources in every one of these places.
struct AudioSystem::Impl {
    bool tried = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string name;
    LPALCDEVICEPAUSESOFT pauseDevice = nullptr;
    LPALCDEVICERESUMESOFT resumeDevice = nullptr;

    std::vector<ALuint> all;   // every source made
    std::vector<ALuint> free;  // made and idle
    struct Draining {
        ALuint voice;
        std::shared_ptr<const AudioClip> clip;  // keeps the buffer alive until done
    };
    std::vector<Draining> draining;
    struct Buffer {
        // Weak, so that the cache does not keep a released clip in memory; its expiry tells
        // EndOfFrame that the buffer can go.
        std::weak_ptr<const AudioClip> clip;
        ALuint id;
    };
    // Keyed by the clip's serial rather than its address, because a new clip may be allocated
    // where a freed one was.
    std::unordered_map<uint64_t, Buffer> buffers;
    // Master volume is clamped to 0..1, so -1 never matches and the first frame with a device
    // always sends the gain.
    float appliedGain = -1.f;
};

AudioSystem::AudioSystem(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {}

// Sources are stopped and detached before the buffers go, because OpenAL refuses to delete a
// buffer that a source still uses.
AudioSystem::~AudioSystem() {
    if (!impl_->device) return;
    Bind();
    for (ALuint v : impl_->all) {
        alSourceStop(v);
        alSourcei(v, AL_BUFFER, 0);
    }
    if (!impl_->all.empty()) alDeleteSources(ALsizei(impl_->all.size()), impl_->all.data());
    for (auto& [serial, b] : impl_->buffers) alDeleteBuffers(1, &b.id);
    // Another system's context may be the current one by now; only our own is cleared before it is
    // destroyed.
    if (alcGetCurrentContext() == impl_->context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
}

// Tries once per system and remembers the outcome, so a machine without sound does not pay for a
// new attempt at each call.
bool AudioSystem::EnsureDevice() {
    Impl& m = *impl_;
    if (m.tried) return m.device != nullptr;
    m.tried = true;
    if (!Levels().silent) {
        g_libraryStarted = true;
        m.device = alcOpenDevice(nullptr);
        if (m.device) {
            m.context = alcCreateContext(m.device, nullptr);
            if (!m.context || !alcMakeContextCurrent(m.context)) {
                // Undoes a half-made setup, so that a non-null device implies a usable context;
                // the other methods test the device alone.
                if (m.context) alcDestroyContext(m.context);
                m.context = nullptr;
                alcCloseDevice(m.device);
                m.device = nullptr;
            }
        }
    }
    if (!m.device) {
        Log::Info(kTag, "no sound device; running silent");
        return false;
    }
    // Distance attenuation is computed per player (RolloffGain); OpenAL only pans.
    alDistanceModel(AL_NONE);
    const ALCchar* n = alcGetString(m.device, ALC_DEVICE_SPECIFIER);
    m.name = n ? n : "";
    if (alcIsExtensionPresent(m.device, "ALC_SOFT_pause_device")) {
        m.pauseDevice = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
            alcGetProcAddress(m.device, "alcDevicePauseSOFT"));
        m.resumeDevice = reinterpret_cast<LPALCDEVICERESUMESOFT>(
            alcGetProcAddress(m.device, "alcDeviceResumeSOFT"));
    }
    Log::Info(kTag, "sound device: {}", m.name);
    return true;
}

bool AudioSystem::hasDevice() const {
    return impl_->device != nullptr;
}
std::string AudioSystem::deviceName() const {
    return impl_->name;
}
// Counts draining voices too: with 10 sources made and 4 idle the result is 6.
int AudioSystem::deviceVoiceCount() const {
    return int(impl_->all.size() - impl_->free.size());
}

void AudioSystem::SetMasterVolume(float volume) {
    Levels().masterVolume = Clamp01(volume);
}
float AudioSystem::masterVolume() {
    return Levels().masterVolume;
}
void AudioSystem::SetMuted(bool muted) {
    Levels().muted = muted;
}
bool AudioSystem::muted() {
    return Levels().muted;
}
void AudioSystem::SetSilent(bool silent) {
    Levels().silent = silent;
}
bool AudioSystem::silent() {
    return Levels().silent;
}
bool AudioSystem::libraryStarted() {
    return g_libraryStarted;
}

// With minDistance 1 and maxDistance 5, a distance of 2 gives 0.5 for Logarithmic, 0.75 for Linear
// and 0.375 for Custom. Beyond maxDistance, Logarithmic stays at 0.2 while the other two are 0.
float AudioSystem::RolloffGain(AudioRolloff mode, float distance, float minDistance,
                               float maxDistance) {
    // The lower bound avoids dividing by zero, and hi is never below lo even when the caller's
    // distances are swapped.
    const float lo = std::max(minDistance, 1e-4f);
    const float hi = std::max(maxDistance, lo);
    if (distance <= lo) return 1.f;
    switch (mode) {
        case AudioRolloff::Logarithmic:
            return lo / std::min(distance, hi);
        case AudioRolloff::Linear:
            if (distance >= hi) return 0.f;
            return 1.f - (distance - lo) / (hi - lo);
        case AudioRolloff::Custom: {
            if (distance >= hi) return 0.f;
            // Here lo < distance < hi, so floor is below 1 and the division is defined.
            // Subtracting it and rescaling makes the curve run from 1 at lo to exactly 0 at hi:
            // with lo 1 and hi 5, floor is 0.2 and distance 2 gives (0.5 - 0.2) / 0.8.
            const float floor = lo / hi;  // the plain curve's value at hi
            return (lo / distance - floor) / (1.f - floor);
        }
    }
    return 1.f;
}

// OpenAL calls act on whichever context is current, and each system has its own, so this must come
// before any source or buffer call.
void AudioSystem::Bind() {
    if (impl_->context && alcGetCurrentContext() != impl_->context)
        alcMakeContextCurrent(impl_->context);
}

// Does not look for duplicates: a player registered twice would advance twice per frame.
void AudioSystem::Register(AudioSource* s) {
    sources_.push_back(s);
}
void AudioSystem::Unregister(AudioSource* s) {
    auto it = std::find(sources_.begin(), sources_.end(), s);
    if (it != sources_.end()) sources_.erase(it);
}
// Listeners keep the order in which they were added, and Place uses the front one.
void AudioSystem::AddListener(AudioListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end())
        listeners_.push_back(l);
}
void AudioSystem::RemoveListener(AudioListener* l) {
    auto it = std::find(listeners_.begin(), listeners_.end(), l);
    if (it != listeners_.end()) listeners_.erase(it);
}

unsigned AudioSystem::AcquireVoice() {
    Impl& m = *impl_;
    if (!m.device) return 0;
    Bind();
    if (!m.free.empty()) {
        ALuint v = m.free.back();
        m.free.pop_back();
        return v;
    }
    if (int(m.all.size()) >= kMaxDeviceVoices) return 0;
    // Clears any older error, so that the check below reports on alGenSources alone.
    alGetError();
    ALuint v = 0;
    alGenSources(1, &v);
    if (alGetError() != AL_NO_ERROR) return 0;
    // Every voice is placed relative to the listener (see Place).
    alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
    m.all.push_back(v);
    return v;
}

// Detaching the buffer lets it be deleted later. Gain, pitch and position are left as they are,
// since StartVoice sets them again before the next play.
void AudioSystem::ReleaseVoice(unsigned voice) {
    if (!voice || !impl_->device) return;
    Bind();
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
    alSourcei(voice, AL_LOOPING, AL_FALSE);
    impl_->free.push_back(voice);
}

// Ownership passes to the draining list. The caller must not release the voice as well, or it
// would enter the free list twice and be given to two players.
void AudioSystem::DrainVoice(unsigned voice, std::shared_ptr<const AudioClip> clip) {
    if (!voice || !impl_->device) return;
    Bind();
    // A voice whose clip time ran out may still be sounding its last samples (frames and
    // the device's clock drift apart a little); it goes back to the pool once silent.
    alSourcei(voice, AL_LOOPING, AL_FALSE);
    impl_->draining.push_back({voice, std::move(clip)});
}

// Returns 0 when there is nothing to play. Failures are not cached, so the next play of the clip
// tries again.
unsigned AudioSystem::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    Impl& m = *impl_;
    if (!m.device || !clip || clip->empty()) return 0;
    auto it = m.buffers.find(clip->serial());
    if (it != m.buffers.end()) return it->second.id;
    const std::vector<int16_t>& samples = clip->samples();  // decodes a file clip
    if (samples.empty()) return 0;                          // its file could not be read (logged)
    Bind();
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, or 176400 bytes.
    // The upload must come before ReleaseSamples, which empties the vector that `samples` refers
    // to.
    alBufferData(id, format, samples.data(), ALsizei(samples.size() * sizeof(int16_t)),
                 clip->frequency());
    if (ALenum err = alGetError(); err != AL_NO_ERROR) {
        Log::Error(kTag, "{}: the sound device refused the clip (error {:#x})", clip->name(),
                   unsigned(err));
        alDeleteBuffers(1, &id);
        return 0;
    }
    // The device has its own copy now; a clip read from a file can decode again if
    // anyone asks for its samples.
    clip->ReleaseSamples();
    m.buffers[clip->serial()] = {clip, id};
    return id;
}

// The buffer is fetched first, so a clip that cannot play takes no source. Settings go in before
// the play call, so the first samples already have the right gain and place.
unsigned AudioSystem::StartVoice(const std::shared_ptr<const AudioClip>& clip,
                                 const VoiceParams& p) {
    unsigned buffer = BufferFor(clip);
    if (!buffer) return 0;
    unsigned v = AcquireVoice();
    if (!v) return 0;
    alSourcei(v, AL_BUFFER, ALint(buffer));
    SetVoice(v, p);
    alSourcePlay(v);
    return v;
}

// Does not bind the context itself: StartVoice has it current from AcquireVoice, and EndOfFrame
// binds before it calls Sync.
void AudioSystem::SetVoice(unsigned voice, const VoiceParams& p) {
    if (!voice) return;
    alSourcef(voice, AL_GAIN, Clamp01(p.gain));
    alSourcef(voice, AL_PITCH, p.pitch);
    alSourcei(voice, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // World: right +x, up +y, forward +z. OpenAL: right +x, up +y, forward -z.
    alSource3f(voice, AL_POSITION, p.relative.x, p.relative.y, -p.relative.z);
}

void AudioSystem::PauseVoice(unsigned voice) {
    if (!voice || !impl_->device) return;
    Bind();
    alSourcePause(voice);
}

void AudioSystem::ResumeVoice(unsigned voice) {
    if (!voice || !impl_->device) return;
    Bind();
    ALint state = 0;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    // alSourcePlay restarts a source that is already playing or has stopped, so only a paused one
    // may be resumed.
    if (state == AL_PAUSED) alSourcePlay(voice);
}

// Gives the player's position in the listener's own axes and its distance gain. For a 2D player
// the offset is zero, which puts the sound at the listener.
void AudioSystem::Place(const AudioSource& s, vec3& relative, float& gain) const {
    const float blend = Clamp01(s.spatialBlend);
    relative = vec3(0.f);
    gain = 1.f;
    if (blend <= 0.f) return;
    vec3 earPos(0.f);
    quat earRot(1, 0, 0, 0);
    if (!listeners_.empty()) {
        earPos = listeners_.front()->node().position();
        earRot = listeners_.front()->node().rotation();
    }
    const vec3 offset = s.node().position() - earPos;
    const float d = glm::length(offset);
    // Blend pulls the sound towards the listener and the gain towards 1: a roll-off of 0.25 at
    // blend 0.5 gives 0.625.
    relative = (glm::inverse(earRot) * offset) * blend;
    gain = LerpUnclamped(1.f, RolloffGain(s.rolloffMode, d, s.minDistance, s.maxDistance), blend);
}

void AudioSystem::EndOfFrame() {
    Impl& m = *impl_;
    const float dt = scene_.clock().unscaledDeltaTime;
    const int frame = scene_.clock().frameCount;
    // Runs before the device check, so clips also reach their end when there is no sound.
    for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Advance(dt, frame);
    if (!m.device) return;
    Bind();
    const AudioLevels& levels = Levels();
    const float gain = levels.muted ? 0.f : levels.masterVolume;
    if (gain != m.appliedGain) {
        alListenerf(AL_GAIN, gain);
        m.appliedGain = gain;
    }
    for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Sync();
    for (size_t i = 0; i < m.draining.size();) {
        ALint state = 0;
        alGetSourcei(m.draining[i].voice, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) {
            ++i;
            continue;
        }
        // The last entry then fills the gap and `i` stays put, so the moved entry is checked in
        // this same pass.
        ReleaseVoice(m.draining[i].voice);
        m.draining[i] = std::move(m.draining.back());
        m.draining.pop_back();
    }
    // Device copies of clips nothing holds any more (released assets).
    if (frame % 120 == 0) {
        for (auto it = m.buffers.begin(); it != m.buffers.end();) {
            // A draining entry holds its clip strongly, so a buffer that is still sounding out
            // there cannot expire.
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                it = m.buffers.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Without the pause extension both pointers are null and the device simply keeps running.
void AudioSystem::OnApplicationPause(bool paused) {
    // The whole device holds while the application is in the background; players keep
    // their state.
    Impl& m = *impl_;
    if (!m.device) return;
    if (paused && m.pauseDevice) m.pauseDevice(m.device);
    if (!paused && m.resumeDevice) m.resumeDevice(m.device);
}

}  // namespace platform
