/*
 * Picks the sound that fits the player's sample and hands it to the sound manager with a freshly
 * drawn pitch. Play chooses between its two arguments through Current() and stays silent for None.
 * PlaySpatial never asks for the current set, so its caller must choose first. Both do nothing
 * further when Manager() returns null.
 */
#include "battle/BattleSounds.h"

#include "flow/Game.h"
#include "platform/core/Random.h"
#include "platform/scene/Node.h"
#include "services/QVManager.h"
#include "services/SoundManager.h"

namespace Quavel {

using namespace platform;

GameUtils::SoundManager* BattleSounds::Manager() {
    auto* hub = QVBehaviour::QVMANAGER.get();
    return hub ? hub->soundManager.get() : nullptr;
}

SoundSet BattleSounds::Current() {
    Game* g = QVBehaviour::GAME.get();
    if (!g) return SoundSet::Standard;
    // Tested before the merge-only flag: with both on, the answer must be Cartoon, not None.
    if (g->ABCartoonishSound()) return SoundSet::Cartoon;
    if (g->ABOnlyMergeSound()) return SoundSet::None;
    return SoundSet::Standard;
}

bool BattleSounds::LoopsOff() {
    Game* g = QVBehaviour::GAME.get();
    return g && (g->ABOnlyMergeSound() || g->ABCartoonishSound() || g->ABNoMotorNoDrive());
}

void BattleSounds::Play(const BattleSound& standard, const BattleSound& cartoon) {
    SoundSet set = Current();
    if (set == SoundSet::None) return;
    const BattleSound& s = set == SoundSet::Cartoon ? cartoon : standard;
    // Drawn before the manager is looked up, so a draw is used even when nothing can play.
    float pitch = Random::Range(s.pitchMin, s.pitchMax);
    if (auto* sm = BattleSounds::Manager()) sm->PlayEffect(s.song, s.volume, pitch, "", 0.03f);
}

void BattleSounds::PlaySpatial(const BattleSound& s, Node& parent, float maxDistance) {
    float pitch = Random::Range(s.pitchMin, s.pitchMax);
    if (auto* sm = BattleSounds::Manager())
        sm->PlayEffect(s.song, {.volume = s.volume,
                                .pitch = pitch,
                                .key = KeyOf(parent),
                                .spacialParent = &parent,
                                .spacialMaxDistance = maxDistance});
}

std::string BattleSounds::KeyOf(const Object& o) {
    return std::to_string(o.GetInstanceID());
}

}  // namespace Quavel
