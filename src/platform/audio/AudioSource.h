// AudioSource: a sound player on a node. One main voice (Play with `clip`, optionally
// looping) and any number of overlapping one-shots (PlayOneShot). Volume and pitch
// apply to all of them; changes take effect at the end of the frame.
//
// States: stopped -> Play -> playing -> (clip ends, not looping) -> stopped.
// Pause holds every voice where it is (isPlaying false, isPaused true); UnPause goes
// on from there; Stop ends everything and rewinds. A one-shot started while paused
// sounds (only the voices present at Pause are held). Play while playing or paused starts
// the clip again from its beginning. Disabling the component or deactivating its node
// ends the one-shots and holds the main voice, which goes on when it is enabled again.
//
// 3D: spatialBlend 0 plays flat (2D); 1 places the sound at the node's position (mono
// clips), attenuated by rolloffMode between minDistance and maxDistance (metres).
// Pitch multiplies both the tone and the speed (pitch 2: an octave up, half as long).
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Component.h"

#include <memory>
#include <vector>

namespace platform {

class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;  // what Play plays
    float volume = 1.f;                     // 0..1
    float pitch = 1.f;                      // > 0; 1 = as recorded
    bool loop = false;                      // the main voice starts again at its end
    float spatialBlend = 0.f;               // 0 = 2D, 1 = fully 3D at the node
    float minDistance = 1.f;                // metres of full volume
    float maxDistance = 500.f;              // metres where the roll-off ends
    AudioRolloff rolloffMode = AudioRolloff::Logarithmic;

    // Starts `clip` from the beginning (nothing when there is no clip or it is empty).
    void Play();
    // Plays `oneShot` once at volume × volumeScale, over whatever is playing.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.f);
    void Pause();
    void UnPause();
    void Stop();

    // A voice is sounding: playing and neither paused nor held by disabling.
    bool isPlaying() const;
    // Some voice is held by Pause.
    bool isPaused() const;
    // Seconds into the main clip (0 when stopped).
    float time() const;
    // One-shots still sounding.
    int oneShotCount() const { return int(shots_.size()); }
    // The volume factor that distance gives this player now (1 for 2D).
    float DistanceGain();

    ~AudioSource() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        float scale = 1.f;  // one-shot volume factor
        double time = 0.0;  // seconds into the clip
        bool paused = false;
        unsigned device = 0;
        int startFrame = 0;  // not advanced in the frame it started
    };

    AudioSystem& System();
    bool StartVoice(Voice& v, bool looping);
    void EndVoice(Voice& v, bool cut);  // cut: stop the device at once
    void Advance(float realDt, int frame);
    void Sync();  // pushes volume, pitch, loop and placement to the device voices

    AudioSystem* system_ = nullptr;
    bool registered_ = false;
    Voice main_;
    std::vector<Voice> shots_;
    bool held_ = false;  // disabled while the main voice played
};

}  // namespace platform
