// The bot's home screen (see HomePlanner.h).
#include "app/HomePlanner.h"

#include "flow/Game.h"
#include "forge/ForgeMenu.h"
#include "forge/ForgeSlot.h"
#include "merge/BaseBubble.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridObject.h"
#include "merge/MergeGridSlot.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <vector>

namespace app {

using namespace platform;
using namespace Quavel;

namespace {

constexpr float kHomeSettle = 2.5f;     // s at home before the first move (the chest delivers)
constexpr float kDragTime = 0.35f;      // s of one drag
constexpr float kBetweenDrags = 0.45f;  // s after a drag before the next is planned
constexpr int kTopTier = 9;             // the last tier merges no further

}  // namespace

HomePlanner::HomePlanner(NodeLookup& nodes, int rewardsBefore)
    : nodes_(nodes), rewardsBefore_(rewardsBefore) {}

void HomePlanner::Reset() {
    idle_ = 0;
    homeMoves_ = 0;
    pressedPlay_ = false;
    drag_.active = false;
}

bool HomePlanner::_StartDrag(InputSystem& input, Node* from, Node* to) {
    auto* ui = input.scene().GetSystem<ui::UISystem>();
    if (!ui || !from || !to) return false;
    auto a = ui->ScreenPointOf(*from);
    auto b = ui->ScreenPointOf(*to);
    if (!a || !b) return false;
    drag_ = {true, *a, *b, 0.f};

    input.FeedPointerDown(0, *a);
    return true;
}

void HomePlanner::_StepDrag(InputSystem& input, float dt) {
    drag_.t += dt;
    float k = std::min(1.f, drag_.t / kDragTime);
    input.FeedPointerMove(0, drag_.from + (drag_.to - drag_.from) * k);
    if (k >= 1.f) {
        input.FeedPointerUp(0, drag_.to);
        drag_.active = false;
        idle_ = 0;
        ++homeMoves_;
    }
}

void HomePlanner::Update(InputSystem& input, float dt, float phaseTime) {
    if (drag_.active) {
        _StepDrag(input, dt);
        return;
    }
    idle_ += dt;
    if (pressedPlay_ || phaseTime < kHomeSettle || idle_ < kBetweenDrags) return;
    // A run of moves that never ends (a part that will not go where the bot wants)
    // must not keep the bot at home: after 40 it plays with what it has.
    if (!handedOut_) {
        handedOut_ = true;
        for (int l = 1; l < rewardsBefore_; ++l) {
            pendingParts_.push_back(0);
            pendingParts_.push_back(0);
            pendingParts_.push_back(Game::WinRewardTier(l));
        }
    }
    // Handed-over parts come one at a time while the grid has room, between merges.
    auto* host = GridManagerExample::Instance.get();
    if (!pendingParts_.empty() && host && host->_grid && host->_grid->HasFreeSpace()) {
        host->AddItem(pendingParts_.front());
        pendingParts_.erase(pendingParts_.begin());
        idle_ = 0;
        return;
    }
    if (homeMoves_ < 60 && _PlanHomeMove(input)) return;
    pressedPlay_ = nodes_.Press(input.scene(), "bPlay");
}

bool HomePlanner::_PlanHomeMove(InputSystem& input) {
    auto* host = GridManagerExample::Instance.get();
    ForgeMenu* forge =
        Quavel::QVBehaviour::GAME ? Quavel::QVBehaviour::GAME->menuForge.get() : nullptr;
    if (!host || !host->_grid || !forge) return false;
    struct Cell {
        MergeGridSlot* slot;
        int tier;
    };
    std::vector<Cell> parts;
    MergeGridSlot* empty = nullptr;
    auto& m = host->_grid->list2DSlots();
    for (int r = 0; r < m.Count(); ++r) {
        for (int c = 0; c < m[r].Count(); ++c) {
            MergeGridSlot* s = m(r, c).get();
            if (!s) continue;
            MergeGridObject* o = s->gridObject();
            if (!o) {
                if (!empty) empty = s;
                continue;
            }
            if (o->family() == MergeFamily::CubeTest && !dynamic_cast<BaseBubble*>(o))
                parts.push_back({s, o->tier()});
        }
    }
    std::sort(parts.begin(), parts.end(),
              [](const Cell& a, const Cell& b) { return a.tier > b.tier; });

    // 1. A grid part equal to an equipped one merges into it in place.
    for (auto& slotRef : forge->slots) {
        ForgeSlot* fs = slotRef.get();
        if (!fs || fs->IsEmpty() || fs->currentHeldObject->tier() >= kTopTier) continue;
        for (auto& p : parts)
            if (p.tier == fs->currentHeldObject->tier())
                return _StartDrag(input, &p.slot->node(), &fs->node());
    }
    // 2. Two equal grid parts merge.
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        if (parts[i].tier == parts[i + 1].tier && parts[i].tier < kTopTier)
            return _StartDrag(input, &parts[i + 1].slot->node(), &parts[i].slot->node());
    // 3. The best grid part goes on an empty forge slot.
    if (!parts.empty()) {
        for (auto& slotRef : forge->slots)
            if (slotRef && slotRef->IsEmpty())
                return _StartDrag(input, &parts[0].slot->node(), &slotRef->node());
    }
    // 4. A weaker equipped part comes back to the grid to make room for a better one.
    if (!parts.empty() && empty) {
        ForgeSlot* weakest = nullptr;
        for (auto& slotRef : forge->slots) {
            if (!slotRef || slotRef->IsEmpty()) continue;
            if (!weakest || slotRef->currentHeldObject->tier() < weakest->currentHeldObject->tier())
                weakest = slotRef.get();
        }
        if (weakest && weakest->currentHeldObject->tier() < parts[0].tier)
            return _StartDrag(input, &weakest->node(), &empty->node());
    }
    return false;
}

}  // namespace app
