/*
 * Runs each voice on a software clock and mirrors it on a device source when one is available.
 * Starting a voice resets its clock and asks AudioSystem for a source; handle 0 means none was
 * given, and the voice then runs its course silently. Once a frame AudioSystem::EndOfFrame calls
 * Advance, which moves the clocks and ends finished voices, then Sync, which sends the current
 * settings to the device.
 */
#include "platform/audio/AudioSource.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

#include <cmath>

namespace platform {

namespace {
// Pitch range the device accepts; a pitch of 0 or below would stop the clock.
float DevicePitch(float pitch) {
    // Advance scales clip time by this same clamped value, so the clock and the device run at one
    // rate: a pitch of 0 becomes 0.01 in both.
    return Clamp(pitch, 0.01f, 8.f);
}
}  // namespace

// Registers on first use, so a player that has never needed the system is not visited at the end
// of the frame.
AudioSystem& AudioSource::System() {
    if (!system_) system_ = &scene().GetOrAddSystem<AudioSystem>();
    if (!registered_) {
        system_->Register(this);
        registered_ = true;
    }
    return *system_;
}

bool AudioSource::StartVoice(Voice& v, bool looping) {
    AudioSystem& sys = System();
    v.time = 0.0;
    v.paused = false;
    v.startFrame = scene().clock().frameCount;
    v.device = 0;
    // Having no device is not a failure: the voice keeps handle 0 and Advance still times and ends
    // it.
    if (!sys.EnsureDevice()) return true;
    AudioSystem::VoiceParams p;
    float distanceGain = 1.f;
    sys.Place(*this, p.relative, distanceGain);
    p.gain = Clamp01(volume) * v.scale * distanceGain;
    p.pitch = DevicePitch(pitch);
    p.loop = looping;
    v.device = sys.StartVoice(v.clip, p);
    return true;
}

// A cut voice gives its source back at once; otherwise the source drains so its last samples are
// heard. The clip is handed over before the reset below drops this voice's reference to it.
void AudioSource::EndVoice(Voice& v, bool cut) {
    if (v.device && system_) {
        if (cut) {
            system_->ReleaseVoice(v.device);
        } else {
            system_->DrainVoice(v.device, v.clip);
        }
    }
    v = Voice{};
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warn("Audio", "{}: cannot play a disabled player", node().Path());
        return;
    }
    // The old voice ends before the clip is checked, so Play with a null or empty clip acts as a
    // stop for the main voice.
    if (main_.clip) EndVoice(main_, true);
    held_ = false;
    if (!clip || clip->empty()) return;
    main_.clip = clip;
    StartVoice(main_, loop);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        Log::Warn("Audio", "{}: cannot play a disabled player", node().Path());
        return;
    }
    if (!oneShot || oneShot->empty()) return;
    Voice v;
    v.clip = std::move(oneShot);
    v.scale = std::max(volumeScale, 0.f);
    StartVoice(v, false);
    shots_.push_back(std::move(v));
}

void AudioSource::Pause() {
    auto hold = [&](Voice& v) {
        if (v.paused) return;
        v.paused = true;
        if (system_) system_->PauseVoice(v.device);
    };
    if (main_.clip) hold(main_);
    for (auto& s : shots_) hold(s);
}

void AudioSource::UnPause() {
    auto resume = [&](Voice& v) {
        if (!v.paused) return;
        v.paused = false;
        // While the component is disabled only the pause flag is cleared; OnEnable resumes the
        // device later.
        if (system_ && !held_) system_->ResumeVoice(v.device);
    };
    if (main_.clip) resume(main_);
    for (auto& s : shots_) resume(s);
}

void AudioSource::Stop() {
    if (main_.clip) EndVoice(main_, true);
    for (auto& s : shots_) EndVoice(s, true);
    shots_.clear();
    held_ = false;
}

bool AudioSource::isPlaying() const {
    if (main_.clip && !main_.paused && !held_) return true;
    for (const auto& s : shots_) {
        if (!s.paused) return true;
    }
    return false;
}

bool AudioSource::isPaused() const {
    if (main_.clip && main_.paused) return true;
    for (const auto& s : shots_) {
        if (s.paused) return true;
    }
    return false;
}

float AudioSource::time() const {
    return main_.clip ? float(main_.time) : 0.f;
}

float AudioSource::DistanceGain() {
    vec3 relative;
    float gain = 1.f;
    System().Place(*this, relative, gain);
    return gain;
}

void AudioSource::Advance(float realDt, int frame) {
    const double step = double(realDt) * double(DevicePitch(pitch));
    // True while the voice still sounds after this frame's step.
    auto run = [&](Voice& v, bool looping) {
        // A voice started this frame is skipped, since the frame's delta covers time before it
        // began.
        if (v.paused || v.startFrame == frame) return true;
        v.time += step;
        const double len = v.clip->length();
        if (v.time < len) return true;
        if (looping && len > 0.0) {
            // Keeps the overshoot: with a 2 s clip, a time of 2.3 becomes 0.3, so the clock does
            // not lag behind the looping device source.
            v.time = std::fmod(v.time, len);
            return true;
        }
        return false;
    };
    if (main_.clip && !held_ && !run(main_, loop)) EndVoice(main_, false);
    for (size_t i = 0; i < shots_.size();) {
        if (run(shots_[i], false)) {
            ++i;
            continue;
        }
        EndVoice(shots_[i], false);
        // The next one-shot slides into this slot, so the index stays put.
        shots_.erase(shots_.begin() + std::ptrdiff_t(i));
    }
}

void AudioSource::Sync() {
    // Uses the cached pointer instead of System(), so a player that has not played creates and
    // registers nothing here.
    if (!system_ || (!main_.device && shots_.empty())) return;
    AudioSystem::VoiceParams p;
    float distanceGain = 1.f;
    system_->Place(*this, p.relative, distanceGain);
    p.pitch = DevicePitch(pitch);
    const float base = Clamp01(volume) * distanceGain;
    if (main_.device) {
        p.gain = base;
        p.loop = loop;
        system_->SetVoice(main_.device, p);
    }
    p.loop = false;
    for (const auto& s : shots_) {
        if (!s.device) continue;
        p.gain = base * s.scale;
        system_->SetVoice(s.device, p);
    }
}

void AudioSource::OnEnable() {
    if (!held_) return;
    held_ = false;
    // A voice that was also paused by Pause stays silent until UnPause.
    if (main_.clip && !main_.paused && system_) system_->ResumeVoice(main_.device);
}

void AudioSource::OnDisable() {
    for (auto& s : shots_) EndVoice(s, true);
    shots_.clear();
    if (main_.clip) {
        held_ = true;
        if (system_) system_->PauseVoice(main_.device);
    }
}

// Also called by the destructor. A second call finds no voices and a cleared registration flag, so
// it does nothing.
void AudioSource::OnDestroy() {
    Stop();
    if (registered_ && system_) system_->Unregister(this);
    registered_ = false;
}

AudioSource::~AudioSource() {
    OnDestroy();
}

}  // namespace platform
