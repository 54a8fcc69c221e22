/*
 * Fades scenery that stands between the camera and the player's tank, by lowering the alpha of its
 * materials. LateUpdate gathers the pieces through _Collect when the arena changes, tests six
 * lines from the eye to the hull against each piece, and eases the piece's fade towards 0 or 1.
 * _Apply turns that fade into alphas, starting from the authored values saved by _Collect. Outside
 * play, _RestoreAll puts those values back at once.
 */
#include "battle/ClearSightLine.h"

#include "battle/Player.h"
#include "flow/Game.h"
#include "foundation/GameLayers.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/Time.h"

#include <algorithm>
#include <cmath>

namespace Quavel {

using namespace platform;

namespace {

// Whether the segment a-b (in the box's space) crosses the box lo..hi (slab test).
bool SegmentHitsBox(vec3 a, vec3 b, vec3 lo, vec3 hi) {
    // t0..t1 is the part of the segment still inside all slabs tested so far. A slab crossed from
    // 0.4 to 0.6 and another from 0.7 to 0.9 leave 0.7 > 0.6, an empty range, hence a miss.
    float t0 = 0.f, t1 = 1.f;
    const vec3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this slab: dividing by d[i] would blow up, so the start point alone decides.
        if (std::abs(d[i]) < 1e-7f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        float u = (lo[i] - a[i]) / d[i], v = (hi[i] - a[i]) / d[i];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    return true;
}

// Distance from point p to the segment a-b.
float SegmentDistance(vec3 p, vec3 a, vec3 b) {
    const vec3 ab = b - a;
    const float l2 = glm::dot(ab, ab);
    // Clamping keeps the nearest point between the two ends; a segment of zero length is treated
    // as the point a.
    const float t = l2 > 0.f ? std::clamp(glm::dot(p - a, ab) / l2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + ab * t));
}

}  // namespace

void ClearSightLine::_Collect(Node& map) {
    _pieces.clear();
    _map = &map;
    for (const char* group : {"Walls", "Props", "Trees"}) {
        Node* g = map.FindDeep(group);
        if (!g) continue;
        for (const auto& owned : g->children()) {
            Node* child = owned.get();
            if (child->CompareTag(Tags::Ground)) continue;
            Piece p;
            p.root = child;
            for (MeshRenderer* r : child->GetComponentsInChildren<MeshRenderer>(true)) {
                p.renderers.emplace_back(r);
                // A null material still gets an entry, so that the running index in _Apply stays
                // in step with this list.
                for (auto& m : r->materials) p.alphas.push_back(m ? m->color.a : 1.f);
                vec3 c;
                float radius = 0.f;
                r->GetWorldBounds(c, radius);
                p.reach = std::max(p.reach, glm::length(c - child->position()) + radius);
            }
            if (!p.renderers.empty()) _pieces.push_back(std::move(p));
        }
    }
}

void ClearSightLine::_Apply(Piece& p) const {
    const float f = p.fade;
    size_t k = 0;
    for (auto& r : p.renderers) {
        if (!r) continue;
        for (auto& m : r->materials) {
            const float authored = k < p.alphas.size() ? p.alphas[k] : 1.f;
            // Advances before the null test, because _Collect stored a value for null materials
            // too.
            ++k;
            if (!m) continue;
            // At fade 0.5 an authored alpha of 1 becomes 1 + (0.25 - 1) * 0.5 = 0.625. The min
            // keeps a material that is already fainter than kFadedAlpha from becoming more opaque.
            m->color.a = authored + (std::min(authored, kFadedAlpha) - authored) * f;
        }
    }
}

void ClearSightLine::_RestoreAll() {
    for (auto& p : _pieces) {
        if (p.fade == 0.f) continue;
        p.fade = 0.f;
        p.blocking = false;
        _Apply(p);
    }
}

// Reports the blocking state, not the alpha: it turns false as soon as the lines are clear, while
// the piece is still easing back.
bool ClearSightLine::IsFaded(const Node& piece) const {
    for (const auto& p : _pieces)
        if (p.root.get() == &piece) return p.blocking;
    return false;
}

void ClearSightLine::LateUpdate() {
    Game* g = GAME.get();
    Player* player = PLAYER.get();
    if (!g || !player || !camera || g->state() != Game::States::Playing || !g->mapNode()) {
        _RestoreAll();
        return;
    }
    if (_map.get() != g->mapNode()) _Collect(*g->mapNode());

    // The battle view's own pose: where the camera will be when this frame is drawn.
    const vec3 eye = view ? view->node().position() : camera->node().position();
    const Node& tank = player->node();
    // The hull low down (a wall a metre high hides the wheels first), its top, both
    // sides low down, and its near and far ends as the camera looks (a tree just in
    // front of the tank hid its near wheels while missing every other line).
    const vec3 low = tank.position() + vec3(0, 0.3f, 0);
    const vec3 side = tank.right() * 0.9f;
    vec3 along = low - eye;
    along.y = 0.f;
    // With the camera straight above the tank there is no horizontal direction to normalize; the
    // near and far ends then coincide with low.
    along = glm::length(along) > 1e-4f ? glm::normalize(along) * 0.9f : vec3(0.f);
    const vec3 ends[6] = {low,        low + vec3(0, 0.8f, 0), low + side, low - side, low - along,
                          low + along};
    // Exponential easing makes the speed independent of the frame rate. At 60 frames per second k
    // is 1 - exp(-10/60), about 0.15 of the remaining way per frame.
    const float k = 1.f - std::exp(-kFadeRate * Time::deltaTime());
    for (auto& p : _pieces) {
        if (!p.root) continue;
        bool blocking = false;
        bool close = false;
        for (const vec3& end : ends)
            close = close || SegmentDistance(p.root->position(), eye, end) <= p.reach;
        for (auto& r : p.renderers) {
            if (!close) break;
            if (!r || !r->mesh || blocking || !r->node().activeInHierarchy()) continue;
            // Cheap first: the mesh's bounding sphere against each line.
            vec3 c;
            float radius = 0.f;
            r->GetWorldBounds(c, radius);
            bool near = false;
            for (const vec3& end : ends) near = near || SegmentDistance(c, eye, end) <= radius;
            if (!near) continue;
            // Both ends go into the mesh's own space, where its bounds are axis-aligned, so a
            // turned piece is tested against its real box and not a larger world-space one.
            const glm::mat4 toLocal = r->node().worldToLocal();
            const vec3 a = vec3(toLocal * vec4(eye, 1.f));
            for (const vec3& end : ends) {
                if (SegmentHitsBox(a, vec3(toLocal * vec4(end, 1.f)), r->mesh->boundsMin,
                                   r->mesh->boundsMax)) {
                    blocking = true;
                    break;
                }
            }
        }
        p.blocking = blocking;
        const float target = blocking ? 1.f : 0.f;
        if (p.fade == target) continue;
        p.fade += (target - p.fade) * k;
        // The easing alone would only creep towards the target. Snapping ends a full fade after
        // about 0.46 s and lets the equality test above skip settled pieces.
        if (std::abs(p.fade - target) < 0.01f) p.fade = target;
        _Apply(p);
    }
}

}  // namespace Quavel
