/*
 * Steps a scene's live tweens once per pass and handles their chaining, killing and counting. Step
 * counts down the delay, Begin captures the start values, Advance turns time into progress, Apply
 * writes the value, and Finish releases the follower and calls onComplete. User callbacks run in
 * the middle of this and may kill the same tween or add others, so the code checks done again
 * before going on, and BeginWalk/EndWalk pairs keep elements in place meanwhile. Chained tweens
 * refer to each other by id, not by pointer.
 */
#include "platform/tween/TweenSystem.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979f;

bool IsPunchOrShake(TweenKind k) {
    return k == TweenKind::PunchScale || k == TweenKind::PunchPosition ||
           k == TweenKind::ShakePosition;
}
bool IsRotation(TweenKind k) {
    return k == TweenKind::Rotation || k == TweenKind::LocalRotation;
}

// Small private generator for shake paths: a shake draws many numbers per second,
// and taking them from the game's random source would shift every later game draw
// with the frame rate. Each shake is seeded once from the game's source instead.
float NextUnit(uint32_t& state) {
    // Unsigned arithmetic wraps, as the generator needs. Dropping the low 8 bits leaves 24, which
    // a float holds exactly, so the result cannot round up to 1.
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) * (1.f / 16777216.f);  // [0, 1)
}
vec3 RandomDirection(uint32_t& state) {
    float z = NextUnit(state) * 2.f - 1.f;
    float a = NextUnit(state) * 2.f * kPi;
    float r = std::sqrt(std::max(0.f, 1.f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}
uint32_t Remix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x | 1u;
}

// Swing count of a punch or a shake: `vibrato` per second, at least two.
int Swings(const TweenData& t) {
    // With vibrato 10, a duration of 0.45 s gives 4.5, cut to 4; 0.1 s gives 1, raised to 2. A
    // shake of one swing would have no way point between its two zeros.
    return std::max(2, int(t.vibrato * t.duration));
}

// Punch curve at progress p: half swings of decaying size, the first one towards
// the punch, the next ones alternately back past the start (scaled by elasticity)
// and forward again; 0 at both ends.
float PunchWave(float p, int swings, float elasticity) {
    if (p <= 0.f || p >= 1.f) return 0.f;
    // For p 0.375, 4 swings and elasticity 0.5: s is 1.5, so k is 1 and f is 0.5, size is 0.75,
    // sign is -0.5 and the result is -0.375.
    float s = p * float(swings);
    int k = int(s);
    float f = s - float(k);
    float size = 1.f - float(k) / float(swings);
    float sign = (k % 2 == 0) ? 1.f : -elasticity;
    return std::sin(kPi * f) * size * sign;
}

// Height factor of a jump at progress p: one parabola per jump, 1 at its top.
float JumpArc(float p, int jumps) {
    if (p <= 0.f || p >= 1.f) return 0.f;
    float s = p * float(jumps);
    float f = s - std::floor(s);
    return 4.f * f * (1.f - f);
}

// std::fmod keeps the sign of its input, hence the second step: 450 becomes 90, -90 becomes 270.
float WrapDegrees(float a) {
    a = std::fmod(a, 360.f);
    return a < 0.f ? a + 360.f : a;
}

template <class List>
TweenData* FindIn(List& list, uint32_t id) {
    auto it = std::lower_bound(list.begin(), list.end(), id,
                               [](const TweenData& t, uint32_t v) { return t.id < v; });
    return (it != list.end() && it->id == id) ? &*it : nullptr;
}

}  // namespace

TweenSystem::TweenSystem(Scene& scene)
    : scene_(scene), self_(std::make_shared<TweenSystem*>(this)) {}

TweenSystem::~TweenSystem() {
    *self_ = nullptr;  // handles that outlive the scene read as ended
}

Tween TweenSystem::Add(TweenData data) {
    data.id = nextId_++;
    const uint32_t id = data.id;
    // Growing tweens_ may reallocate it, which a walk cannot bear. Outside a walk it can happen
    // here, so a pointer from Find must not be kept across Add.
    if (walking_ > 0)
        added_.push_back(std::move(data));
    else
        tweens_.push_back(std::move(data));
    return Tween(self_, id);
}

TweenData* TweenSystem::Find(uint32_t id) {
    if (id == 0) return nullptr;
    if (TweenData* t = FindIn(tweens_, id)) return t;
    return FindIn(added_, id);
}

void TweenSystem::EndWalk() {
    assert(walking_ > 0);
    // Walks nest, for instance when a callback calls Kill during a step; only the outermost one
    // merges the side list.
    if (--walking_ > 0 || added_.empty()) return;
    // Every id in added_ is above every id in tweens_ (nothing joins tweens_ while
    // walking), so appending keeps the list sorted.
    for (auto& t : added_) {
        if (!t.done) tweens_.push_back(std::move(t));
    }
    added_.clear();
}

// ---------------------------------------------------------------- stepping

void TweenSystem::PostTasks(float dt) {
    ++pass_;
    const float realDt = scene_.clock().unscaledDeltaTime;
    BeginWalk();
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        TweenData& t = tweens_[i];
        if (!t.done) Step(t, t.realTime ? realDt : dt);
    }
    // Compacts in order, because the binary search needs sorted ids, and before EndWalk, so newer
    // tweens land after the survivors.
    size_t w = 0;
    for (size_t i = 0; i < n; ++i) {
        if (tweens_[i].done) continue;
        if (w != i) tweens_[w] = std::move(tweens_[i]);
        ++w;
    }
    tweens_.erase(tweens_.begin() + std::ptrdiff_t(w), tweens_.end());
    EndWalk();
}

void TweenSystem::Step(TweenData& t, float dt) {
    // Checked even for waiting tweens. The followers end too, because nothing would ever release
    // them.
    if (!t.TargetAlive()) {
        t.done = true;
        KillChain(t.next);
        return;
    }
    // A follower released earlier in this pass would otherwise get the whole frame's dt on top of
    // the overshoot already taken off its delay.
    if (t.waiting || t.releasedPass == pass_) return;
    if (!(dt > 0.f)) return;  // frozen (time scale 0)
    if (!t.started) {
        // Time past the delay goes into the play: with 0.01 s left and dt 0.016, the play starts
        // 0.006 s in. A follower whose delay is -0.01 starts 0.026 s in.
        t.delay -= dt;
        if (t.delay > 0.f) return;
        dt = -t.delay;
        t.delay = 0.f;
        Begin(t);
        if (t.done) return;
    }
    Advance(t, dt);
}

void TweenSystem::Begin(TweenData& t) {
    t.started = true;
    if (t.onStart) {
        auto fn = std::move(t.onStart);
        t.onStart = nullptr;
        fn();
        if (t.done) return;
    }
    // Start values are read now, not at creation, and after onStart, so a chained tween sets off
    // from where its predecessor left the target.
    Node* n = t.node;
    switch (t.kind) {
        case TweenKind::Position:
        case TweenKind::Jump:
            t.from = vec4(n->position(), 0.f);
            break;
        case TweenKind::LocalPosition:
        case TweenKind::LocalJump:
        case TweenKind::PunchPosition:
        case TweenKind::ShakePosition:
            t.from = vec4(n->localPosition(), 0.f);
            break;
        case TweenKind::PositionAxis:
            t.from.x = n->position()[t.axis];
            break;
        case TweenKind::LocalPositionAxis:
            t.from.x = n->localPosition()[t.axis];
            break;
        case TweenKind::Rotation:
            t.from = vec4(ToEuler(n->rotation()), 0.f);
            break;
        case TweenKind::LocalRotation:
            t.from = vec4(n->localEulerAngles(), 0.f);
            break;
        case TweenKind::Scale:
        case TweenKind::PunchScale:
            t.from = vec4(n->localScale(), 0.f);
            break;
        case TweenKind::ScaleAxis:
            t.from.x = n->localScale()[t.axis];
            break;
        case TweenKind::Float:
            if (!t.fromGiven && t.get1) t.from.x = t.get1();
            break;
        case TweenKind::Color:
            if (t.get4) t.from = t.get4();
            break;
    }
    if (IsPunchOrShake(t.kind)) {
        t.change = vec4(0.f);
        t.rng = t.seed;
        t.segment = -1;
    } else if (t.relative) {
        t.change = t.to;
    } else {
        t.change = t.to - t.from;
        if (IsRotation(t.kind) && t.rotateMode == RotateMode::Fast) {
            // From 350 to 10 degrees the plain difference is -340, nearly a full turn back, so
            // Fast asks DeltaAngle for each axis instead.
            for (int i = 0; i < 3; ++i) t.change[i] = DeltaAngle(t.from[i], t.to[i]);
        }
    }
}

// Moves on by `plays` whole plays.
void TweenSystem::NextPlay(TweenData& t, int plays) {
    if (plays <= 0) return;
    if (t.loops < 0)
        t.cycle = (t.cycle + plays) & 1;  // endless: only the parity matters (yoyo)
    else
        t.cycle += plays;
    if (t.kind == TweenKind::ShakePosition) {
        t.seed = Remix(t.seed + uint32_t(plays));  // a fresh path for each play
        t.segment = -1;
    } else if (t.loopType == LoopType::Incremental && !IsPunchOrShake(t.kind)) {
        // Each play starts where the last one ended: from 0 with change 90, five plays give 450,
        // wrapped to 90 so that the angle stays small over many plays.
        t.from += t.change * float(plays);
        if (IsRotation(t.kind)) {
            for (int i = 0; i < 3; ++i) t.from[i] = WrapDegrees(t.from[i]);
        }
    }
}

void TweenSystem::Advance(TweenData& t, float dt) {
    t.elapsed += dt;
    bool finished = false;
    float overshoot = 0.f;
    const int left = t.loops - 1 - t.cycle;  // plays after this one (finite tweens)
    if (t.duration <= 0.f) {
        // An instant tween plays all its plays at once (Loops keeps these finite).
        NextPlay(t, std::max(0, left));
        overshoot = t.elapsed;
        t.elapsed = 0.f;
        finished = true;
    } else if (t.elapsed >= t.duration) {
        // With duration 1 and 3 loops at cycle 0, left is 2. Elapsed 2.25 moves on two plays and
        // stands 0.25 s into the last; elapsed 3.25 holds 3 whole plays, more than left, so the
        // tween finishes at u 1 with 0.25 s of overshoot for its follower.
        const double whole = std::floor(double(t.elapsed) / double(t.duration));
        if (t.loops >= 0 && whole > double(left)) {
            NextPlay(t, left);
            overshoot = float(double(t.elapsed) - double(left + 1) * double(t.duration));
            t.elapsed = t.duration;
            finished = true;
        } else {
            // The cap keeps the conversion to int in range when an endless tween with a tiny
            // duration gets a long frame.
            const int plays = int(std::min(whole, 1e9));
            NextPlay(t, plays);
            t.elapsed = std::max(0.f, float(double(t.elapsed) - whole * double(t.duration)));
        }
    }
    const float u = t.duration > 0.f ? t.elapsed / t.duration : 1.f;
    // Odd plays run the ease itself in reverse: at u 0.25 it is evaluated at 0.75, so the way back
    // retraces the way out.
    const bool backward = t.loopType == LoopType::Yoyo && (t.cycle & 1);
    Apply(t, EaseValue(t.ease, backward ? 1.f - u : u, t.easeAmount));
    // The setter called by Apply may have killed or completed this tween, as may onUpdate below;
    // going on could run Finish a second time.
    if (t.done) return;
    if (t.onUpdate) t.onUpdate();
    if (t.done) return;
    if (finished) Finish(t, std::max(0.f, overshoot));
}

void TweenSystem::Apply(TweenData& t, float e) {
    Node* n = t.node;
    const vec3 from(t.from), change(t.change);
    const float x = t.from.x + t.change.x * e;
    switch (t.kind) {
        case TweenKind::Position:
            n->SetPosition(from + change * e);
            break;
        case TweenKind::LocalPosition:
            n->SetLocalPosition(from + change * e);
            break;
        case TweenKind::PositionAxis: {
            // Replaces one component of the current position, so tweens on the other axes can run
            // at the same time.
            vec3 p = n->position();
            p[t.axis] = x;
            n->SetPosition(p);
            break;
        }
        case TweenKind::LocalPositionAxis: {
            vec3 p = n->localPosition();
            p[t.axis] = x;
            n->SetLocalPosition(p);
            break;
        }
        case TweenKind::Jump:
        case TweenKind::LocalJump: {
            vec3 p = from + change * e;
            p.y += t.power * JumpArc(e, t.jumps);
            if (t.kind == TweenKind::Jump)
                n->SetPosition(p);
            else
                n->SetLocalPosition(p);
            break;
        }
        case TweenKind::Rotation:
            n->SetRotation(Euler(from + change * e));
            break;
        case TweenKind::LocalRotation:
            n->SetLocalRotation(Euler(from + change * e));
            break;
        case TweenKind::Scale:
            n->SetLocalScale(from + change * e);
            break;
        case TweenKind::ScaleAxis: {
            vec3 s = n->localScale();
            s[t.axis] = x;
            n->SetLocalScale(s);
            break;
        }
        case TweenKind::PunchScale:
        case TweenKind::PunchPosition: {
            vec3 v = from + t.amount * PunchWave(e, Swings(t), t.spread);
            if (t.kind == TweenKind::PunchScale)
                n->SetLocalScale(v);
            else
                n->SetLocalPosition(v);
            break;
        }
        case TweenKind::ShakePosition:
            n->SetLocalPosition(from + ShakeOffset(t, e));
            break;
        case TweenKind::Float:
            if (t.set1) t.set1(x);
            break;
        case TweenKind::Color:
            if (t.set4) t.set4(t.from + t.change * e);
            break;
    }
}

// The shake path runs through way points 0, w1 .. w(n-1), 0 at even spacing. Each
// point lies in a new direction, turned from the opposite of the last one by up to
// `spread` degrees about a random axis, at the strength (fading to 0 with fadeOut).
// Points are made as the path reaches them; going back (a yoyo play) remakes the
// path from its seed.
vec3 TweenSystem::ShakeOffset(TweenData& t, float p) {
    const int n = Swings(t);
    // At p 0.5 with n 5, s is 2.5: segment 2, halfway between way points 2 and 3. At p 1, s equals
    // n and the min keeps the last segment.
    const float s = Clamp01(p) * float(n);
    const int seg = std::min(int(s), n - 1);
    // Must be called for k = 1, 2, 3 and so on in order: each way point draws from t.rng and turns
    // from t.lastDir.
    auto point = [&](int k) -> vec3 {
        if (k >= n) return vec3(0.f);
        vec3 dir;
        if (k == 1) {
            dir = RandomDirection(t.rng);
        } else {
            vec3 back = -t.lastDir;
            vec3 axis = glm::cross(back, RandomDirection(t.rng));
            // The cross product vanishes when the random direction is parallel to back. The up
            // axis then stands in, or the x axis if back is itself vertical, since normalizing a
            // zero vector gives NaN.
            if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(back, vec3(0.f, 1.f, 0.f));
            if (glm::dot(axis, axis) < 1e-8f) axis = vec3(1.f, 0.f, 0.f);
            float angle = glm::radians((NextUnit(t.rng) * 2.f - 1.f) * t.spread);
            dir = glm::angleAxis(angle, glm::normalize(axis)) * back;
        }
        t.lastDir = dir;
        float fade = t.fadeOut ? 1.f - float(k) / float(n) : 1.f;
        vec3 off = dir * t.amount * fade;
        if (t.snapping) off = glm::round(off);
        return off;
    };
    if (t.segment < 0 || seg < t.segment) {
        t.rng = t.seed;
        t.segment = 0;
        t.pointA = vec3(0.f);
        t.pointB = point(1);
    }
    while (t.segment < seg) {
        t.pointA = t.pointB;
        ++t.segment;
        t.pointB = point(t.segment + 1);
    }
    return glm::mix(t.pointA, t.pointB, s - float(seg));
}

void TweenSystem::Finish(TweenData& t, float overshoot) {
    // Flagged first, so a kill from onComplete returns at once. The follower is released before
    // that callback, and the overshoot shortens its delay to keep the chain in time: 0.2 s with
    // 0.05 s over leaves 0.15 s.
    t.done = true;
    t.completed = true;
    if (TweenData* f = Find(t.next); f && !f->done) {
        f->waiting = false;
        f->delay -= overshoot;
        f->releasedPass = pass_;
    }
    if (t.onComplete) {
        auto fn = std::move(t.onComplete);
        t.onComplete = nullptr;
        fn();
    }
}

void TweenSystem::KillChain(uint32_t id) {
    while (TweenData* f = Find(id)) {
        if (f->done) break;
        f->done = true;
        id = f->next;
    }
}

// ---------------------------------------------------------------- control

void TweenSystem::KillOne(TweenData& t, bool complete) {
    if (t.done) return;
    // An endless tween has no end to jump to and a lost target cannot be written, so both just end
    // with their followers, whatever `complete` says.
    if (!complete || t.loops < 0 || !t.TargetAlive()) {
        t.done = true;
        KillChain(t.next);
        return;
    }
    // The callbacks below may add tweens. The walk keeps t in place until EndWalk, which can
    // reallocate tweens_, so t must not be used after that.
    BeginWalk();
    t.waiting = false;
    if (!t.started) Begin(t);
    if (!t.done) {
        // The last play decides the end pose: a yoyo with 2 loops ends on cycle 1, which is odd,
        // and so back at its start.
        NextPlay(t, t.loops - 1 - t.cycle);
        t.elapsed = t.duration;
        const bool backward = t.loopType == LoopType::Yoyo && (t.cycle & 1);
        Apply(t, EaseValue(t.ease, backward ? 0.f : 1.f, t.easeAmount));
        if (!t.done && t.onUpdate) t.onUpdate();
        if (!t.done) Finish(t, 0.f);
    }
    EndWalk();
}

int TweenSystem::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    int count = 0;
    BeginWalk();
    // Only the tweens that exist now: ones that completion callbacks start survive.
    const size_t a = tweens_.size(), b = added_.size();
    auto visit = [&](TweenData& t) {
        // The address alone is not enough: a new object may sit where a destroyed one was.
        // Followers that KillOne has already ended are skipped and not counted.
        if (t.done || t.target != target || !t.TargetAlive()) return;
        ++count;
        KillOne(t, complete);
    };
    // By index, since callbacks may grow added_, which invalidates a deque's iterators but not
    // references to its elements.
    for (size_t i = 0; i < a; ++i) visit(tweens_[i]);
    for (size_t i = 0; i < b; ++i) visit(added_[i]);
    EndWalk();
    return count;
}

int TweenSystem::Count(const Object* target) const {
    int count = 0;
    auto visit = [&](const TweenData& t) {
        if (!t.done && t.target == target && t.TargetAlive()) ++count;
    };
    for (auto& t : tweens_) visit(t);
    for (auto& t : added_) visit(t);
    return count;
}

size_t TweenSystem::ActiveCount() const {
    size_t count = 0;
    for (auto& t : tweens_) count += (!t.done && t.TargetAlive()) ? 1 : 0;
    for (auto& t : added_) count += (!t.done && t.TargetAlive()) ? 1 : 0;
    return count;
}

bool TweenSystem::Chain(TweenData& t, TweenData& next) {
    // A chain must not loop back: refuse when t already waits (directly or not) on next.
    for (TweenData* f = &next; f; f = Find(f->next)) {
        if (f == &t) {
            Log::Warn("tween", "Then would make a chain wait on itself; ignored");
            return false;
        }
    }
    TweenData* last = &t;
    // With t followed by b, adding c gives t, b, c. The search stops before an ended tween, and
    // the link to it is overwritten.
    while (TweenData* f = Find(last->next)) {
        if (f->done) break;
        last = f;
    }
    last->next = next.id;
    next.waiting = true;
    return true;
}

}  // namespace platform
