// Game: the one component that owns the game's phase, registry entry GAME.
//
// The loop: Home (merge grid and forge) -> Playing (battle) -> Win or Lose -> Home.
// Writing `state` performs a transition: the new state is stored, onStateChange is
// raised synchronously (subscribers already see the new state), then the state's own
// steps run:
//   Home     hide the menus, show the home screen, replace the arena map (Reset), back
//            to the forge and the grid view (ActivationForge)
//   Playing  report the game start, show the battle overlay, into battle
//            (ActivationMap: assemble the tank, save forge and grid, battle camera,
//            the tank's part models shown again 0.1 s of game time later)
//   Lose     report the end (lost), show the defeat screen
//   Win      forget the map choice, report the end (won), advance the level, show the
//            win screen
// Writing the current state again does nothing at all. The battle ends only through
// Win() / Lose(), which do nothing unless the state is Playing; they queue the reward
// parts in the chest after the transition has run (so the chest, which empties its
// queue on entering a result state, keeps them until the next Home).
//
// Other single objects are reached through the references below, which the scene
// fills (src/content/ wires them); the arena is made by Reset on every entry to Home.
//
// The arena: Game clones the template chosen by RESOURCESMANAGER->GetMap() for the
// level under its own node on Home, keeps the clone's root as mapNode(), and destroys
// it on the next Home. Nothing is called on it here: the battle's Map on that root
// runs its own battle (its enemies, the win check calling GAME->Win()) and is read by
// the battle as Map::Current().
#pragma once

#include "foundation/QVBehaviour.h"
#include "platform/scene/Event.h"

#include <cstdint>

namespace Quavel {

class MenuHome;
class MenuGame;
class MenuWin;
class MenuLose;
class ForgeMenu;
class VfxManager;
class ChestManager;
class GridManagerExample;

class Game : public QVBehaviour {
public:
    enum class States : int32_t { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };

    // Raised on every change of phase, with the new state, before the state's steps.
    platform::Event<States> onStateChange;

    Ref<MenuHome> menuHome;
    Ref<MenuGame> menuGame;
    Ref<MenuLose> menuLose;
    Ref<MenuWin> menuWin;
    Ref<ForgeMenu> menuForge;
    Ref<platform::Node> bin;  // container of effects and other short-lived objects
    Ref<VfxManager> vfxManager;
    Ref<ChestManager> chestManager;
    Ref<GridManagerExample> grid;  // the merge grid host; its `win` records the last result

    States state() const { return _state; }
    // The registered game (GAME) is in a battle's Playing state; false before it exists.
    static bool IsPlaying() { return GAME && GAME->state() == States::Playing; }
    // Performs the transition to s (nothing when s is the current state).
    void set_state(States s);
    // The state before the last transition (None before and right after start-up).
    States previousState() const { return _previousState; }
    // The root of the arena clone now in the scene (none until the first Home).
    platform::Node* mapNode() const { return _mapNode.get(); }

    // End of battle (no effect outside Playing).
    void Win();
    void Lose();

    // Steps of the transitions.
    void Reset();
    void ActivationForge();
    void ActivationMap();
    void HideAllMenus();

    // Reward tier of the third part of a win, by the level stored after the increment
    // (both bounds included): 1-5 -> 1; 6-7 -> 1..2; 8-9 -> 2..4; 10-11 -> 3..5;
    // 12 and above, or below 1 -> 4..5.
    static int WinRewardTier(int level);
    // Consolation parts of a defeat: max(1, deadCount - 1).
    static int LoseRewardCount(int deadCount);
    // Enemy tanks destroyed in this battle (the battle screen's ranking), 0 without one.
    int DeadCount() const;

    // A/B sample questions (the player's sample, fixed for the run).
    bool ABOnlyMergeSound() const;   // "ab-OnlyMergeSound": no battle effects, no motor loops
    bool ABCartoonishSound() const;  // "ab-CartoonishSound": lighter battle sounds, no loops
    bool ABNoMotorNoDrive() const;   // "ab-NoMotorNoDrive": no engine and drive loops
    bool ABSOUND() const;            // "ab-SoundBase": the sound button also pauses the loops
    bool ABSTATS() const;            // "ab-stats": asked by no game path
    // In any of the four sound samples: sound effects exist, the battle sound button shows.
    bool InAnySoundSample() const;

    void Awake() override;
    // first frame: enter Home, then switch sound effects by the A/B sample
    void Start() override;

private:
    States _state = States::None;
    States _previousState = States::None;
    Ref<platform::Node> _mapNode;
};

}  // namespace Quavel
