/*
 * Gathers fed input in pending members and turns it, once per frame, into the state that queries
 * read. PreUpdate runs the source first and latches after it, so what the source feeds there
 * counts in the same frame, while anything fed later waits for the next one. Tracked entries carry
 * a pointer's held state and position from frame to frame; PointerFrame values are rebuilt at each
 * latch. The static Input functions look up the current scene's system on each call and answer
 * false, zero or empty text without one.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>

namespace platform {

InputSystem::InputSystem(Scene& scene) : scene_(scene) {}
InputSystem::~InputSystem() = default;

InputSystem* InputSystem::Current() {
    Scene* s = Scene::Current();
    return s ? s->GetSystem<InputSystem>() : nullptr;
}

void InputSystem::SetSource(std::unique_ptr<InputSource> source) {
    source_ = std::move(source);
}

void InputSystem::FeedPointerDown(int id, vec2 p) {
    queue_.push_back({Happening::Down, id, p});
}
void InputSystem::FeedPointerMove(int id, vec2 p) {
    queue_.push_back({Happening::Move, id, p});
}
void InputSystem::FeedPointerUp(int id, vec2 p) {
    queue_.push_back({Happening::Up, id, p});
}
void InputSystem::FeedKey(int key) {
    pendingKeys_.push_back(key);
}
void InputSystem::FeedText(const std::string& utf8) {
    pendingText_ += utf8;
}

bool InputSystem::KeyDown(int key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

bool InputSystem::KeyHeld(int key) const {
    // KeyDown is included so that a key fed only through FeedKey, without a held list, still
    // counts as held in its frame.
    return std::find(held_.begin(), held_.end(), key) != held_.end() || KeyDown(key);
}

int InputSystem::KeyPresses(int key) const {
    return int(std::count(keys_.begin(), keys_.end(), key));
}

// Finds the pointer's entry or adds one, not held and at zero. The reference points into a vector,
// so it holds only until a call that adds another id.
InputSystem::Tracked& InputSystem::Track(int id) {
    for (auto& t : tracked_) {
        if (t.id == id) return t;
    }
    tracked_.push_back({id});
    return tracked_.back();
}

void InputSystem::PreUpdate() {
    if (source_) source_->Update(*this, scene_.clock().unscaledDeltaTime);
    Latch();
}

void InputSystem::Latch() {
    // Pointers: replay queued happenings in order; once a pointer has been pressed or
    // released this frame, everything queued after that for the pointer (moves too)
    // waits for the next frame, so the game sees a press or a release where it
    // happened. (Letting the moves through once moved a quick fling's press onto
    // whatever part lay a frame's glide further along the path.)
    std::vector<PointerFrame> frames;
    // Starts a pointer's frame from the state the last latch left, on its first mention. As with
    // Track, adding another id can invalidate earlier references, so the loop below fetches them
    // anew for each happening.
    auto frameOf = [&](int id) -> PointerFrame& {
        for (auto& f : frames) {
            if (f.id == id) return f;
        }
        Tracked& t = Track(id);
        frames.push_back({id, false, t.held, false, t.position});
        return frames.back();
    };
    std::deque<Happening> later;
    std::vector<int> blocked;
    for (const Happening& h : queue_) {
        if (std::find(blocked.begin(), blocked.end(), h.id) != blocked.end()) {
            later.push_back(h);
            continue;
        }
        PointerFrame& f = frameOf(h.id);
        Tracked& t = Track(h.id);
        // The first happening after a press or release blocks its pointer for the rest of the
        // pass; other ids carry on. Down, Up, Move queued for id 0 gives the press now, the
        // release next frame and the move in the one after.
        if (f.down || f.up) {
            blocked.push_back(h.id);
            later.push_back(h);
            continue;
        }
        switch (h.kind) {
            case Happening::Move:
                // A move counts for a pointer that is not held too: the primary then reports the
                // new position, though the pointer is left out of pointers_.
                f.position = t.position = h.pos;
                break;
            case Happening::Down:
                if (t.held) break;  // already down: a repeated press is ignored
                f.position = t.position = h.pos;
                f.down = f.held = t.held = true;
                break;
            case Happening::Up:
                // A release without a press is dropped, so up is reported only for a pointer that
                // was held.
                if (!t.held) break;
                f.position = t.position = h.pos;
                f.up = true;
                f.held = t.held = false;
                break;
        }
    }
    // The postponed happenings keep their order and will come before anything fed from now on.
    queue_ = std::move(later);
    // Pointers that are held without news this frame.
    for (auto& t : tracked_) {
        // The entry already exists, so the Track call inside frameOf adds nothing to tracked_ and
        // this loop's iterators stay valid.
        if (t.held) frameOf(t.id);
    }
    std::sort(frames.begin(), frames.end(),
              [](const PointerFrame& a, const PointerFrame& b) { return a.id < b.id; });
    pointers_.clear();
    for (auto& f : frames) {
        if (f.down || f.held || f.up) pointers_.push_back(f);
    }
    // Makes sure the primary has a state even before its first happening and in frames without
    // news; a frame built above replaces it.
    Tracked& p = Track(0);
    primary_ = PointerFrame{0, false, p.held, false, p.position};
    for (auto& f : frames) {
        if (f.id == 0) primary_ = f;
    }
    // Forget finished fingers (the primary stays, for its last position).
    std::erase_if(tracked_, [](const Tracked& t) { return t.id != 0 && !t.held; });

    // The clear calls matter because a moved-from container has no guaranteed content; leftovers
    // would be reported again next frame.
    keys_ = std::move(pendingKeys_);
    pendingKeys_.clear();
    text_ = std::move(pendingText_);
    pendingText_.clear();
    // Must run before pad_ is replaced: gamepadFireDown compares the two frames and would stay
    // false if both held the new value.
    prevFire_ = pad_.fire;
    // The gamepad and held keys are copied, not moved out, so they last until the source feeds new
    // ones, unlike key presses and text, which count for one frame.
    pad_ = pendingPad_;
    held_ = pendingHeld_;
}

// ---- static queries for game code ----

namespace {
// Null stands for both another button and no input system, so the callers need one test.
const PointerFrame* Primary(int button) {
    if (button != 0) return nullptr;
    auto* s = InputSystem::Current();
    return s ? &s->primary() : nullptr;
}
}  // namespace

bool Input::GetMouseButtonDown(int button) {
    auto* p = Primary(button);
    return p && p->down;
}
bool Input::GetMouseButton(int button) {
    auto* p = Primary(button);
    return p && p->held;
}
bool Input::GetMouseButtonUp(int button) {
    auto* p = Primary(button);
    return p && p->up;
}
vec2 Input::mousePosition() {
    auto* p = Primary(0);
    return p ? p->position : vec2(0.f);
}
bool Input::GetKeyDown(int key) {
    auto* s = InputSystem::Current();
    // Keys are fed in lower case, so 'A' (65) is looked up as 'a' (97); the named keys lie outside
    // this range.
    if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
    return s && s->KeyDown(key);
}
bool Input::GetKey(int key) {
    auto* s = InputSystem::Current();
    if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
    return s && s->KeyHeld(key);
}
const std::string& Input::inputString() {
    // Static because the function returns a reference, which must outlive the call when there is
    // no system.
    static const std::string empty;
    auto* s = InputSystem::Current();
    return s ? s->text() : empty;
}
bool Input::gamepadConnected() {
    auto* s = InputSystem::Current();
    return s && s->gamepad().connected;
}
vec2 Input::GetGamepadStick(GamepadStick stick) {
    auto* s = InputSystem::Current();
    if (!s) return vec2(0.f);
    switch (stick) {
        case GamepadStick::Left:
            return s->gamepad().leftStick;
        case GamepadStick::Right:
            return s->gamepad().rightStick;
        case GamepadStick::None:
            break;
    }
    return vec2(0.f);
}
bool Input::GetGamepadButtonDown(GamepadButton) {
    auto* s = InputSystem::Current();
    return s && s->gamepadFireDown();
}
bool Input::GetGamepadButton(GamepadButton) {
    auto* s = InputSystem::Current();
    return s && s->gamepad().fire;
}

}  // namespace platform
