/*
 * Drives the phase changes of the game: set_state stores the new phase, tells the subscribers,
 * then runs that phase's steps on menus, arena, forge, camera and services. Start makes the first
 * entry into Home, and Win and Lose end a battle by calling set_state and then queueing rewards in
 * the chest. Home and Playing mirror each other: ActivationForge makes a fresh display tank, and
 * ActivationMap hands that tank to the player. The order inside a transition matters, since later
 * steps read the level, map and tank that earlier ones changed. Missing managers or menus are
 * skipped one by one, so a partly wired scene still changes phase.
 */
#include "flow/Game.h"

#include "flow/BattleLinks.h"
#include "flow/Cam.h"
#include "flow/ChestManager.h"
#include "flow/MenuGame.h"
#include "flow/MenuHome.h"
#include "flow/MenuLose.h"
#include "flow/MenuWin.h"
#include "flow/VfxManager.h"
#include "forge/ForgeMenu.h"
#include "forge/Tank.h"
#include "foundation/DataManager.h"
#include "foundation/MapAsset.h"
#include "foundation/ResourcesManager.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeGrid.h"
#include "merge/MergeTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/device/Device.h"
#include "services/ABTestingManager.h"
#include "services/QVConfig.h"
#include "services/QVManager.h"
#include "services/SoundManager.h"

#include <algorithm>

namespace Quavel {

using namespace platform;
using GameUtils::QVManager;

void Game::Awake() {
    QVBehaviour::Awake();
    set_game(this);
}

void Game::Start() {
    // A stored level below 1 cannot come from play (levels start at 1 and only grow),
    // nor one past the last level: the record is damaged, and the level starts again
    // at 1 (or plays on at the last level).
    if (DATAMANAGER) {
        // The raw record is compared with what GetLevel makes of it, so a difference means the
        // record was out of range. A stored 0 read as level 1 logs "starting again", as 0 < 1.
        // Writing the usable level back keeps the two equal from then on.
        const int stored = DATAMANAGER->GetInt(DataManager::LEVEL, DataManager::DEFAULT_LEVEL);
        const int level = DATAMANAGER->GetLevel();
        if (stored != level) {
            Log::Error("Game", "stored level {} is damaged; {} at level {}", stored,
                       stored < level ? "starting again" : "playing on", level);
            DATAMANAGER->SetInt(DataManager::LEVEL, level);
        }
    }
    set_state(States::Home);
    if (QVManager* hub = QVMANAGER.get(); hub && hub->qvConfig)
        hub->qvConfig->SoundEffect = InAnySoundSample();
}

void Game::set_state(States s) {
    if (s == _state) return;
    _previousState = _state;
    _state = s;
    // A battle may go a while without a touch: the phone's screen must not lock then.
    platform::Device::KeepScreenOn(s == States::Playing);
    // On a win the subscribers run before NextLevel below, so they still read the level that was
    // just beaten.
    onStateChange.Raise(s);
    QVManager* hub = QVMANAGER.get();
    switch (s) {
        case States::Home:
            HideAllMenus();
            if (menuHome) static_cast<QVBehaviour*>(menuHome.get())->Display();
            Reset();
            ActivationForge();
            break;
        case States::Playing:
            if (hub) hub->OnGameStarted(DATAMANAGER ? DATAMANAGER->GetLevel() : 1);
            HideAllMenus();
            if (menuGame) static_cast<QVBehaviour*>(menuGame.get())->Display();
            ActivationMap();
            break;
        case States::Lose:
            if (hub) hub->OnGameFinished(false, 0);
            HideAllMenus();
            if (menuLose) static_cast<QVBehaviour*>(menuLose.get())->Display();
            break;
        case States::Win:
            // Only a win clears mapLast. A defeat leaves it as it is for the GetMap call of the
            // next Reset.
            if (RESOURCESMANAGER) RESOURCESMANAGER->mapLast.reset();
            // Reported before the level advances, so a level read during the report is the one
            // that was won.
            if (hub) hub->OnGameFinished(true, 0);
            if (DATAMANAGER) DATAMANAGER->NextLevel();
            HideAllMenus();
            if (menuWin) static_cast<QVBehaviour*>(menuWin.get())->Display();
            break;
        case States::None:
            break;
    }
}

void Game::HideAllMenus() {
    if (menuHome) static_cast<QVBehaviour*>(menuHome.get())->Hide();
    if (menuGame) static_cast<QVBehaviour*>(menuGame.get())->Hide();
    if (menuLose) static_cast<QVBehaviour*>(menuLose.get())->Hide();
    if (menuWin) static_cast<QVBehaviour*>(menuWin.get())->Hide();
}

void Game::Reset() {
    // The old arena is given up before anything can fail, so after an early return mapNode() is
    // null rather than a destroyed clone.
    if (_mapNode) scene().Destroy(_mapNode.get());
    _mapNode.reset();
    if (!RESOURCESMANAGER) {
        Log::Error("Game", "no resources manager: no arena map");
        return;
    }
    auto asset = RESOURCESMANAGER->GetMap();
    if (!asset || !asset->tmpl) {
        Log::Error("Game", "no arena map template for level {}",
                   DATAMANAGER ? DATAMANAGER->GetLevel() : 1);
    } else {
        _mapNode = scene().Instantiate(asset->tmpl, &node());
    }
    // Done after the swap, when the old clone is released and the new one is already in the scene.
    RESOURCESMANAGER->UnloadUnusedAssets();
}

void Game::ActivationForge() {
    if (IPlayerLink* player = LinkOf<IPlayerLink>(PLAYER)) player->StopFX();
    ForgeMenu* forge = menuForge.get();
    // After a battle this is the tank ActivationMap passed on, if the forge still refers to it. It
    // goes before CreateNewPrefab so that two tanks never stand side by side.
    if (forge && forge->currentTank) scene().Destroy(&forge->currentTank->node());
    if (forge) {
        forge->CreateNewPrefab();
        forge->node().SetActive(true);
    }
    if (menuGame && menuGame->controls) menuGame->controls->SetActive(false);
    if (CAM) CAM->AttachToGrid();
    if (forge) forge->RetrieveInfo();
}

void Game::ActivationMap() {
    ForgeMenu* forge = menuForge.get();
    // The display tank is assembled under the player (Tank::BuildTank, stats applied).
    if (forge && forge->currentTank) {
        // The tank is handed over while the forge is still active, and SetUpTank follows only once
        // the player has it. Without a player link the tank is still assembled, just not attached
        // to one.
        if (IPlayerLink* player = LinkOf<IPlayerLink>(PLAYER)) {
            player->TakeTank(*forge->currentTank);
        } else {
            forge->currentTank->BuildTank();
        }
    }
    if (forge) forge->node().SetActive(false);
    if (menuGame && menuGame->controls) menuGame->controls->SetActive(true);
    if (IPlayerLink* player = LinkOf<IPlayerLink>(PLAYER)) player->SetUpTank();
    if (GridManagerExample* host = grid.get()) {
        host->StoreForgeObjects();
        if (host->_grid) host->_grid->Save();
    }
    if (CAM) CAM->AttachToTank();
    // The callback captures nothing and looks the player up again, because the link may be gone by
    // the time it runs.
    InvokeCallback(0.1f, [] {
        if (IPlayerLink* player = LinkOf<IPlayerLink>(PLAYER)) player->GiveUpSetActive();
    });
}

// Above level 5 the tier is drawn anew on each call, so Win asks once and uses that one result.
int Game::WinRewardTier(int level) {
    // Random::Range is [min, max): the upper bounds below are one past the table's.
    if (level >= 1 && level <= 5) return 1;
    if (level == 6 || level == 7) return Random::Range(1, 3);
    if (level == 8 || level == 9) return Random::Range(2, 5);
    if (level == 10 || level == 11) return Random::Range(3, 6);
    return Random::Range(4, 6);
}

// The floor of 1 covers low counts: 0, 1 and 2 destroyed tanks all give one part, while 4 give
// three.
int Game::LoseRewardCount(int deadCount) {
    return std::max(1, deadCount - 1);
}

int Game::DeadCount() const {
    return menuGame && menuGame->deadCount ? menuGame->deadCount() : 0;
}

void Game::Win() {
    // The first end of a battle wins: a later Win or Lose finds another state and returns, so
    // rewards are queued once.
    if (_state != States::Playing) return;
    set_state(States::Win);
    if (grid) grid->win = true;
    ChestManager* chest = chestManager.get();
    if (chest) {
        chest->AddItemToSpawn(MergeFamily::CubeTest, 0);
        chest->AddItemToSpawn(MergeFamily::CubeTest, 0);
    }
    if (QVManager* hub = QVMANAGER.get(); hub && hub->soundManager)
        hub->soundManager->PlayEffect("Win", 1.f, 1.f, "", 0.03f);
    // Read after set_state, hence for the level already advanced: beating level 5 and moving to 6
    // draws tier 1 or 2 instead of the fixed 1.
    const int tier = WinRewardTier(DATAMANAGER ? DATAMANAGER->GetLevel() : 1);
    if (chest) chest->AddItemToSpawn(MergeFamily::CubeTest, tier);
}

void Game::Lose() {
    if (_state != States::Playing) return;
    // Counted before the transition, whose subscribers and menu changes could otherwise affect the
    // battle screen's number.
    const int dead = DeadCount();
    set_state(States::Lose);
    if (QVManager* hub = QVMANAGER.get(); hub && hub->soundManager)
        hub->soundManager->PlayEffect("Lose", 1.f, 1.f, "", 0.03f);
    if (grid) grid->win = false;
    if (ChestManager* chest = chestManager.get()) {
        for (int i = 0; i < LoseRewardCount(dead); ++i)
            chest->AddItemToSpawn(MergeFamily::CubeTest, 0);
    }
}

namespace {
// Without a hub or its A/B manager the answer is no, which leaves the player outside all samples.
bool IsSample(const char* name) {
    QVManager* hub = QVBehaviour::QVMANAGER.get();
    return hub && hub->abTestingManager && hub->abTestingManager->IsPlayerSample(name);
}
}  // namespace

bool Game::ABOnlyMergeSound() const {
    return IsSample("ab-OnlyMergeSound");
}
bool Game::ABCartoonishSound() const {
    return IsSample("ab-CartoonishSound");
}
bool Game::ABNoMotorNoDrive() const {
    return IsSample("ab-NoMotorNoDrive");
}
bool Game::ABSOUND() const {
    return IsSample("ab-SoundBase");
}
bool Game::ABSTATS() const {
    return IsSample("ab-stats");
}
bool Game::InAnySoundSample() const {
    return ABOnlyMergeSound() || ABCartoonishSound() || ABNoMotorNoDrive() || ABSOUND();
}

}  // namespace Quavel
