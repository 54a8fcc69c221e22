/*
 * Polls the saved level every frame and keeps the badge text equal to it. When the home state is
 * up and the level exceeds the last celebrated one, Update stores the new mark, then schedules
 * Celebrate. OnDisable resets the flags, so the next showing starts clean.
 */
#include "flow/LevelBadge.h"

#include "flow/Game.h"
#include "foundation/DataManager.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"
#include "services/QVManager.h"
#include "services/SoundManager.h"

namespace Quavel {

void LevelBadge::Refresh() {
    if (!text) return;
    const int level = DATAMANAGER ? DATAMANAGER->GetLevel() : 1;
    _shown = level;
    text->text = word + " " + std::to_string(level);
}

void LevelBadge::SetWord(const std::string& w) {
    word = w;
    Refresh();
}

void LevelBadge::Awake() {
    QVBehaviour::Awake();
    if (glow) glow->SetActive(false);
    // Seeds the mark only when absent, so a gain made before a restart still counts as new.
    if (DATAMANAGER && !DATAMANAGER->HasKey(kCelebratedKey))
        DATAMANAGER->SetInt(kCelebratedKey, DATAMANAGER->GetLevel());
}

void LevelBadge::Celebrate() {
    using namespace platform;
    _celebrating = true;
    Refresh();
    Node& badge = node();
    // Kill the running punch and restore scale 1 first, or a punch cut short could leave the badge
    // off size.
    Tweens::Kill(&badge);
    badge.SetLocalScale(vec3(1.f));
    Tween::PunchScale(&badge, vec3(0.35f), 0.6f, 6, 0.6f);
    if (glow) {
        Node* g = glow.get();
        Tweens::Kill(g);
        g->SetActive(true);
        g->SetLocalScale(vec3(0.2f));
        g->SetLocalEulerAngles(vec3(0.f));
        // The two parts add up to the spin's length: 0.56 s out and 1.04 s back make 1.6 s, so the
        // glow has shrunk to nothing when the spin's end hides it.
        Tween::Scale(g, 1.2f, kGlowSeconds * 0.35f)
            .Ease(Ease::OutBack)
            .Then(Tween::Scale(g, 0.f, kGlowSeconds * 0.65f).Ease(Ease::InQuad));
        Ref<Node> ref(g);
        Tween::LocalRotate(g, {0.f, 0.f, 180.f}, kGlowSeconds, RotateMode::FastBeyond360)
            .Ease(Ease::Linear)
            .OnComplete([this, ref] {
                if (ref) ref->SetActive(false);
                _celebrating = false;
            });
    } else {
        _celebrating = false;
    }
    if (auto* hub = QVMANAGER.get(); hub && hub->soundManager)
        hub->soundManager->PlayEffect("LevelUp", 0.6f, 1.f);
}

void LevelBadge::OnDisable() {
    // A celebration still waiting is dropped with its task (the level stays celebrated).
    _scheduled = false;
    _celebrating = false;
    if (glow) glow->SetActive(false);
}

void LevelBadge::Update() {
    // Runs ahead of the home check, so the text follows the level in other states too.
    if (DATAMANAGER && DATAMANAGER->GetLevel() != _shown && !_scheduled) Refresh();
    if (!DATAMANAGER || _scheduled || !GAME || GAME->state() != Game::States::Home) return;
    const int level = DATAMANAGER->GetLevel();
    // The default is the level itself, so a missing mark starts no celebration.
    if (level <= DATAMANAGER->GetInt(kCelebratedKey, level)) return;
    // Stored at once: a kill during the celebration does not bring it back.
    DATAMANAGER->SetInt(kCelebratedKey, level);
    _scheduled = true;
    InvokeCallback(kDelay, [this] {
        _scheduled = false;
        Celebrate();
    });
}

}  // namespace Quavel
