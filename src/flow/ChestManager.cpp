#include "flow/ChestManager.h"

#include "flow/VfxManager.h"
#include "forge/ForgeMenu.h"
#include "foundation/DataManager.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridObject.h"
#include "merge/MergeGridSlot.h"
#include "merge/MergeSave.h"
#include "merge/SO_MergeDatas.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/json/Json.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"
#include "services/GdprManager.h"
#include "services/QVManager.h"
#include "services/SoundManager.h"

namespace Quavel {

using namespace platform;
using GameUtils::QVManager;

namespace {

void Play(const char* sound, float volume, float pitch) {
    QVManager* hub = QVBehaviour::QVMANAGER.get();
    if (hub && hub->soundManager) hub->soundManager->PlayEffect(sound, volume, pitch);
}

// The consent panel is up (a first launch where consent rules apply): a delivery
// under it would be over before the player has answered and seen it.
bool ConsentPanelOpen() {
    QVManager* hub = QVBehaviour::QVMANAGER.get();
    return hub && hub->gdprManager && hub->gdprManager->isShown();
}

MergeGrid* HomeGrid() {
    Game* game = QVBehaviour::GAME.get();
    return game && game->menuForge ? game->menuForge->mergeGrid.get() : nullptr;
}

}  // namespace

// ---- the queue ----

MergeGridObject* ChestManager::Make(const QueuedReward& r) {
    if (r.bubble) {
        // Until the content registers the bubble's template there is no bubble to queue
        // (asked quietly: the chest checks on every return home).
        const Template& t = SO_MergeDatas::Instance().prefabBubble;
        if (!t || !SO_MergeDatas::FindItemTemplate(t.name)) return nullptr;
        return SO_MergeDatas::CreateBubbleObject(r.family, r.tier);
    }
    return SO_MergeDatas::CreateGridObject(r.family, r.tier);
}

void ChestManager::Hold(MergeGridObject* item) {
    // A queued part waits inside the chest, out of sight, until it is delivered.
    Node& n = item->node();
    if (chest) n.SetParent(chest.get(), false);
    n.SetLocalPosition(vec3(0.f));
    n.SetActive(false);
}

void ChestManager::Enqueue(MergeGridObject* item, bool bubble) {
    Hold(item);
    objectToPopList.emplace_back(item);
    _bubbleFlags.push_back(bubble);
}

void ChestManager::AddItemToSpawn(MergeFamily fam, int tier) {
    MergeGridObject* item = Make({fam, tier, false});
    if (!item) return;
    Enqueue(item, false);
    earned.push_back({fam, tier, false});
    StoreQueue();
}

std::vector<ChestManager::QueuedReward> ChestManager::StoredQueue() const {
    std::vector<QueuedReward> out;
    for (size_t i = 0; i < objectToPopList.size(); ++i) {
        MergeGridObject* item = objectToPopList[i].get();
        // Gone, or a bubble (a timed offer, not an earned part: not kept). Delivered
        // parts are not in the list at all.
        if (!item || _bubbleFlags[i]) continue;
        out.push_back({item->family(), item->tier(), false});
    }
    return out;
}

void ChestManager::StoreQueue() {
    if (!DATAMANAGER) return;
    DATAMANAGER->SetString(kQueueKey, QueueText(StoredQueue()));
}

bool ChestManager::ParseQueue(const std::string& text, const std::string& key,
                              std::vector<QueuedReward>* out, std::string* error) {
    out->clear();
    std::string parseError;
    std::optional<Json> arr = ParseJson(text, &parseError);
    if (!arr) {
        if (error) *error = parseError;
        return false;
    }
    if (!arr->is_array()) {
        if (error) *error = "not a list";
        return false;
    }
    if (arr->size() > kMaxQueued) {
        // More than a player can have waiting: the first kMaxQueued are kept.
        Log::Error("Chest",
                   "stored chest queue {} holds {} parts, more than {}; the first {} are kept", key,
                   arr->size(), kMaxQueued, kMaxQueued);
        arr->erase(arr->begin() + long(kMaxQueued), arr->end());
    }
    // Each record through the range-checked reader: whole numbers in 32 bits, like the
    // grid record (a float or 2^40 is damage), and an optional bool. One bad record
    // refuses the whole queue: the queue is written whole by the game, so a bad record
    // means the text was changed outside it, and the caller starts the chest empty.
    JsonReader queue(*arr, key, "", JsonReader::Report::Quiet);
    for (size_t i = 0; i < queue.Size(); ++i) {
        JsonReader e = queue.Element(i);
        QueuedReward r;
        int32_t family = 0;
        if (!e.IsObjectHere() || !e.Required("family", family) || !e.Required("tier", r.tier) ||
            !e.Optional("bubble", r.bubble)) {
            out->clear();
            if (error) *error = "field " + Excerpt(e.fault(), 160);
            return false;
        }
        r.family = MergeFamily(family);
        out->push_back(r);
    }
    return true;
}

void ChestManager::RestoreQueue() {
    if (!DATAMANAGER || !DATAMANAGER->HasKey(kQueueKey)) return;
    const std::string text = DATAMANAGER->GetString(kQueueKey, "[]");
    std::vector<QueuedReward> rewards;
    std::string error;
    if (!ParseQueue(text, DATAMANAGER->GetKey(kQueueKey), &rewards, &error)) {
        Log::Error("Chest", "stored chest queue {} is damaged ({}); the chest starts empty",
                   DATAMANAGER->GetKey(kQueueKey), error);
        DATAMANAGER->SetString(kQueueKey, "[]");
        return;
    }
    for (const QueuedReward& r : rewards) {
        if (MergeGridObject* item = Make(r)) Enqueue(item, r.bubble);
    }
}

std::string ChestManager::QueueText(const std::vector<QueuedReward>& rewards) {
    Json arr = Json::array();
    for (const QueuedReward& r : rewards)
        arr.push_back({{"family", int(r.family)}, {"tier", r.tier}, {"bubble", r.bubble}});
    return arr.dump();
}

bool ChestManager::IsInChest(const MergeGridObject* item) const {
    // A queued part hangs under the chest until its delivery gives it a cell; once out
    // it belongs to a cell, a forge slot or the pointer, whatever the queue still lists.
    return item && !item->gridSlot() && !item->forgeSlot &&
           (!chest || item->node().parent() == chest.get());
}

int ChestManager::WaitingCount() const {
    int n = 0;
    for (size_t i = 0; i < objectToPopList.size(); ++i)
        n += !_bubbleFlags[i] && IsInChest(objectToPopList[i].get());
    return n;
}

// ---- states ----

void ChestManager::Start() {
    _started = true;
    if (GAME)
        GAME->onStateChange.Subscribe(*this, [this](Game::States s) {
            // The start-up entry into Home belongs to FirstGameLaunch (below), whichever of
            // Game and the chest runs its first frame first.
            if (s == Game::States::Home && GAME && GAME->previousState() == Game::States::None)
                return;
            OnStateChange(s);
        });
    RestoreQueue();
    FirstGameLaunch();
}

void ChestManager::FirstGameLaunch() {
    PutOutOfView();
    const bool launched = DATAMANAGER && DATAMANAGER->GetBool(kFirstLaunchKey, false);
    if (!launched) AddItemToSpawn(MergeFamily::CubeTest, 0);
    _gift = !launched;
    // The start-up delivery: the gift, or what an earlier run left queued. No bubble.
    // Held while the consent panel is up (LateUpdate starts it once it has closed).
    if (!objectToPopList.empty()) {
        if (ConsentPanelOpen())
            _heldForConsent = true;
        else
            LootItems();
    }
    if (!launched && DATAMANAGER) DATAMANAGER->SetBool(kFirstLaunchKey, true);
}

void ChestManager::OnStateChange(Game::States state) {
    _heldForConsent = false;  // this change brings its own delivery
    if (state != Game::States::Home) {
        earned.clear();
        StopDelivery();
        // Parts still in the chest wait for the next return home (delivered ones left
        // the list when they got their slot).
        std::vector<Ref<MergeGridObject>> keep;
        std::vector<bool> keepFlags;
        for (size_t i = 0; i < objectToPopList.size(); ++i) {
            MergeGridObject* item = objectToPopList[i].get();
            if (!item) continue;
            if (_bubbleFlags[i]) {
                // A bubble that found no room is a missed offer; the next return home
                // brings a new one.
                scene().Destroy(&item->node());
                continue;
            }
            keep.emplace_back(item);
            keepFlags.push_back(_bubbleFlags[i]);
        }
        objectToPopList = std::move(keep);
        _bubbleFlags = std::move(keepFlags);
        StoreQueue();
        PutOutOfView();
        return;
    }
    LaunchPreset();
    if (!objectToPopList.empty()) LootItems();
}

void ChestManager::LaunchPreset() {
    if (!DATAMANAGER || !DATAMANAGER->GetBool(kFirstLaunchKey, false)) return;
    MergeGridObject* bubble = Make({MergeFamily::CubeTest, RandomReward(), true});
    if (!bubble) return;
    Enqueue(bubble, true);
    StoreQueue();
}

int ChestManager::RandomReward() const {
    return RandomRewardTier(DATAMANAGER ? DATAMANAGER->GetLevel() : 1);
}

int ChestManager::RandomRewardTier(int level) {
    // Random::Range is [min, max): each upper bound is one past the table's.
    switch (level) {
        case 1:
            return 0;
        case 2:
            return Random::Range(0, 2);
        case 3:
        case 4:
            return Random::Range(1, 3);
        case 5:
            return Random::Range(0, 4);
        case 6:
            return Random::Range(2, 4);
        case 7:
            return Random::Range(2, 5);
        case 8:
            return Random::Range(3, 6);
        case 9:
            return Random::Range(3, 7);
        case 10:
            return Random::Range(4, 8);
        default:
            return Random::Range(3, 8);
    }
}

// ---- the delivery ----

namespace {

// Whether any of a sphere's six extreme points (along the camera's axes) is on the picture.
bool SeenBy(const Camera& cam, vec3 centre, float radius) {
    const Node& n = cam.node();
    const vec3 axes[3] = {n.right(), n.up(), n.forward()};
    for (const vec3& a : axes) {
        for (float sign : {-1.f, 1.f}) {
            const vec3 v = cam.WorldToViewportPoint(centre + a * (sign * radius));
            if (v.z > 0.f && v.x >= 0.f && v.x <= 1.f && v.y >= 0.f && v.y <= 1.f) return true;
        }
    }
    return false;
}

}  // namespace

vec3 ChestManager::OutOfViewPosition() const {
    if (!outViewPos) return chest ? chest->position() : vec3(0.f);
    const vec3 out = outViewPos->position();
    Camera* cam = Camera::main();
    if (!cam || !inViewPos) return out;
    const vec3 from = inViewPos->position();
    const float authored = glm::distance(from, out);
    if (authored < 1e-3f) return out;
    const vec3 dir = (out - from) / authored;
    // Steps of a quarter metre out to 200 m: far past any screen shape a window can take.
    for (float d = authored; d < 200.f; d += 0.25f)
        if (!SeenBy(*cam, from + dir * d, kChestRadius)) return from + dir * d;
    return from + dir * 200.f;
}

void ChestManager::PutOutOfView() {
    if (chest) {
        Tweens::Kill(chest.get());
        if (outViewPos) chest->SetPosition(OutOfViewPosition());
    }
    _shown = false;
    _gift = false;
    if (chestAnim) chestAnim->ResetState();
}

void ChestManager::StopDelivery() {
    for (TaskHandle h : _tasks) scene().StopTask(h);
    _tasks.clear();
    // A part whose flight was cancelled is already in its slot: show it there.
    for (auto& ref : _inFlight) {
        MergeGridObject* item = ref.get();
        if (!item || !item->_visualTransform) continue;
        Tweens::Kill(item->_visualTransform.get());
        item->_visualTransform->SetLocalPosition(vec3(0.f));
        item->_awaitingLanding = false;
    }
    _inFlight.clear();
    _delivering = false;
}

void ChestManager::LootItems() {
    if (!chest || !inViewPos) {
        // No chest in the scene: the parts go straight to their slots.
        PlaceQueued();
        return;
    }
    StopDelivery();
    _delivering = true;
    _shown = true;
    Tween::Move(chest.get(), inViewPos->position(), kArriveSeconds).OnComplete([this] {
        if (chestAnim) chestAnim->SetTrigger("Open");
        // The lid's burst: the same sparkles the parts leave with, larger.
        if (GAME && GAME->vfxManager && chest)
            GAME->vfxManager->GetNPlayVfxCustomParent("LootChest", chest->position(),
                                                      quat(1, 0, 0, 0), GAME->bin.get(), 2.f);
        _tasks.push_back(InvokeCallback(kOpenSeconds, [this] {
            Play("ChestLoot", 0.6f, 1.f);
            PlaceQueued();
        }));
    });
}

void ChestManager::PlaceQueued() {
    MergeGrid* grid = HomeGrid();
    int sent = 0;
    // A part leaves the queue the moment it gets its slot, in the same frame (and so
    // the same commit) as the grid record that now holds it. From then on it is the
    // grid's, whatever the player does with it: equipped, merged or trashed, it is
    // never written back to the queue (an equipped part is in no grid slot, and
    // telling "delivered" by the slot counted it again).
    std::vector<Ref<MergeGridObject>> waiting;
    std::vector<bool> waitingFlags;
    for (size_t i = 0; i < objectToPopList.size(); ++i) {
        MergeGridObject* item = objectToPopList[i].get();
        if (!item) continue;
        MergeGridSlot* slot = grid ? grid->_GetEmptyGridSlot() : nullptr;
        if (!slot) {  // no room: it waits in the chest
            waiting.push_back(objectToPopList[i]);
            waitingFlags.push_back(_bubbleFlags[i]);
            continue;
        }
        item->node().SetActive(true);
        item->SetGridSlot(slot);
        slot->SetGridObject(item, true, true);
        if (Node* visual = item->_visualTransform.get(); visual && chest) {
            visual->SetPosition(chest->position());
            item->_awaitingLanding = true;  // its number shows once it has landed
        }
        _inFlight.emplace_back(item);
        Ref<MergeGridObject> ref(item);
        Ref<MergeGridSlot> slotRef(slot);
        _tasks.push_back(InvokeCallback(float(sent) * kItemInterval, [this, ref, slotRef] {
            if (ref) SendItem(ref.get(), slotRef.get());
        }));
        ++sent;
    }
    objectToPopList = std::move(waiting);
    _bubbleFlags = std::move(waitingFlags);
    StoreQueue();
    if (sent == 0) _delivering = false;
}

void ChestManager::SendItem(MergeGridObject* item, MergeGridSlot*) {
    if (!item) return;
    if (GAME && GAME->vfxManager && chest)
        GAME->vfxManager->GetNPlayVfxCustomParent("LootChest", chest->position(), quat(1, 0, 0, 0),
                                                  GAME->bin.get(), 1.f);
    Node* visual = item->_visualTransform.get();
    if (!visual) return;
    Ref<MergeGridObject> ref(item);
    Tween::LocalJump(visual, vec3(0.f), 1.f, 1, kFlightSeconds)
        .Ease(Ease::InOutQuad)
        .OnComplete([this, ref] {
            if (ref) ref->_awaitingLanding = false;
            Play("Unselect", 0.7f, Random::Range(0.7f, 1.2f));
            for (auto it = _inFlight.begin(); it != _inFlight.end(); ++it) {
                if (it->get() == ref.get()) {
                    _inFlight.erase(it);
                    break;
                }
            }
            if (_inFlight.empty()) {
                _delivering = false;
                // Everything out: the chest leaves the board to the player. With parts
                // still inside it stays open in view, its counter showing them.
                if (WaitingCount() == 0 && chest && outViewPos)
                    Tween::Move(chest.get(), OutOfViewPosition(), kLeaveSeconds)
                        .Ease(Ease::InQuad)
                        .OnComplete([this] {
                            _shown = false;
                            _gift = false;
                            if (chestAnim) chestAnim->ResetState();
                        });
            }
        });
}

void ChestManager::LateUpdate() {
    if (_heldForConsent && !ConsentPanelOpen()) {
        _heldForConsent = false;
        if (!objectToPopList.empty() && GAME && GAME->state() == Game::States::Home) LootItems();
    }
    // Waiting off screen: the spot follows the screen's shape (a window resized wider).
    if (!_shown && chest && outViewPos) chest->SetPosition(OutOfViewPosition());
    const bool home = GAME && GAME->state() == Game::States::Home;
    if (_shown != _gaveWay) {
        _gaveWay = _shown;
        // Shrunk away rather than switched off: they keep their own updates (the stats
        // readout follows the forge meanwhile) and pop back when the chest has gone.
        for (auto& n : giveWay) {
            if (!n) continue;
            Tweens::Kill(n.get());
            if (_shown)
                Tween::Scale(n.get(), 0.f, 0.15f).Ease(Ease::InQuad);
            else
                Tween::Scale(n.get(), 1.f, 0.3f).Ease(Ease::OutBack);
        }
    }
    if (giftTitle) giftTitle->SetActive(_gift && _shown && home);
    if (!waitingCount) return;
    const int waiting = _delivering ? 0 : WaitingCount();
    waitingCount->node().SetActive(waiting > 0 && GAME && GAME->state() == Game::States::Home);
    if (waiting > 0) waitingCount->text = "+" + std::to_string(waiting);
}

}  // namespace Quavel
