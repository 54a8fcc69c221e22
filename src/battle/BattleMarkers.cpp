/*
 * Projects enemies to screen pixels through BattleCamera, then adjusts their name labels and lays
 * arrows along the border of the open area. LateUpdate does the labels first, in any game state
 * that has a map, camera and view; arrows follow only while playing and are hidden otherwise.
 * Arrow images sit in a list that is refilled from the front each frame and hidden past the last
 * one used. Labels are corrected from their remembered home position, so one frame's slide does
 * not add to the next.
 */
#include "battle/BattleMarkers.h"

#include "battle/BattleCamera.h"
#include "battle/EnemyTank.h"
#include "battle/Map.h"
#include "battle/Player.h"
#include "flow/Game.h"
#include "flow/MenuGame.h"
#include "platform/render/Camera.h"
#include "platform/scene/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Quavel {

using namespace platform;

namespace {

// Finds the nearest canvas, starting at the node itself, and gives its pixels per canvas unit.
// Without a canvas, 1 makes units and pixels the same.
float CanvasScale(const Node& n) {
    for (const Node* p = &n; p; p = p->parent())
        if (auto* c = p->GetComponent<ui::Canvas>()) return c->scaleFactor();
    return 1.f;
}

// Where the ray from `from` along `dir` leaves the rectangle lo..hi (from inside it).
vec2 ExitPoint(vec2 from, vec2 dir, vec2 lo, vec2 hi) {
    float t = 1e9f;
    // Each test gives the distance to one side the ray heads for, and the smallest is the side
    // reached first. From (500, 300) along (0.6, 0.8) in a 1000 by 600 rectangle, x gives 833 and
    // y gives 375, so the ray leaves at (725, 600).
    if (dir.x > 1e-6f) t = std::min(t, (hi.x - from.x) / dir.x);
    if (dir.x < -1e-6f) t = std::min(t, (lo.x - from.x) / dir.x);
    if (dir.y > 1e-6f) t = std::min(t, (hi.y - from.y) / dir.y);
    if (dir.y < -1e-6f) t = std::min(t, (lo.y - from.y) / dir.y);
    // No side was hit because the direction is near zero, so the start point is the answer.
    if (t > 1e8f) t = 0.f;
    return glm::clamp(from + dir * t, lo, hi);
}

}  // namespace

ui::Image* BattleMarkers::_Arrow(size_t i) {
    while (_markers.size() <= i) _markers.push_back({});
    Marker& m = _markers[i];
    if (!m.arrow && arrowParent) {
        ui::Image* img =
            ui::CreateImage(arrowParent.get(), "EnemyArrow",
                            ui::RectDef::At({0, 0}, vec2(kArrowSize)), ui::Sprite::Arrow());
        img->raycastTarget = false;
        img->shadowRadius = 0.f;
        // A centred pivot lets the arrow turn about the point it is placed on.
        img->rectTransform()->pivot = {0.5f, 0.5f};
        m.arrow = img;
    }
    return m.arrow.get();
}

// Hidden images stay in the list for reuse. Their enemy entry stays as well, which is why ArrowOf
// also asks whether the arrow is active.
void BattleMarkers::_HideFrom(size_t i) {
    for (; i < _markers.size(); ++i)
        if (_markers[i].arrow) _markers[i].arrow->node().SetActive(false);
}

void BattleMarkers::_KeepReadable(EnemyTank& e) {
    ui::Text* text = e.pseudoText.get();
    auto* rt = text->node().GetComponent<ui::RectTransform>();
    if (!rt || !text->node().activeInHierarchy()) return;
    // The name's height on screen now, and what it would be at the label's own size.
    float lo = 1e9f, hi = -1e9f;
    for (const vec3& corner : rt->GetWorldCorners()) {
        const vec3 p = view->ToScreen(corner);
        // A corner behind the camera has no usable height, so the label keeps its present scale.
        if (p.z <= 0.f) return;
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    Node& label = *e.nameGO;
    const float scale = std::max(label.localScale().x, 1e-3f);
    // Dividing out the current scale keeps last frame's growth from feeding back. A rectangle 40
    // px tall at scale 2 counts as 20 px; with font size 30 in a height of 60 the letters are 10
    // px, so the wanted scale is 17 / 10 = 1.7.
    const float rectPx = (hi - lo) / scale;
    if (rectPx <= 1e-3f || rt->sizeDelta.y <= 0.f) return;
    const float glyphPx = rectPx * text->fontSize / rt->sizeDelta.y;
    const float want = std::clamp(kMinLabelPx / glyphPx, 1.f, kMaxLabelGrowth);
    // Tiny differences are ignored, so the scale is not rewritten for every small camera movement.
    if (std::abs(want - scale) > 0.01f) label.SetLocalScale(vec3(want));
}

bool BattleMarkers::_KeepInside(EnemyTank& e, float screenWidth) {
    Node& label = *e.nameGO;
    auto home = std::find_if(_labelHomes.begin(), _labelHomes.end(),
                             [&](const LabelHome& h) { return h.label.get() == &label; });
    // First sight of this label: entries whose labels are gone are dropped, then its local
    // position is stored before any slide has touched it.
    if (home == _labelHomes.end()) {
        _labelHomes.erase(std::remove_if(_labelHomes.begin(), _labelHomes.end(),
                                         [](const LabelHome& h) { return !h.label; }),
                          _labelHomes.end());
        _labelHomes.push_back({&label, label.localPosition()});
        home = std::prev(_labelHomes.end());
    }
    // Starting from home each frame lets the label return once there is room.
    label.SetLocalPosition(home->local);
    const vec3 tank = view->ToScreen(e.node().position());
    const bool tankAcross = tank.z > 0.f && tank.x >= 0.f && tank.x <= screenWidth;
    ui::Text* text = e.pseudoText.get();
    Node* face = text->node().parent();
    auto* rt = text->node().GetComponent<ui::RectTransform>();
    if (!face || !rt || !text->node().activeInHierarchy()) return tankAcross;
    // What the label draws across, in its canvas units: the name as laid out (never
    // wider than its rectangle) with its outline, or the life bar under it (240).
    const float nameWidth =
        std::min(text->preferredSize().x * text->usedSize() / std::max(text->fontSize, 1.f),
                 rt->sizeDelta.x) +
        2.f * text->outlineWidth;
    const float halfWorld = std::max(nameWidth, 240.f) * 0.5f * face->lossyScale().x;
    const vec3 right = camera->node().right();
    const vec3 c = view->ToScreen(label.position());
    // Projecting a second point half a width to the right gives the label's half width in pixels,
    // and with it the ratio that turns a pixel shift back into world metres.
    const vec3 r = view->ToScreen(label.position() + right * halfWorld);
    const float halfPx = r.x - c.x;
    if (c.z <= 0.f || r.z <= 0.f || halfPx <= 1e-3f) return tankAcross;
    float shiftPx = 0.f;
    if (c.x - halfPx < kLabelEdgeMargin)
        shiftPx = kLabelEdgeMargin - (c.x - halfPx);
    else if (c.x + halfPx > screenWidth - kLabelEdgeMargin)
        shiftPx = screenWidth - kLabelEdgeMargin - (c.x + halfPx);
    // On a 1000 px screen, a label centred at 40 with half width 100 has its left edge at -60 and
    // slides 66 to reach the margin of 6. Centred at -80 it would need 186 and gets only 100.
    shiftPx = std::clamp(shiftPx, -halfPx, halfPx);
    if (shiftPx != 0.f)
        label.SetPosition(label.position() + right * (shiftPx / halfPx * halfWorld));
    return tankAcross;
}

void BattleMarkers::_PlaceLabels(Map& map, bool playing, float areaTop, float k) {
    const float width = camera->PixelSize().x;
    for (const auto& n : map.enemyList) {
        if (!n) continue;
        auto* e = n->GetComponent<EnemyTank>();
        if (!e || e->_dead || !e->nameGO) continue;
        // The label over the enemy stays readable far away, whole on the screen and,
        // in a battle, out of the top band.
        if (e->pseudoText) _KeepReadable(*e);
        // Runs after the growth, so the width is measured at the label's new size.
        const bool tankAcross = e->pseudoText ? _KeepInside(*e, width) : true;
        if (auto* group = e->nameGO->GetComponentInChildren<ui::CanvasGroup>()) {
            const vec3 l = view->ToScreen(e->nameGO->position());
            const bool inBand = playing && l.z > 0.f && l.y > areaTop;
            const float target = (inBand || !tankAcross) ? 0.f : 1.f;
            group->alpha += (target - group->alpha) * k;
            // Easing only approaches its target, so the last 0.02 is snapped to reach exactly 0 or
            // 1.
            if (std::abs(group->alpha - target) < 0.02f) group->alpha = target;
        }
    }
}

ui::Image* BattleMarkers::ArrowOf(const EnemyTank& enemy) const {
    for (const auto& m : _markers)
        if (m.enemy.get() == &enemy && m.arrow && m.arrow->node().activeSelf())
            return m.arrow.get();
    return nullptr;
}

void BattleMarkers::LateUpdate() {
    Game* g = GAME.get();
    const bool playing = g && g->state() == Game::States::Playing;
    if (ring && ring->activeSelf() != playing) ring->SetActive(playing);
    Player* player = PLAYER.get();
    Map* map = Map::Current();
    // The exponential form makes the fade speed independent of the frame rate; a frame of 1/60 s
    // covers about 18% of the remaining way.
    const float k = 1.f - std::exp(-kLabelFadeRate * Time::deltaTime());
    // The labels, while an arena is up: in a battle and behind its result card.
    if (map && camera && view) _PlaceLabels(*map, playing, view->Area().top, k);
    if (!playing || !camera || !view || !player || !map) {
        _HideFrom(0);
        return;
    }
    const vec2 px = camera->PixelSize();
    const OpenArea area = view->Area();
    const float scale = arrowParent ? CanvasScale(*arrowParent) : 1.f;
    const float inset = kArrowInset * scale;
    const vec2 lo{inset, area.bottom + inset}, hi{px.x - inset, area.top - inset};
    vec3 tank3 = view->ToScreen(player->node().position());
    vec2 tank{tank3.x, tank3.y};
    // Behind the camera the tank's projection is of no use, so directions start from the middle of
    // the area.
    if (tank3.z <= 0.f) tank = (lo + hi) * 0.5f;
    // ExitPoint needs a start inside the rectangle.
    tank = glm::clamp(tank, lo, hi);

    size_t used = 0;
    for (const auto& n : map->enemyList) {
        if (!n) continue;
        auto* e = n->GetComponent<EnemyTank>();
        if (!e || e->_dead) continue;
        const vec3 s = view->ToScreen(n->position() + vec3(0, 1.f, 0));
        const bool inside =
            s.z > 0.f && s.x >= 0.f && s.x <= px.x && s.y >= area.bottom && s.y <= area.top;
        if (inside) continue;
        vec2 dir = vec2(s.x, s.y) - tank;
        if (s.z <= 0.f) dir = -dir;  // behind the camera: the picture is mirrored
        // An enemy projected right onto the tank's spot has no direction to normalise, so its
        // arrow points down.
        if (glm::length(dir) < 1e-3f) dir = {0.f, -1.f};
        dir = glm::normalize(dir);
        ui::Image* arrow = _Arrow(used);
        if (!arrow) break;
        _markers[used].enemy = e;
        ++used;
        const vec2 at = ExitPoint(tank, dir, lo, hi);
        arrow->node().SetActive(true);
        // Projection works in pixels and the anchor in canvas units: 1500 px at scale 1.5 is 1000
        // units.
        arrow->rectTransform()->SetAnchoredPosition(at / scale);
        // The sprite points up when unrotated, hence the 90 degrees taken off: a direction of (0,
        // 1) gives 0 and (1, 0) gives -90.
        arrow->node().SetLocalEulerAngles(
            {0.f, 0.f, glm::degrees(std::atan2(dir.y, dir.x)) - 90.f});
        const float health = e->maxHp > 0.f ? std::clamp(e->currentHp / e->maxHp, 0.f, 1.f) : 0.f;
        arrow->color = MenuGame::HealthColor(health);
    }
    // Arrows left over from a frame with more enemies outside are switched off here.
    _HideFrom(used);
}

}  // namespace Quavel
