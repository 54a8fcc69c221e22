// TankStatsReadout: the home screen's line of the display tank's stats (hp, damage
// per shot, speed, reload time), the plain sums of its shown models' rows in the stats
// table. While a held part hovers a forge slot that would take it (a free slot, or an
// equal part there to merge with), each stat also shows what equipping it would
// change: "+12" in green when it gets better, "−3" in red when it gets worse
// (for the reload, shorter is better).
// When a sum changes (a part equipped, merged in a slot, or the tank rebuilt on the
// return home), its number ticks from the value shown to the new one over kTickSeconds,
// green while it rises in the player's favour (red the other way), with a small punch.
//
// Scene contract: the texts are the scene's (labels localised there); `values[i]` and
// `deltas[i]` in the order of Stat. The readout reads the display tank of `forge`
// and the held part of `cursor`.
#pragma once

#include "forge/StatsBrut.h"
#include "foundation/QVBehaviour.h"

#include <array>
#include <string>

namespace platform::ui {
class Text;
}

namespace Quavel {

class ForgeMenu;
class MergeGridCursor;
class Tank;

class TankStatsReadout : public QVBehaviour {
public:
    enum Stat { kHp = 0, kDamage, kSpeed, kReload, kStatCount };

    Ref<ForgeMenu> forge;  // whose display tank the readout reads
    Ref<MergeGridCursor> cursor;
    std::array<Ref<platform::ui::Text>, kStatCount> values;
    std::array<Ref<platform::ui::Text>, kStatCount> deltas;

    // The tank's stats as it shows now; with `swapPart`, as it would with that part
    // node showing its child `swapChild` instead (the child's stats row counts even
    // while it is hidden).
    static StatsBrut Sum(const Tank& tank, const platform::Node* swapPart = nullptr,
                         int swapChild = -1);
    static float Value(const StatsBrut& s, Stat stat);
    // "44", "8.5", "1.13 s" (the unit in the player's language); a change with its
    // sign and no unit ("+12", "−0.07"), "" for none.
    static std::string Format(Stat stat, float value);
    static std::string FormatDelta(Stat stat, float delta);
    static bool IsBetter(Stat stat, float delta) { return stat == kReload ? delta < 0 : delta > 0; }

    // The stats shown and, while a part hovers a slot that would take it, the preview.
    const StatsBrut& shown() const { return _shown; }
    bool previewing() const { return _previewing; }

    static constexpr float kTickSeconds = 0.6f;  // real time
    // The number a stat shows this frame (mid-tick: between the old and the new sum).
    float displayed(Stat stat) const { return _display[size_t(stat)]; }
    bool ticking(Stat stat) const { return _tickT[size_t(stat)] < 1.f; }

    void LateUpdate() override;

private:
    bool _Preview(const Tank& tank, StatsBrut& out) const;
    StatsBrut _shown;
    bool _previewing = false;
    std::array<std::string, kStatCount> _lastValue, _lastDelta;
    std::array<float, kStatCount> _display{}, _target{}, _tickFrom{};
    std::array<float, kStatCount> _tickT{1.f, 1.f, 1.f, 1.f};  // 0..1 into a tick; 1: at rest
    bool _hasShown = false;
};

}  // namespace Quavel
