// The battle's scene pieces: the player tank's body, shot and damage effects, the
// explosion area in the effects catalogue, and the twin-stick controls on the battle
// overlay. BuildBattle runs after the game flow is built (it rigs PLAYER and
// GAME->menuGame).
#pragma once

#include "platform/scene/Scene.h"

namespace Quavel {
class MenuGame;
class Player;
class TankController;
}  // namespace Quavel

namespace content {

// Layout of the battle controls on the 1248 × 2688 portrait canvas, for thumbs: the
// move stick low on the left, the turret stick low on the right, the fire button
// above the turret stick and a little inward, within reach of the right thumb. All
// clear the banner strip at the bottom of the screen (about 190 units).
inline constexpr float kStickSize = 400.f;
inline constexpr platform::vec2 kStickMargin{70.f, 250.f};  // from the bottom corners
inline constexpr float kFireSize = 270.f;
inline constexpr platform::vec2 kFireMargin{150.f, 720.f};  // from the bottom-right corner
// The player's name between the sticks (the 3D deck that mirrored the sticks is gone:
// it had no room between them on a narrow screen and told the player nothing new).
inline constexpr float kNamePlateWidth = 270.f;

// The player's shot (a Bullet, explosive, on a gravity-free body) and the explosion
// area it leaves (an ExplosionImpact on a growing trigger sphere).
const platform::Template& PlayerShotTemplate();
const platform::Template& ExplosionAreaTemplate();
// The floating damage number of the effects catalogue ("DamageNumber").
const platform::Template& DamageNumberTemplate();

// The player tank's body (collider, tag "Tank", parked kinematic), its shot, its
// ten damage effects, the ring under it and the aim line.
void RigPlayer(Quavel::Player& player);
// The two sticks, the fire button with its reload sweep and the TankController with
// its deck, under `parent` (the battle overlay's controls node).
Quavel::TankController* BuildBattleControls(platform::Node& parent);
// The battle's view: the framing camera, the scenery that fades out of the line of
// sight, the edge arrows, the ring's visibility (node "BattleView").
void BuildBattleView(platform::Scene& scene, Quavel::MenuGame& menu,
                     Quavel::TankController& controls);

// Rigs PLAYER (body, collider, tag, shot, damage effects), adds the explosion area to
// the effects catalogue, builds the controls under GAME->menuGame->controls, and
// installs the arena builder. Logs and skips what is missing.
void BuildBattle(platform::Scene& scene);

}  // namespace content
