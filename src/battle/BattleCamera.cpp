#include "battle/BattleCamera.h"

#include "battle/EnemyTank.h"
#include "battle/Map.h"
#include "battle/Player.h"
#include "flow/Game.h"
#include "platform/render/Camera.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/Time.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Quavel {

using namespace platform;

namespace {

// Heights above a tank's ground point that must stay inside the open area: the hull
// (the player's tank) and the name label over an enemy.
constexpr float kTankPoint = 0.8f;
constexpr float kEnemyPoint = 2.2f;
// Margins inside the open area, in normalised screen units (-1..1).
constexpr float kMarginX = 0.12f;
constexpr float kMarginY = 0.05f;
// An enemy more than this far round from the view's heading is not framed (degrees).
constexpr float kFrameAngle = 75.f;

struct Pose {
    vec3 position;
    quat inverse;
    float aspect;
};

// A point in the view's space (x right, y up, z forward, metres).
vec3 Local(const Pose& p, vec3 world) {
    return p.inverse * (world - p.position);
}

}  // namespace

OpenArea BattleCamera::Area() const {
    const vec2 size = camera ? camera->PixelSize() : vec2(1.f);
    OpenArea a{0.f, size.y};
    if (topBand) {
        auto c = topBand->GetWorldCorners();
        a.top = std::min(a.top, std::min(c[0].y, c[3].y));
    }
    for (const auto& w : bottomWidgets) {
        if (!w || !w->node().activeInHierarchy()) continue;
        auto c = w->GetWorldCorners();
        a.bottom = std::max(a.bottom, std::max(c[1].y, c[2].y));
    }
    if (a.top <= a.bottom) a = {0.f, size.y};  // a screen too small for the layout
    return a;
}

void BattleCamera::Frame(float& fov, float& shiftY) const {
    fov = kMinFov;
    shiftY = 0.f;
    Player* player = PLAYER.get();
    if (!view || !camera || !player) return;
    const Node& vn = view->node();
    const Pose pose{vn.position(), glm::inverse(vn.rotation()), camera->aspect()};
    const vec2 px = camera->PixelSize();
    const OpenArea area = Area();
    const float yBottom = area.bottom / px.y * 2.f - 1.f;
    const float yTop = area.top / px.y * 2.f - 1.f;
    const float yTank = yBottom + kTankHeight * (yTop - yBottom);

    // Narrow screens open the view until it shows kMinHorizontalFov across.
    const float minFov =
        std::clamp(glm::degrees(2.f * std::atan(std::tan(glm::radians(kMinHorizontalFov) * 0.5f) /
                                                std::max(pose.aspect, 0.05f))),
                   kMinFov, kMaxFov);

    const vec3 tank = Local(pose, player->node().position() + vec3(0, kTankPoint, 0));
    if (tank.z < 0.5f) {  // the rig is not behind the tank (yet)
        fov = minFov;
        return;
    }

    // The nearest living enemies roughly in front of the view.
    std::vector<std::pair<float, vec3>> near;
    if (Map* map = Map::Current()) {
        const vec3 origin = player->node().position();
        vec3 ahead = vn.forward();
        ahead.y = 0.f;
        for (const auto& n : map->enemyList) {
            if (!n) continue;
            auto* e = n->GetComponent<EnemyTank>();
            if (e && e->_dead) continue;
            vec3 to = n->position() - origin;
            to.y = 0.f;
            const float d = glm::length(to);
            if (d > 1e-3f && glm::length(ahead) > 1e-3f &&
                glm::dot(to / d, glm::normalize(ahead)) < std::cos(glm::radians(kFrameAngle)))
                continue;
            near.emplace_back(d, Local(pose, n->position() + vec3(0, kEnemyPoint, 0)));
        }
        std::sort(near.begin(), near.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        if (int(near.size()) > kFramedEnemies) near.resize(kFramedEnemies);
    }

    // The narrowest view (largest picture) that holds them all.
    for (float f = minFov;; f = std::min(f + 1.f, kMaxFov)) {
        const float tanHalf = std::tan(glm::radians(f) * 0.5f);
        const float shift = tank.y / (tank.z * tanHalf) - yTank;
        bool fits = true;
        for (const auto& [d, p] : near) {
            if (p.z < 0.5f) continue;  // behind the camera: an edge arrow shows it
            const float x = p.x / (p.z * tanHalf * pose.aspect);
            const float y = p.y / (p.z * tanHalf) - shift;
            if (std::abs(x) > 1.f - kMarginX || y > yTop - kMarginY || y < yBottom + kMarginY) {
                fits = false;
                break;
            }
        }
        fov = f;
        shiftY = shift;
        if (fits || f >= kMaxFov) return;
    }
}

vec3 BattleCamera::ToScreen(vec3 world) const {
    if (!view || !camera) return vec3(0.f, 0.f, -1.f);
    const Node& vn = view->node();
    const vec3 local = glm::inverse(vn.rotation()) * (world - vn.position());
    const float fov = view->fieldOfView > 0.f ? view->fieldOfView : camera->fieldOfView;
    const float tanHalf = std::tan(glm::radians(fov) * 0.5f);
    const float z = std::abs(local.z) < 1e-6f ? 1e-6f : local.z;
    const vec2 px = camera->PixelSize();
    const vec2 ndc{local.x / (z * tanHalf * camera->aspect()) - view->lensShift.x,
                   local.y / (z * tanHalf) - view->lensShift.y};
    return {(ndc.x * 0.5f + 0.5f) * px.x, (ndc.y * 0.5f + 0.5f) * px.y, local.z};
}

float BattleCamera::ShiftFor(float fov) const {
    Player* player = PLAYER.get();
    if (!view || !camera || !player) return 0.f;
    const Node& vn = view->node();
    const Pose pose{vn.position(), glm::inverse(vn.rotation()), camera->aspect()};
    const vec3 tank = Local(pose, player->node().position() + vec3(0, kTankPoint, 0));
    if (tank.z < 0.5f) return 0.f;
    const vec2 px = camera->PixelSize();
    const OpenArea area = Area();
    const float yBottom = area.bottom / px.y * 2.f - 1.f;
    const float yTop = area.top / px.y * 2.f - 1.f;
    const float yTank = yBottom + kTankHeight * (yTop - yBottom);
    return tank.y / (tank.z * std::tan(glm::radians(fov) * 0.5f)) - yTank;
}

void BattleCamera::LateUpdate() {
    Game* g = GAME.get();
    if (!g || g->state() != Game::States::Playing || !view) {
        if (g && g->state() == Game::States::Home) _framing = false;
        return;
    }
    float fov = 0.f, shift = 0.f;
    Frame(fov, shift);
    if (!_framing) {
        view->fieldOfView = fov;
        view->lensShift = {0.f, shift};
        _framing = true;
        return;
    }
    // The field of view eases; the shift follows it exactly, so the tank stays put.
    const float k = 1.f - std::exp(-kEaseRate * Time::deltaTime());
    view->fieldOfView += (fov - view->fieldOfView) * k;
    view->lensShift = {0.f, ShiftFor(view->fieldOfView)};
}

}  // namespace Quavel
