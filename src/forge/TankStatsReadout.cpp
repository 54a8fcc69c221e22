/*
 * Recomputes the display tank's stats from its scene nodes every frame, so no equip or merge has
 * to notify it. LateUpdate takes the current sum, asks _Preview for the sum with the held part in
 * place, then runs each stat's number towards its target and writes the texts. Both sums come from
 * Sum, which is why their difference can be shown directly as the change.
 */
#include "forge/TankStatsReadout.h"

#include "forge/ForgeMenu.h"
#include "forge/ForgeSlot.h"
#include "forge/StatHolder.h"
#include "forge/Tank.h"
#include "merge/MergeGridCursor.h"
#include "merge/MergeGridObjectMergeable.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"
#include "services/I18nManager.h"
#include "services/QVManager.h"

#include <fmt/format.h>

#include <cmath>

namespace Quavel {

using namespace platform;

namespace {
const vec4 kBetter{0.45f, 0.95f, 0.50f, 1.f};
const vec4 kWorse{1.00f, 0.48f, 0.42f, 1.f};

// Inactive nodes are searched too, since a previewed model is still hidden when it is counted.
void AddModel(StatsBrut& s, const Node& model) {
    for (StatHolder* h : model.GetComponentsInChildren<StatHolder>(true)) {
        if (h->stat) s.Add(*h->stat);
    }
}

// Up to `decimals` places, no trailing zeros ("1.2", "8", "1.13").
std::string Trimmed(float v, int decimals) {
    std::string s = fmt::format("{:.{}f}", v, decimals);
    // Zeros are stripped only behind a decimal point; without this test "100" would shrink to "1".
    // "8.50" becomes "8.5", and "8.00" becomes "8." and then "8".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative rounds to minus zero: -0.04 at one place gives "-0.0", stripped to "-0".
    return s == "-0" ? "0" : s;
}
}  // namespace

StatsBrut TankStatsReadout::Sum(const Tank& tank, const Node* swapPart, int swapChild) {
    StatsBrut s;
    for (const Ref<Node>& partRef : {tank.canon, tank.head, tank.bottom, tank.wheels}) {
        const Node* part = partRef.get();
        if (!part) continue;
        // The swapped child replaces whatever this part shows now. An index outside the children
        // falls through to the active model, so the sum stays as it is.
        if (part == swapPart && swapChild >= 0 && swapChild < part->childCount()) {
            AddModel(s, *part->GetChild(swapChild));
            continue;
        }
        for (const auto& child : part->children()) {
            // Looks at the child's own flag, so the sum does not depend on whether the tank above
            // it is hidden.
            if (child->activeSelf()) AddModel(s, *child);
        }
    }
    return s;
}

float TankStatsReadout::Value(const StatsBrut& s, Stat stat) {
    switch (stat) {
        case kHp:
            return s.hp;
        case kDamage:
            return s.damageBullet;
        case kSpeed:
            return s.moveSpeed;
        case kReload:
            return s.reloadTimer;
        case kStatCount:
            break;
    }
    return 0.f;
}

std::string TankStatsReadout::Format(Stat stat, float value) {
    if (stat == kReload) {
        // The unit from the player's language ("s", "с", "秒"); "s" with no tables.
        std::string unit = "s";
        if (GameUtils::QVManager* hub = QVBehaviour::QVMANAGER.get(); hub && hub->i18nManager) {
            std::string word = hub->i18nManager->GetString("stats_seconds");
            // An empty answer or the key itself counts as no translation and leaves "s".
            if (!word.empty() && word != "stats_seconds") unit = std::move(word);
        }
        return Trimmed(value, 2) + " " + unit;
    }
    return Trimmed(value, 1);
}

std::string TankStatsReadout::FormatDelta(Stat stat, float delta) {
    // Float residue between two sums must not show up as a change.
    if (std::abs(delta) < 0.005f) return "";
    // A real minus sign: the same width as the plus, and not a hyphen.
    const std::string sign = delta > 0 ? "+" : "\u2212";
    // No unit on the change: it sits beside the value that has it, in a narrow room.
    return sign + Trimmed(std::abs(delta), stat == kReload ? 2 : 1);
}

// Returns false and leaves `out` untouched when there is nothing to preview. Child 0 is the empty
// slot's model, hence tier + 1: a tier 2 part over a free slot previews child 3, and merged with
// its equal there, child 4.
bool TankStatsReadout::_Preview(const Tank& tank, StatsBrut& out) const {
    MergeGridCursor* c = cursor.get();
    MergeGridObject* held = c ? c->currentHoldedObject() : nullptr;
    auto* slot = c ? dynamic_cast<ForgeSlot*>(c->currentForgeSlot.get()) : nullptr;
    if (!held || !slot || !slot->parentPartActive) return false;
    int tier = held->tier();
    if (MergeGridObject* there = slot->currentHeldObject.get()) {
        // An occupied slot takes the part only as a merge: the result is one tier up.
        auto* giver = dynamic_cast<MergeGridObjectMergeable*>(held);
        auto* receiver = dynamic_cast<MergeGridObjectMergeable*>(there);
        if (!giver || !receiver || giver->CanMergeWith(receiver) != ResultCanMergeWith::Yes)
            return false;
        tier = there->tier() + 1;
    }
    out = Sum(tank, slot->parentPartActive.get(), tier + 1);
    return true;
}

void TankStatsReadout::LateUpdate() {
    ForgeMenu* f = forge.get();
    Tank* tank = f ? f->currentTank.get() : nullptr;
    if (!tank) return;
    _shown = Sum(*tank);
    StatsBrut preview;
    _previewing = _Preview(*tank, preview);
    // Unscaled time keeps the numbers ticking while game time is slowed or stopped.
    const float dt = scene().clock().unscaledDeltaTime;
    for (int i = 0; i < kStatCount; ++i) {
        const Stat stat = Stat(i);
        const float now = Value(_shown, stat);
        if (!_hasShown) {
            // The first sum appears at once instead of counting up from 0.
            _display[i] = _target[i] = now;
        } else if (std::abs(now - _target[i]) > 1e-4f) {
            // A new sum: tick from what the player sees now.
            _tickFrom[i] = _display[i];
            // Stored now so that the next frame sees no new change and the tick can run on. From
            // 40 to 52, halfway through the time k is 0.75 and 49 is shown; a further change then
            // starts from 49.
            _target[i] = now;
            _tickT[i] = 0.f;
            if (values[i]) {
                platform::Node* n = &values[i]->node();
                // The previous punch has to end first, or two tweens would scale the same text.
                platform::Tweens::Kill(n, true);
                platform::Tween::PunchScale(n, platform::vec3(0.25f), 0.35f, 6, 0.5f);
            }
        }
        if (_tickT[i] < 1.f) {
            _tickT[i] = std::min(1.f, _tickT[i] + dt / kTickSeconds);
            const float k = 1.f - (1.f - _tickT[i]) * (1.f - _tickT[i]);  // out-quad
            _display[i] = _tickFrom[i] + (_target[i] - _tickFrom[i]) * k;
        } else {
            // At rest the target is copied as it is, which removes any rounding left by the
            // interpolation.
            _display[i] = _target[i];
        }
        if (values[i]) {
            // Measured from where the tick began, not from the previous sum: if 49 is showing on
            // the way to 52 and the sum drops to 45, the number turns red.
            const float change = _target[i] - _tickFrom[i];
            values[i]->color = _tickT[i] >= 1.f         ? vec4(1.f)
                               : IsBetter(stat, change) ? kBetter
                                                        : kWorse;
        }
        const std::string value = Format(stat, _display[i]);
        if (values[i] && value != _lastValue[i]) values[i]->text = value;
        _lastValue[i] = value;
        // Compared with the real sum, not the ticking number, so the change holds still during a
        // tick.
        const float change = _previewing ? Value(preview, stat) - now : 0.f;
        const std::string delta = FormatDelta(stat, change);
        // The colour needs renewing only with the text, because the sign that decides it is part
        // of that text.
        if (deltas[i] && delta != _lastDelta[i]) {
            deltas[i]->text = delta;
            deltas[i]->color = IsBetter(stat, change) ? kBetter : kWorse;
        }
        _lastDelta[i] = delta;
    }
    // Set after the loop, so that all the stats take the first-frame branch together.
    _hasShown = true;
}

}  // namespace Quavel
