#include "app/Autoplay.h"

#include "battle/EnemyTank.h"
#include "battle/Map.h"
#include "battle/Player.h"
#include "flow/Cam.h"
#include "flow/Game.h"
#include "forge/ForgeMenu.h"
#include "forge/ForgeSlot.h"
#include "foundation/DataManager.h"
#include "foundation/GameLayers.h"
#include "merge/BaseBubble.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridObject.h"
#include "merge/MergeGridSlot.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace app {

using namespace platform;
using namespace Quavel;

namespace {

constexpr float kHomeSettle = 2.5f;     // s at home before the first move (the chest delivers)
constexpr float kDragTime = 0.35f;      // s of one drag
constexpr float kBetweenDrags = 0.45f;  // s after a drag before the next is planned
constexpr float kResultLook = 2.f;      // s on a result screen before next / retry
constexpr int kTopTier = 9;             // the last tier merges no further
constexpr float kNear = 13.f, kFar = 30.f;  // m: the distance band the bot keeps
// Against the last enemy the band closes in: nothing else can take a shot at the bot,
// and from afar both sides miss a tank that keeps moving (shots fly 20 and 30 m/s),
// which drew a lone survivor's duel out over a minute.
constexpr float kLastNear = 6.f, kLastFar = 14.f;
constexpr float kShotSpeed = 20.f;          // m/s of the player's shots

Game* TheGame() { return QVBehaviour::GAME.get(); }


float Yaw(vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }

// Nothing but tanks between two ground points, `height` metres up (1.2: a shot's
// path over low rocks; 0.4: a hull's, which those rocks stop).
bool SightBetween(vec3 a, vec3 b, float height = 1.2f) {
    const vec3 up(0, height, 0);
    vec3 d = (b + up) - (a + up);
    float len = glm::length(d);
    if (len < 1e-3f) return true;
    RaycastHit hit;
    if (!Physics::Raycast(a + up, d / len, hit, len, LayerMask::kDefaultRaycastLayers,
                          QueryTriggerInteraction::Ignore))
        return true;
    Node* n = hit.rigidbody ? &hit.rigidbody->node() : hit.node.get();
    return n && (n->CompareTag(Quavel::Tags::Tank) || n->CompareTag(Quavel::Tags::Enemy));
}

// A hull's width of free ground from a to b: the middle and both sides clear.
bool PathBetween(vec3 a, vec3 b) {
    vec3 f = b - a;
    f.y = 0;
    float len = glm::length(f);
    if (len < 1e-3f) return true;
    vec3 side = vec3(-f.z, 0, f.x) / len * 0.9f;
    return SightBetween(a, b, 0.4f) && SightBetween(a + side, b + side, 0.4f) &&
           SightBetween(a - side, b - side, 0.4f);
}

vec3 Flat(vec3 v) {
    v.y = 0;
    float l = glm::length(v);
    return l > 1e-5f ? v / l : vec3(0.f);
}

}  // namespace

Autoplay::Autoplay(Settings s) : settings_(s), rng_(s.seed * 0x9E3779B97F4A7C15ull + 17) {}

void Autoplay::Update(InputSystem& input, float realDt) {
    Scene& scene = input.scene();
    Game* g = TheGame();
    Phase p = Phase::Other;
    if (g) {
        switch (g->state()) {
        case Game::States::Home: p = Phase::Home; break;
        case Game::States::Playing: p = Phase::Playing; break;
        case Game::States::Win:
        case Game::States::Lose: p = Phase::Result; break;
        default: break;
        }
    }
    if (p != phase_) _EnterPhase(p, scene);
    phaseTime_ += realDt;
    // A full-screen ad (an interstitial between screens) is closed as soon as it lets
    // itself be closed; the game waits behind it.
    adWait_ -= realDt;
    if (adWait_ <= 0) {
        adWait_ = 0.25f;
        if (_Press(scene, "bCloseAd")) return;
    }
    switch (phase_) {
    case Phase::Home: _Home(input, realDt); break;
    case Phase::Playing: _Battle(scene, realDt); break;
    case Phase::Result: _Result(scene, realDt); break;
    case Phase::Other: break;
    }
}

void Autoplay::_EnterPhase(Phase p, Scene& scene) {
    if (phase_ == Phase::Playing) _ReleaseSticks(scene);
    if (phase_ == Phase::Playing && p == Phase::Result) {
        Game* g = TheGame();
        _BattleOver(g && g->state() == Game::States::Win);
    }
    phase_ = p;
    phaseTime_ = 0;
    idle_ = 0;
    homeMoves_ = 0;
    pressedPlay_ = false;
    resultPressed_ = false;
    drag_.active = false;
    if (p == Phase::Playing) {
        battleTime_ = blindTime_ = 0;
        stuckFor_ = escapeFor_ = sideFor_ = fireWait_ = 0;
        Game* g = TheGame();
        enemiesAtStart_ = g && Map::Current() ? int(Map::Current()->enemyList.size()) : 0;
        enemiesLeft_ = enemiesAtStart_;
        Log::Info("Autoplay", "battle {} starts at level {}: {} enemies", battles_ + 1,
                  QVBehaviour::DATAMANAGER ? QVBehaviour::DATAMANAGER->GetLevel() : 1, enemiesAtStart_);
        battleLevel_ = QVBehaviour::DATAMANAGER ? QVBehaviour::DATAMANAGER->GetLevel() : 1;
        if (QVBehaviour::PLAYER) lastPos_ = QVBehaviour::PLAYER->node().position();
    }
}

void Autoplay::_BattleOver(bool won) {
    ++battles_;
    if (won) ++wins_;
    int destroyed = 0;
    Game* g = TheGame();
    if (g && Map::Current()) destroyed = enemiesAtStart_ - int(Map::Current()->enemyList.size());
    Player* pl = QVBehaviour::PLAYER.get();
    float hp = pl ? std::max(0.f, pl->currentHealth) : 0.f;
    float maxHp = pl ? pl->maxHealth : 0.f;
    std::string line = fmt::format("battle {} level {} {} {:.1f} s destroyed {}/{} hp {:.0f}/{:.0f} blind {:.0f} s",
                                   battles_, battleLevel_, won ? "won" : "lost", battleTime_, destroyed,
                                   enemiesAtStart_, hp, maxHp, blindTime_);
    Log::Info("Autoplay", "{}", line);
    std::printf("autoplay: %s\n", line.c_str());
    std::fflush(stdout);
    if (settings_.battles > 0 && battles_ >= settings_.battles) Application::Quit();
}

Node* Autoplay::_Node(Scene& scene, const char* name) {
    for (auto& [cachedName, ref] : nodes_) {
        if (cachedName != name) continue;
        if (Node* n = ref.get(); n && n->name == name) return n;
        ref = scene.Find(name);
        return ref.get();
    }
    Node* n = scene.Find(name);
    nodes_.emplace_back(name, n);
    return n;
}

template <class T>
T* Autoplay::_Find(Scene& scene, const char* name) {
    Node* n = _Node(scene, name);
    return n ? n->GetComponent<T>() : nullptr;
}

bool Autoplay::_Press(Scene& scene, const char* name) {
    auto* b = _Find<ui::Button>(scene, name);
    if (!b || !b->node().activeInHierarchy()) return false;
    return b->Press();
}

// ---------------------------------------------------------------- result screens

void Autoplay::_Result(Scene& scene, float dt) {
    if (resultPressed_ || phaseTime_ < kResultLook) return;
    Game* g = TheGame();
    const char* button = g && g->state() == Game::States::Win ? "bNext" : "bRetry";
    resultPressed_ = _Press(scene, button);
}

// ---------------------------------------------------------------- home

bool Autoplay::_StartDrag(InputSystem& input, Node* from, Node* to) {
    auto* ui = input.scene().GetSystem<ui::UISystem>();
    if (!ui || !from || !to) return false;
    auto a = ui->ScreenPointOf(*from);
    auto b = ui->ScreenPointOf(*to);
    if (!a || !b) return false;
    drag_ = {true, *a, *b, 0.f};

    input.FeedPointerDown(0, *a);
    return true;
}

void Autoplay::_StepDrag(InputSystem& input, float dt) {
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

void Autoplay::_Home(InputSystem& input, float dt) {
    if (drag_.active) {
        _StepDrag(input, dt);
        return;
    }
    idle_ += dt;
    if (pressedPlay_ || phaseTime_ < kHomeSettle || idle_ < kBetweenDrags) return;
    // A run of moves that never ends (a part that will not go where the bot wants)
    // must not keep the bot at home: after 40 it plays with what it has.
    if (!handedOut_) {
        handedOut_ = true;
        for (int l = 1; l < settings_.rewardsBefore; ++l) {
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
    pressedPlay_ = _Press(input.scene(), "bPlay");
}

bool Autoplay::_PlanHomeMove(InputSystem& input) {
    auto* host = GridManagerExample::Instance.get();
    ForgeMenu* forge = Quavel::QVBehaviour::GAME ? Quavel::QVBehaviour::GAME->menuForge.get() : nullptr;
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
            if (o->family() == MergeFamily::CubeTest && !dynamic_cast<BaseBubble*>(o)) parts.push_back({s, o->tier()});
        }
    }
    std::sort(parts.begin(), parts.end(), [](const Cell& a, const Cell& b) { return a.tier > b.tier; });

    // 1. A grid part equal to an equipped one merges into it in place.
    for (auto& slotRef : forge->slots) {
        ForgeSlot* fs = slotRef.get();
        if (!fs || fs->IsEmpty() || fs->currentHeldObject->tier() >= kTopTier) continue;
        for (auto& p : parts)
            if (p.tier == fs->currentHeldObject->tier()) return _StartDrag(input, &p.slot->node(), &fs->node());
    }
    // 2. Two equal grid parts merge.
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        if (parts[i].tier == parts[i + 1].tier && parts[i].tier < kTopTier)
            return _StartDrag(input, &parts[i + 1].slot->node(), &parts[i].slot->node());
    // 3. The best grid part goes on an empty forge slot.
    if (!parts.empty()) {
        for (auto& slotRef : forge->slots)
            if (slotRef && slotRef->IsEmpty()) return _StartDrag(input, &parts[0].slot->node(), &slotRef->node());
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

// ---------------------------------------------------------------- battle

void Autoplay::_ReleaseSticks(Scene& scene) {
    for (const char* name : {"moveJoystick", "rotateJoystick"})
        if (auto* j = _Find<ui::Joystick>(scene, name)) j->ReleaseHold();
}

void Autoplay::_Battle(Scene& scene, float dt) {
    Game* g = TheGame();
    Player* pl = QVBehaviour::PLAYER.get();
    auto* move = _Find<ui::Joystick>(scene, "moveJoystick");
    auto* turn = _Find<ui::Joystick>(scene, "rotateJoystick");
    if (!g || !pl || !Map::Current() || !move || !turn) return;
    const float gameDt = dt * scene.clock().timeScale;
    battleTime_ += gameDt;
    const vec3 me = pl->node().position();
    if (int left = int(Map::Current()->enemyList.size()); left != enemiesLeft_) {
        enemiesLeft_ = left;
        Log::Info("Autoplay", "{:.1f} s: an enemy is destroyed, {} left", battleTime_, left);
    }

    // The target: the nearest living enemy in sight, else the nearest one.
    Node* target = nullptr;
    float best = 1e9f;
    bool inSight = false;
    for (auto& e : Map::Current()->enemyList) {
        if (!e) continue;
        auto* tank = e->GetComponent<EnemyTank>();
        if (!tank || tank->_dead) continue;
        vec3 to = e->position() - me;
        float d = glm::length(vec3(to.x, 0, to.z));
        bool sight = true;
        RaycastHit hit;
        vec3 eye = me + vec3(0, 1.2f, 0);
        vec3 aim = e->position() + vec3(0, 1.f, 0) - eye;
        if (Physics::Raycast(eye, glm::normalize(aim), hit, glm::length(aim), LayerMask::kDefaultRaycastLayers,
                             QueryTriggerInteraction::Ignore)) {
            Node* hitTank = hit.rigidbody ? &hit.rigidbody->node() : hit.node.get();
            sight = hitTank == e.get() || (hit.node && hit.node->IsChildOf(e.get()));
        }
        float score = d + (sight ? 0.f : 1000.f);
        if (score < best) {
            best = score;
            target = e.get();
            inSight = sight;
        }
    }

    if (!inSight) blindTime_ += gameDt;

    // Turret: toward the target, released when on it (the turn ramps up again from slow,
    // which keeps the last degrees precise).
    float aimError = 180.f;
    if (target && pl->_topTank) {
        // Leads a moving target: aims where it will be when the shot gets there.
        vec3 aimAt = target->position();
        if (auto* rb = target->GetComponent<Rigidbody>()) {
            vec3 v = rb->velocity();
            aimAt += vec3(v.x, 0, v.z) * (glm::length((aimAt - me) * vec3(1, 0, 1)) / kShotSpeed);
        }
        vec3 to = aimAt - me;
        aimError = DeltaAngle(pl->_topTank->eulerAngles().y, Yaw(to));
        if (aimError > 2.5f)
            turn->Hold({1, 0});
        else if (aimError < -2.5f)
            turn->Hold({-1, 0});
        else
            turn->ReleaseHold();
    } else {
        turn->ReleaseHold();
    }
    float dist = target ? glm::length((target->position() - me) * vec3(1, 0, 1)) : 0.f;
    fireWait_ -= dt;
    if (target && inSight && std::fabs(aimError) < 6.f && dist < 70.f && fireWait_ <= 0) {
        _Press(scene, "bShoot");
        fireWait_ = 0.1f;
    }

    // Hull: keep in the distance band, circling in it; break out when stuck.
    vec3 moved = me - lastPos_;
    lastPos_ = me;
    vec3 want{0.f};
    if (target) {
        vec3 toT = Flat(target->position() - me);
        vec3 side = vec3(-toT.z, 0, toT.x) * side_;
        const bool last = Map::Current()->enemyList.size() <= 1;
        const float nearest = last ? kLastNear : kNear, farthest = last ? kLastFar : kFar;
        if (dist > farthest)
            want = toT + side * 0.35f;
        else if (dist < nearest)
            want = -toT + side * 0.6f;
        else
            want = side + toT * ((dist - (nearest + farthest) / 2) / (farthest - nearest));
        sideFor_ -= dt;
        if (sideFor_ <= 0) {
            side_ = std::uniform_int_distribution<int>(0, 1)(rng_) ? 1.f : -1.f;
            sideFor_ = std::uniform_real_distribution<float>(2.5f, 5.f)(rng_);
        }
    }
    // Out of sight for a while: a way round whatever is in between, to a spot that sees
    // the target and that the bot can drive to straight (a wall of ruins between it and
    // the last enemy otherwise kept it pushing at the wall for minutes).
    blindFor_ = target && !inSight ? blindFor_ + dt : 0.f;
    detourFor_ -= dt;
    if (!target || inSight || glm::length((detour_ - me) * vec3(1, 0, 1)) < 1.5f) detourFor_ = 0;
    if (target && blindFor_ > 0.5f && detourFor_ <= 0) _PlanDetour(me, target->position());
    if (detourFor_ > 0 && escapeFor_ <= 0) want = Flat(detour_ - me);

    if (escapeFor_ > 0) {
        escapeFor_ -= dt;
        want = escapeDir_;
    } else if (glm::length(want) > 0.1f) {
        float speed = glm::length(vec3(moved.x, 0, moved.z)) / std::max(dt, 1e-4f);
        stuckFor_ = speed < 0.4f ? stuckFor_ + dt : 0.f;
        if (stuckFor_ > 0.8f) {
            float a = std::uniform_real_distribution<float>(0.f, 6.2831f)(rng_);
            escapeDir_ = {std::cos(a), 0, std::sin(a)};
            escapeFor_ = 1.2f;
            stuckFor_ = 0;
            detourFor_ = 0;  // that way is blocked after all: a new one from where the escape ends
        }
    }
    want = Flat(want);
    if (glm::length(want) < 0.1f) {
        move->ReleaseHold();
        return;
    }
    vec3 right = kRight, forward = kForward;
    if (Cam* cam = QVBehaviour::CAM.get()) {
        right = Flat(cam->GetCamRight());
        forward = Flat(cam->GetCamForward());
    }
    move->Hold({glm::dot(want, right), glm::dot(want, forward)});
}

void Autoplay::_PlanDetour(vec3 me, vec3 target) {
    // Spots round the target that see it; the nearest one reachable straight wins, else
    // a step to the free spot round the bot that brings it closest to the target.
    vec3 best{0.f};
    float bestScore = 1e9f;
    for (float radius : {9.f, 15.f}) {
        for (int i = 0; i < 16; ++i) {
            float a = float(i) * 6.2831f / 16.f;
            vec3 p = target + vec3(std::cos(a), 0, std::sin(a)) * radius;
            p.y = me.y;
            if (!SightBetween(p, target) || !PathBetween(me, p)) continue;
            float score = glm::length((p - me) * vec3(1, 0, 1));
            if (score < bestScore) {
                bestScore = score;
                best = p;
            }
        }
    }
    if (bestScore >= 1e9f) {
        for (int i = 0; i < 16; ++i) {
            float a = float(i) * 6.2831f / 16.f;
            vec3 p = me + vec3(std::cos(a), 0, std::sin(a)) * 7.f;
            if (!PathBetween(me, p)) continue;
            float score = glm::length((target - p) * vec3(1, 0, 1));
            if (score < bestScore) {
                bestScore = score;
                best = p;
            }
        }
    }
    if (bestScore >= 1e9f) return;  // boxed in: the stuck escape takes over
    detour_ = best;
    detourFor_ = 4.f;
}

}  // namespace app
