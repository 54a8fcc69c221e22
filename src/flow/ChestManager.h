// ChestManager: the reward chest. Rewards never appear on the grid directly: battle
// results (and the first-launch gift) queue parts here, and when the player is back
// on the home screen the chest slides into view (1 s), opens (trigger "Open"), and
// 0.5 s later puts every queued part into a free grid slot, the parts leaving the
// chest 0.5 s apart and jumping to their slots (0.5 s, in-out-quad), with the
// "ChestLoot", "LootChest" (effect) and "Unselect" cues. Once the last part has landed
// the emptied chest slides back out of view (0.6 s), so it never hides the board. Every return home
// after the first launch also adds one bubble whose tier grows with the level.
//
// Earned parts are never lost:
// - the queue is stored as a JSON record ("ChestQueue") on every change and restored
//   on the next start, so a quit or a crash on the result screen keeps the rewards;
//   the start-up home delivers what was restored;
// - a part that finds no free grid slot stays in the chest: the chest stays open in
//   view with a counter of what it still holds, and the part comes out on a later
//   return home. Entering another state drops only the parts already delivered.
// The bubble is a timed offer rather than an earned part: one that finds no room is
// dropped when the player leaves home (the next return brings a new one), and it is
// never stored.
// A damaged stored queue is logged once and starts empty.
//
// Start-up order: whichever of Game and the chest starts first, the start-up entry
// into Home (from None) is handled by the chest's own first frame (the first-launch
// gift, the restored queue) and never adds a bubble; only later returns home do.
#pragma once

#include "flow/Game.h"
#include "foundation/QVBehaviour.h"
#include "merge/MergeTypes.h"

#include <string>
#include <vector>

namespace platform {
class Animator;
namespace ui {
class Text;
}
}  // namespace platform

namespace Quavel {

class MergeGridObject;
class MergeGridSlot;

class ChestManager : public QVBehaviour {
public:
    static constexpr const char* kQueueKey = "ChestQueue";
    static constexpr const char* kFirstLaunchKey = "FirstLaunch";
    static constexpr float kArriveSeconds = 1.f;
    static constexpr float kOpenSeconds = 0.5f;
    static constexpr float kItemInterval = 0.5f;
    static constexpr float kFlightSeconds = 0.5f;
    static constexpr float kLeaveSeconds = 0.6f;  // back out of view once emptied
    // Half the chest's size, metres (its scaled lid open included): what must clear the
    // screen's edge for the chest to be out of view.
    static constexpr float kChestRadius = 1.8f;
    // The most parts a stored queue may hold: a battle queues at most a handful (three
    // for a win, one less than the tanks destroyed for a loss), and they wait only while
    // the 16-cell grid is full, so 200 is dozens of battles on a full grid. A longer
    // stored queue is damage: its first 200 are kept.
    static constexpr size_t kMaxQueued = 200;

    // One queued reward as it is stored.
    struct QueuedReward {
        MergeFamily family = MergeFamily::CubeTest;
        int tier = 0;
        bool bubble = false;
    };

    Ref<platform::Node> chest;
    Ref<platform::Node> outViewPos;
    Ref<platform::Node> inViewPos;
    Ref<platform::Animator> chestAnim;  // trigger "Open"; reset: closed
    std::vector<Ref<MergeGridObject>> objectToPopList;
    // The parts queued since the last state other than Home began: what the battle that
    // just ended earned (the result cards show them). Bubbles are not in it.
    std::vector<QueuedReward> earned;
    // Optional: "+N" over the chest while it holds parts that found no slot.
    Ref<platform::ui::Text> waitingCount;
    // Optional: screen pieces that sit where the chest opens (the hint, the stats row).
    // They step aside while the chest is shown, so the chest and its parts are in front
    // of everything, and come back once it has left.
    std::vector<Ref<platform::Node>> giveWay;
    // Optional: a title over the open chest for the first-launch gift ("A gift for you!").
    Ref<platform::Node> giftTitle;

    // Queues a new part (nothing when the catalogue cannot make it).
    void AddItemToSpawn(MergeFamily fam, int tier);
    void OnStateChange(Game::States state);
    // The bubble of a return home (after the first launch).
    void LaunchPreset();
    int RandomReward() const;
    // Bubble tier by level (both bounds included): 1 -> 0; 2 -> 0..1; 3-4 -> 1..2;
    // 5 -> 0..3; 6 -> 2..3; 7 -> 2..4; 8 -> 3..5; 9 -> 3..6; 10 -> 4..7; else 3..7.
    static int RandomRewardTier(int level);
    void LootItems();
    void SendItem(MergeGridObject* item, MergeGridSlot* tempSlot);
    void FirstGameLaunch();

    // Parts waiting in the chest: queued and never delivered (a delivered part that was
    // equipped, merged or is being dragged is not in the chest any more).
    int WaitingCount() const;
    bool IsInChest(const MergeGridObject* item) const;
    // Where the chest waits: on the line from `inViewPos` through `outViewPos`, at least
    // as far out as `outViewPos` and far enough that the whole chest is off the main
    // camera's picture at the screen's current shape (a wide window sees further to the
    // sides than the portrait layout the spot was authored for).
    platform::vec3 OutOfViewPosition() const;
    // Whether the chest is in view or on its way in or out (not waiting off screen).
    bool IsChestShown() const { return _shown; }
    bool IsDelivering() const { return _delivering; }
    std::vector<QueuedReward> StoredQueue() const;
    // The stored queue's text, read (at most kMaxQueued entries, one line when longer;
    // false with the reason for a damaged text) and written; `key` names it in messages.
    static bool ParseQueue(const std::string& text, const std::string& key,
                           std::vector<QueuedReward>* out, std::string* error);
    static std::string QueueText(const std::vector<QueuedReward>& rewards);

    void Start() override;
    void LateUpdate() override;

private:
    MergeGridObject* Make(const QueuedReward& r);
    void Enqueue(MergeGridObject* item, bool bubble);
    void StoreQueue();
    void RestoreQueue();
    void Hold(MergeGridObject* item);
    void StopDelivery();
    void PutOutOfView();
    void PlaceQueued();

    std::vector<bool> _bubbleFlags;  // parallel to objectToPopList
    std::vector<Ref<MergeGridObject>> _inFlight;
    std::vector<platform::TaskHandle> _tasks;
    bool _delivering = false;
    bool _shown = false;
    bool _gaveWay = false;  // the giveWay pieces are hidden
    bool _gift = false;     // the delivery under way is the first-launch gift
    bool _started = false;
    bool _heldForConsent = false;  // the start-up delivery waits for the consent panel
};

}  // namespace Quavel
