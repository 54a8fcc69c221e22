// BattleSounds: the battle's two sound sets (standard and cartoon), chosen by the
// player's A/B sample, and the keys of looping and spatial sounds.
//
// The standard set plays unless "ab-OnlyMergeSound" or "ab-CartoonishSound" is on; the
// cartoon set plays when "ab-CartoonishSound" is on (even together with the other);
// under "ab-OnlyMergeSound" alone the battle is silent. Looping sounds (engine, drive)
// stop under any of the three sound samples.
#pragma once

#include <string>

namespace platform {
class Object;
class Node;
}  // namespace platform

namespace Quavel::GameUtils {
class SoundManager;
}  // namespace Quavel::GameUtils

namespace Quavel {

enum class SoundSet { None, Standard, Cartoon };

// One sound of a set: the song and its volume; the pitch is drawn in [pitchMin, pitchMax].
struct BattleSound {
    const char* song;
    float volume;
    float pitchMin;
    float pitchMax;
};

namespace BattleSounds {
// The service hub's sound manager; none before the hub is up (tests, start-up).
GameUtils::SoundManager* Manager();
SoundSet Current();
// Any of the three sound samples is on: no engine or drive loop.
bool LoopsOff();
// Plays the sound of the current set (plain form, key "", delta 0.03).
void Play(const BattleSound& standard, const BattleSound& cartoon);
// A spatial one-shot attached to `parent`, keyed by its instance number.
void PlaySpatial(const BattleSound& sound, platform::Node& parent, float maxDistance);
// The key of an object's looping and spatial sounds: its instance number in decimal.
std::string KeyOf(const platform::Object& o);
}  // namespace BattleSounds

}  // namespace Quavel
