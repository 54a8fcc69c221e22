/*
 * Lays out trophies in centred lines and queues one delayed callback for each on the owner.
 * Positions are worked out up front; the effect is created, placed and scaled up only when its
 * callback fires.
 */
#include "flow/TrophyRow.h"

#include "flow/Game.h"
#include "flow/VfxManager.h"
#include "platform/core/Random.h"
#include "platform/tween/Tween.h"
#include "services/QVManager.h"
#include "services/SoundManager.h"

#include <algorithm>

namespace Quavel {

using namespace platform;

void TrophyRow::Clear(Node* row) {
    if (!row) return;
    for (auto& child : row->children()) row->scene().Destroy(child.get());
}

void TrophyRow::Schedule(QVBehaviour& owner, Node* row, int count, float spacing, int perLine) {
    if (!row || count <= 0) return;
    Ref<Node> rowRef(row);
    // Rounds up, so perLine must be at least 1. Ten trophies at 7 per line make two lines of 7 and
    // 3; trophy 8 is the middle of the second, at (0, -75) with spacing 150.
    const int lines = (count + perLine - 1) / perLine;
    for (int i = 0; i < count; ++i) {
        const int line = i / perLine;
        const int inLine = std::min(perLine, count - line * perLine);
        const int col = i % perLine;
        const vec3 offset{(float(col) - float(inLine - 1) / 2.f) * spacing,
                          (float(lines - 1) / 2.f - float(line)) * spacing, 0.f};
        owner.InvokeCallback(DelayOf(i), [rowRef, offset] {
            Game* game = QVBehaviour::GAME.get();
            // Checked again here because the row or the game may be gone by the time the delay
            // ends.
            if (!rowRef || !game || !game->vfxManager) return;
            Node* trophy = game->vfxManager->GetNPlayVfxCustomParent(
                "Trophy", rowRef->position(), quat(1, 0, 0, 0), rowRef.get(), 1.f);
            if (!trophy) return;
            trophy->SetLocalPosition(offset);
            trophy->SetLocalScale(vec3(0.f));
            Tween::Scale(trophy, 1.f, kPopSeconds).OnComplete([] {
                auto* hub = QVBehaviour::QVMANAGER.get();
                if (hub && hub->soundManager)
                    hub->soundManager->PlayEffect("GetTrophy", 0.2f, Random::Range(0.7f, 1.2f));
            });
        });
    }
}

}  // namespace Quavel
