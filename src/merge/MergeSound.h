// The grid's sound effects go through the service hub's sound manager; without a hub
// (logic tests, a scene built without services) they are skipped. The pitch is drawn
// from the game's one random source either way, so a run replays the same draws.
#pragma once

namespace Quavel {

// Plays `song` at `volume` with a pitch drawn uniformly from [pitchMin, pitchMax],
// key "" and delay 0.03 s.
void PlayMergeEffect(const char* song, float volume, float pitchMin, float pitchMax);

}  // namespace Quavel
