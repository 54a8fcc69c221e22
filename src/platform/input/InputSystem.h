// InputSystem: the scene system that latches the player's input once per frame.
//
// Sources (LiveInput, ScriptedInput) feed raw happenings between frames through the
// Feed* calls; PreUpdate first lets the source run (a script advances its clock),
// then turns the queued happenings into this frame's state, which Input (static,
// for game code) and the user interface read.
//
// Pointers: id 0 is the primary pointer (mouse or first finger); further fingers get
// ids 1, 2, ... Pointer happenings are queued in order and each pointer takes at most
// one press or release per frame, seen at its own position: whatever is queued after
// it (a later press or release, and moves) waits for the next frame. So a tap fed in
// one go is seen as a press in one frame and a release in the next.
#pragma once

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class InputSystem;

// Where input comes from. Update runs at the start of every PreUpdate with the real
// frame time, before the state is latched.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Update(InputSystem& input, float realDt) {}
};

// One pointer's state in the current frame.
struct PointerFrame {
    int id = 0;
    bool down = false;  // pressed this frame
    bool held = false;  // down now (true in the frame of the press too)
    bool up = false;    // released this frame
    vec2 position{0.f};
};

struct GamepadState {
    bool connected = false;
    vec2 leftStick{0.f};
    vec2 rightStick{0.f};
    bool fire = false;
};

class InputSystem : public SceneSystem {
public:
    explicit InputSystem(Scene& scene);
    ~InputSystem() override;

    static InputSystem* Current();  // of Scene::Current(), or null

    Scene& scene() const { return scene_; }
    void SetSource(std::unique_ptr<InputSource> source);
    InputSource* source() const { return source_.get(); }

    // ---- feeding (sources) ----
    void FeedPointerDown(int id, vec2 screenPx);
    void FeedPointerMove(int id, vec2 screenPx);
    void FeedPointerUp(int id, vec2 screenPx);
    void FeedKey(int key);
    void FeedText(const std::string& utf8);
    void FeedGamepad(const GamepadState& g) { pendingPad_ = g; }
    // The keys held down now (replaces the last list; live keyboards feed it every frame).
    void FeedHeldKeys(std::vector<int> keys) { pendingHeld_ = std::move(keys); }
    // Pointer happenings fed but not latched yet.
    size_t pendingPointerCount() const { return queue_.size(); }

    // ---- this frame ----
    const PointerFrame& primary() const { return primary_; }
    // Every pointer that is down, went down or went up this frame (primary first).
    const std::vector<PointerFrame>& pointers() const { return pointers_; }
    bool KeyDown(int key) const;
    int KeyPresses(int key) const;  // how many times this frame (typing repeats)
    bool KeyHeld(int key) const;    // down now (pressed this frame or earlier)
    const std::string& text() const { return text_; }
    const GamepadState& gamepad() const { return pad_; }
    bool gamepadFireDown() const { return pad_.fire && !prevFire_; }

    void PreUpdate() override;

private:
    struct Happening {
        enum Kind { Down, Move, Up } kind;
        int id;
        vec2 pos;
    };
    struct Tracked {
        int id;
        bool held = false;
        vec2 position{0.f};
    };
    void Latch();
    Tracked& Track(int id);

    Scene& scene_;
    std::unique_ptr<InputSource> source_;
    std::deque<Happening> queue_;
    std::vector<int> pendingKeys_;
    std::string pendingText_;
    GamepadState pendingPad_;
    std::vector<int> pendingHeld_;
    std::vector<int> held_;

    std::vector<Tracked> tracked_;
    PointerFrame primary_;
    std::vector<PointerFrame> pointers_;
    std::vector<int> keys_;
    std::string text_;
    GamepadState pad_;
    bool prevFire_ = false;
};

}  // namespace platform
