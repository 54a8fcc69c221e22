/*
 * Mirrors the rewards queued in the chest as a row of blocks that pop in one by one. OnEnable
 * empties both the row and the copy of what it shows, then runs LateUpdate at once. LateUpdate
 * rewrites the texts and compares the chest with that copy; only a difference leads to Rebuild, so
 * running tweens are not restarted every frame.
 */
#include "flow/RewardRow.h"

#include "flow/TrophyRow.h"
#include "flow/VfxManager.h"
#include "foundation/DataManager.h"
#include "merge/SO_MergeDatas.h"
#include "merge/SO_MergeFamily.h"
#include "merge/TierLabel.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "services/I18nManager.h"
#include "services/QVManager.h"

#include <algorithm>

namespace Quavel {

using namespace platform;
using namespace platform::ui;

namespace {

// Falls back to the key itself when the hub or its language manager is missing.
std::string Say(const std::string& key) {
    auto* hub = QVBehaviour::QVMANAGER.get();
    return hub && hub->i18nManager ? hub->i18nManager->GetString(key) : key;
}

std::string Fill(std::string text, const std::string& n) {
    // Only the first {n} is replaced; a text without one comes back unchanged.
    if (const size_t at = text.find("{n}"); at != std::string::npos) text.replace(at, 3, n);
    return text;
}

}  // namespace

std::string RewardRow::RankCaption() const {
    const int level = DATAMANAGER ? DATAMANAGER->GetLevel() : 1;
    int ranks = GAME && GAME->vfxManager ? int(GAME->vfxManager->ranks.size()) : 1;
    // An empty rank list would give std::clamp an upper bound below its lower one, which is
    // undefined. With 10 pictures, level 12 gives rank 10 and level 0 gives rank 1.
    ranks = std::max(1, ranks);
    const int rank = std::clamp(level, 1, ranks);  // the picture of GetSpriteRank(level - 1)
    return Fill(Say("result_rank_reached"), std::to_string(rank));
}

void RewardRow::OnEnable() {
    _shown.clear();
    TrophyRow::Clear(row.get());
    LateUpdate();
}

void RewardRow::LateUpdate() {
    if (rankCaption) rankCaption->text = RankCaption();
    if (levelLine)
        levelLine->text =
            Say("home_level") + " " + std::to_string(DATAMANAGER ? DATAMANAGER->GetLevel() : 1);
    ChestManager* chest = GAME ? GAME->chestManager.get() : nullptr;
    if (!chest || !row) return;
    const auto& earned = chest->earned;
    // The size test comes first because std::equal reads as many entries from _shown as earned
    // has.
    const bool same =
        earned.size() == _shown.size() &&
        std::equal(earned.begin(), earned.end(), _shown.begin(), [](const auto& a, const auto& b) {
            return a.family == b.family && a.tier == b.tier;
        });
    if (!same) {
        _shown = earned;
        Rebuild();
    }
}

void RewardRow::Rebuild() {
    TrophyRow::Clear(row.get());  // removal is deferred: the loop below adds beside them
    const int n = int(_shown.size());
    for (int i = 0; i < n; ++i) {
        const auto& r = _shown[size_t(i)];
        // Centres the row on x = 0: three icons 150 apart sit at -150, 0 and 150, two at -75 and
        // 75.
        const float x = (float(i) - float(n - 1) / 2.f) * spacing;
        const vec4 color =
            tierColors.empty()
                ? vec4(1.f)
                : tierColors[size_t(std::clamp(r.tier, 0, int(tierColors.size()) - 1))];
        Image* block = CreatePanel(row.get(), "Reward" + std::to_string(i),
                                   RectDef::At({0.5f, 0.5f}, vec2(iconSize), {x, 0}), color);
        block->raycastTarget = false;
        // The tier's number on a dark pill at the block's lower right, as on the board.
        const SO_MergeFamily* family = SO_MergeDatas::GetFamily_Static(r.family, false);
        // Gold marks the end of the merge chain: no higher tier and no following family. A family
        // that is not found counts as not last.
        const bool last = family && !family->DoesTierExist(r.tier + 1) && !family->hasNextFamily;
        Image* pill =
            CreatePanel(&block->node(), "Tier",
                        RectDef::At({1.f, 0.f}, {iconSize * 0.62f, iconSize * 0.5f},
                                    {-iconSize * 0.05f, iconSize * 0.05f}),
                        last ? vec4(1.f, 0.78f, 0.2f, 1.f) : vec4(0.1f, 0.11f, 0.16f, 0.92f));
        pill->raycastTarget = false;
        pill->shadow = false;
        pill->pixelsPerUnitMultiplier = iconSize * 0.25f / 32.f;
        Text* t = CreateText(&pill->node(), "Text", RectDef::Stretch(4.f),
                             TierLabel::LabelFor(r.tier, last), iconSize * 0.42f,
                             last ? vec4(0.3f, 0.16f, 0.04f, 1.f) : vec4(1.f));
        t->fontStyle = FontStyle::Bold;
        t->wrap = false;
        t->bestFit = true;
        t->raycastTarget = false;
        // One after the other, once the card has opened.
        Node& b = block->node();
        // Zero scale keeps the block unseen during its delay. Block 2 starts at 0.6 + 0.3 = 0.9 s,
        // reaches 1.15 at 1.05 s and settles at 1 by 1.17 s.
        b.SetLocalScale(vec3(0.f));
        Tween::Scale(&b, 1.15f, 0.15f)
            .Delay(kFirstDelay + kStep * float(i))
            .Ease(Ease::OutQuad)
            .Then(Tween::Scale(&b, 1.f, 0.12f));
    }
}

}  // namespace Quavel
